#pragma once

#include <QByteArray>
#include <QDir>
#include <QObject>
#include <QString>
#include <QTcpServer>

// A network printer that is not there: it takes raw print jobs on a loopback port, one job per
// connection (as a terminal sends them), and keeps each job in the output folder twice: the
// bytes as received (.bin) and their readable text without the printer commands (.txt).
class VirtualPrinter : public QObject
{
    Q_OBJECT
public:
    VirtualPrinter(QString name, QDir outputDirectory, QObject *parent = nullptr);

    // Listens on 127.0.0.1 on a free port.
    bool listen();
    const QString &name() const { return m_name; }
    quint16 port() const { return m_server.serverPort(); }

    void keep(const QByteArray &job);

private:
    void takeConnection();

    QString m_name;
    QString m_fileStem;
    QDir m_outputDirectory;
    QTcpServer m_server;
    int m_jobs = 0;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "print_job_reader.h"
#include "printer_fault.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// A network printer that is not there: it takes raw print jobs on a loopback port, one job per
// connection (as a terminal sends them), and keeps each job in the output folder twice: the
// bytes as received (.bin) and their readable text without the printer commands (.txt).
// It answers the real-time status requests a terminal sends ahead of a job as a printer in its
// state would. It can be made to fail (PrinterFault) and to recover, on the port it was opened
// on; a job it loses (out of paper, cover open) goes to the output folder's "lost" folder. A job
// over PrintJobReader::MaxJobBytes is refused and its connection closed.
class VirtualPrinter : public QObject
{
    Q_OBJECT
public:
    VirtualPrinter(QString name, QDir outputDirectory, QObject *parent = nullptr);

    // Takes a free port on 127.0.0.1 and keeps it, whatever its faults, until it goes.
    bool open();
    const QString &name() const { return m_name; }
    quint16 port() const { return m_port; }
    PrinterFault fault() const { return m_fault; }

    // Before open(): how it opens. After: at once; connections it stalled are read again once
    // it no longer stalls. False when its port cannot be taken back.
    bool setFault(PrinterFault fault);

    // A job as it arrived here: printed, or lost.
    void receive(const QByteArray &job);

private:
    void keep(const QByteArray &job, const QDir &directory);
    void take(QTcpSocket &socket, PrintJobReader &job);
    bool occupy(quint16 port);
    void takeConnections();
    void receiveJob(QTcpSocket *socket);
    void stall(QTcpSocket *socket);
    void resumeStalled();

    QString m_name;
    QString m_fileStem;
    QDir m_outputDirectory;
    PrinterFault m_fault = PrinterFault::None;
    quint16 m_port = 0;
    QTcpServer m_server;
    // Holds the port while the printer refuses: a port that is bound but not listening
    // refuses connections, and the system hands it to nobody else meanwhile.
    QTcpSocket m_refusingPort;
    QList<QPointer<QTcpSocket>> m_stalled;
    int m_jobs = 0;
};

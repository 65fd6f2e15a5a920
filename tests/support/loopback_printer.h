#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// A network printer on loopback: keeps every job (one connection) as received.
class LoopbackPrinter : public QObject
{
public:
    // On a port of its own, or on the given one (a printer that comes back where it was).
    explicit LoopbackPrinter(quint16 port = 0)
    {
        m_server.listen(QHostAddress::LocalHost, port);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto job = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [socket, job] { job->append(socket->readAll()); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket, job] {
                    if (socket->isOpen()) {
                        job->append(socket->readAll());
                    }
                    jobs << *job;
                    socket->deleteLater();
                });
            }
        });
    }
    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }

    QList<QByteArray> jobs;

private:
    QTcpServer m_server;
};

// A loopback port where nothing listens: connections are refused.
inline quint16 closedLoopbackPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

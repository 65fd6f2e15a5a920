#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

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

// A loopback port where nothing listens: connections are refused. The port stays bound, without
// a listener, until release(), so that no test running beside it can take the port and answer in
// its place.
class RefusingPort
{
public:
    RefusingPort()
    {
        m_socket.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress);
        m_port = m_socket.localPort();
    }
    quint16 port() const { return m_port; }
    // For a printer that comes back on this port.
    void release() { m_socket.abort(); }

private:
    QTcpSocket m_socket;
    quint16 m_port = 0;
};

// A refusing port held until the test program ends.
inline quint16 closedLoopbackPort()
{
    static std::vector<std::unique_ptr<RefusingPort>> held;
    held.push_back(std::make_unique<RefusingPort>());
    return held.back()->port();
}

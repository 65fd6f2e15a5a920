// SPDX-License-Identifier: GPL-3.0-or-later
#include "size_limited_tcp_server.h"

#include "api_reply.h"
#include "connection_limits.h"

#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

#include <memory>

#include <sys/socket.h>

namespace {

// How long a refused client is given to stop sending and read the answer.
constexpr auto kRefusedLinger = std::chrono::seconds(10);

struct Connection
{
    qint64 received = 0; // bytes of the request(s) in flight
    bool refused = false;
};

// Drops what arrived, transaction or not, so that the HTTP server never sees it.
void discardInput(QTcpSocket &socket)
{
    if (socket.isTransactionStarted()) {
        socket.commitTransaction();
    }
    socket.readAll();
}

} // namespace

SizeLimitedTcpServer::SizeLimitedTcpServer(qint64 maxRequestBytes, ConnectionLimits *limits, QObject *parent)
    : QTcpServer(parent)
    , m_maxRequestBytes(maxRequestBytes)
    , m_limits(limits)
{
}

void SizeLimitedTcpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Reading stops once a request's bytes fill this, so no request takes more memory.
    socket->setReadBufferSize(m_maxRequestBytes + 1);
    auto connection = std::make_shared<Connection>();
    // Connected before the HTTP server's own handler, so it sees each read first; the HTTP server
    // opens its transaction at a request's first bytes and reads everything that arrived.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection] {
        if (connection->refused) {
            discardInput(*socket);
            return;
        }
        if (!socket->isTransactionStarted()) {
            connection->received = 0;
        }
        connection->received += socket->bytesAvailable();
        if (connection->received > m_maxRequestBytes) {
            connection->refused = true;
            refuse(*socket);
        }
    });
    m_limits->watch(socket);
    addPendingConnection(socket);
}

void SizeLimitedTcpServer::refuse(QTcpSocket &socket) const
{
    discardInput(socket);
    const QByteArray body = QByteArray::fromStdString(
        failureReply(HttpStatus::PayloadTooLarge,
                     QStringLiteral("The request is larger than the %1 bytes the back office takes.").arg(m_maxRequestBytes))
            .body.dump());
    socket.write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\nConnection: close\r\n"
                 "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // Closing while the client still sends would reset the connection, and the client might lose
    // the answer: the sending side is closed once the answer is out, and input is dropped until
    // the client closes too.
    connect(&socket, &QTcpSocket::bytesWritten, &socket, [&socket] {
        if (socket.bytesToWrite() == 0) {
            ::shutdown(int(socket.socketDescriptor()), SHUT_WR);
        }
    });
    QTimer::singleShot(kRefusedLinger, &socket, &QTcpSocket::abort);
    QTextStream(stderr) << "A request of more than " << m_maxRequestBytes << " bytes -> 413\n";
}

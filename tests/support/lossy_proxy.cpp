// SPDX-License-Identifier: GPL-3.0-or-later
#include "lossy_proxy.h"

#include <QTimer>

#include <sys/socket.h>

namespace {

// The length of the first whole HTTP reply in buffer, or -1 while it is still arriving.
qsizetype wholeReplyLength(const QByteArray &buffer)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        // Not even the headers are whole yet, so the caller keeps the bytes and asks again when
        // more arrive.
        return -1;
    }
    // headerEnd is the start of the blank line's "\r\n\r\n". For "HTTP/1.1 200
    // OK\r\nContent-Length: 5\r\n\r\nhello" it is 34, so the body starts at 38 and the whole reply
    // ends at 43.
    const qsizetype bodyStart = headerEnd + 4;
    const QList<QByteArray> headers = buffer.left(headerEnd).split('\n');
    for (const QByteArray &header : headers) {
        const qsizetype colon = header.indexOf(':');
        const QByteArray name = header.left(colon).trimmed().toLower();
        const QByteArray value = header.mid(colon + 1).trimmed().toLower();
        // The status line passes through this loop as well; without a colon it gets -1 here and is
        // skipped. Trimming took off the '\r' that splitting at '\n' left behind.
        if (colon > 0 && name == "content-length") {
            const qsizetype end = bodyStart + value.toLongLong();
            return buffer.size() >= end ? end : -1;
        }
        if (colon > 0 && name == "transfer-encoding" && value.contains("chunked")) {
            qsizetype at = bodyStart;
            while (true) {
                const qsizetype lineEnd = buffer.indexOf("\r\n", at);
                if (lineEnd < 0) {
                    return -1;
                }
                bool ok = false;
                // Chunk sizes are hexadecimal and may carry an extension after ';': "1a;x" means
                // 26 bytes.
                const qsizetype size = buffer.mid(at, lineEnd - at).split(';').first().trimmed().toLongLong(&ok, 16);
                if (!ok) {
                    return -1;
                }
                if (size == 0) {
                    // The closing chunk "0\r\n\r\n" at 38 has lineEnd 39; the search from 41 finds
                    // the empty line at once, and the reply ends at 43.
                    const qsizetype trailerEnd = buffer.indexOf("\r\n", lineEnd + 2);
                    return trailerEnd < 0 ? -1 : trailerEnd + 2;
                }
                // Steps over the size line's CRLF, the data and the data's own CRLF:
                // "5\r\nhello\r\n" at 38 has lineEnd 39, so the next size line is at 48.
                at = lineEnd + 2 + size + 2;
                if (at > buffer.size()) {
                    return -1;
                }
            }
        }
    }
    return bodyStart; // no body
}

} // namespace

// The generator is seeded once and draws one number per reply, so the same seed meets the same row
// of fates as long as the replies come in the same order.
LossyProxy::LossyProxy(quint16 upstreamPort, quint32 seed, Odds odds, std::chrono::milliseconds holdFor, QObject *parent)
    : QObject(parent)
    , m_upstreamPort(upstreamPort)
    , m_random(seed)
    , m_odds(odds)
    , m_holdFor(holdFor)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LossyProxy::accept);
}

bool LossyProxy::listen()
{
    // Without a port given the system picks a free one, so port() and url() mean something only
    // after this succeeded.
    return m_server.listen(QHostAddress::LocalHost);
}

QString LossyProxy::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

// Pairs each client with its own upstream connection. The handlers share one Link, which lives as
// long as a handler holds it; its pointers turn null when a socket is destroyed, hence the checks.
void LossyProxy::accept()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        auto link = std::make_shared<Link>();
        link->client = client;
        // As a child of the client, the upstream socket is deleted along with it.
        auto *upstream = new QTcpSocket(client);
        link->upstream = upstream;
        connect(client, &QTcpSocket::readyRead, this, [link] {
            if (link->upstream) {
                link->upstream->write(link->client->readAll());
            }
        });
        connect(client, &QTcpSocket::disconnected, this, [link] {
            if (link->upstream) {
                link->upstream->abort();
            }
            link->client->deleteLater();
        });
        connect(upstream, &QTcpSocket::connected, this, [link] {
            if (link->client) {
                // Forwards request bytes that are still waiting in the client socket. readAll()
                // empties the socket, so nothing is sent twice, whichever handler comes first.
                link->upstream->write(link->client->readAll());
            }
        });
        connect(upstream, &QTcpSocket::readyRead, this, [this, link] { relayReplies(link); });
        connect(upstream, &QTcpSocket::disconnected, this, [link] {
            if (link->client) {
                // Closes only after bytes already written have gone out, so a reply just passed on
                // still reaches the client.
                link->client->disconnectFromHost();
            }
        });
        upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
    }
}

void LossyProxy::relayReplies(const std::shared_ptr<Link> &link)
{
    link->reply += link->upstream->readAll();
    qsizetype length = 0;
    // One read may bring part of a reply or several. The state is checked again each round because
    // deliver() may abort the upstream, and replies still buffered must then not go out.
    while (link->client && link->upstream->state() == QAbstractSocket::ConnectedState
           && (length = wholeReplyLength(link->reply)) > 0) {
        QByteArray reply = link->reply.left(length);
        link->reply.remove(0, length);
        deliver(link, std::move(reply));
    }
}

LossyProxy::Fate LossyProxy::draw()
{
    // The odds lie end to end on [0, 1). With drop 0.1, delay 0.2 and reset 0.1, a roll of 0.25
    // delays, 0.35 resets and 0.7 passes. With all odds 0, as after heal(), no roll is below the
    // bounds and every reply passes.
    const double roll = std::uniform_real_distribution<double>(0, 1)(m_random);
    if (roll < m_odds.drop) {
        return Fate::Drop;
    }
    if (roll < m_odds.drop + m_odds.delay) {
        return Fate::Delay;
    }
    if (roll < m_odds.drop + m_odds.delay + m_odds.reset) {
        return Fate::Reset;
    }
    return Fate::Pass;
}

void LossyProxy::deliver(const std::shared_ptr<Link> &link, QByteArray reply)
{
    if (m_observer) {
        m_observer(reply);
    }
    switch (draw()) {
    case Fate::Pass:
        ++m_counts.passed;
        link->client->write(reply);
        return;
    case Fate::Drop:
        ++m_counts.dropped;
        // The server has already acted on the request; the client sees its connection end without
        // a byte of this reply.
        link->upstream->abort();
        link->client->disconnectFromHost();
        return;
    case Fate::Delay:
        ++m_counts.delayed;
        // The client is the timer's context, so the timer dies with it. If the connection was
        // closed during the wait, the state check discards the reply.
        QTimer::singleShot(m_holdFor, link->client, [link, reply] {
            if (link->client && link->client->state() == QAbstractSocket::ConnectedState) {
                link->client->write(reply);
            }
        });
        return;
    case Fate::Reset:
        ++m_counts.reset;
        link->upstream->abort();
        resetConnection(link->client);
        return;
    }
}

void LossyProxy::resetConnection(QAbstractSocket *socket)
{
    // A zero linger time makes closing send RST instead of FIN.
    const linger abortive{1, 0};
    ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    socket->abort();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_http_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>

#include <sys/socket.h>

Json RecordedRequest::json() const
{
    // Parses without exceptions: an empty or malformed body gives a discarded value, which the
    // caller can test with is_discarded().
    return Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

TestHttpServer::TestHttpServer(QObject *parent)
    : QObject(parent)
{
    // Port 0 lets the system choose a free port, so servers running side by side do not collide.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::onNewConnection);
}

QString TestHttpServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

quint16 TestHttpServer::port() const
{
    return m_server.serverPort();
}

bool TestHttpServer::waitForRequests(int count, int timeoutMs)
{
    // Runs the event loop while waiting, so this server can serve its sockets meanwhile. The count
    // is compared with all recorded requests, not just those arriving during the wait.
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, timeoutMs);
}

void TestHttpServer::releaseHeldReplies()
{
    // The list is emptied before the first answer, so a reply held while these go out waits for
    // the next release.
    for (const auto &[socket, reply] : std::exchange(m_held, {})) {
        if (socket) {
            answer(socket, reply);
        }
    }
}

void TestHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The buffers are keyed by pointer; a later socket at the same address must not
            // inherit old bytes.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

// Runs for each piece that arrives and returns early until the headers and the whole body are
// there. Only then is the request recorded, once, and its reply chosen.
void TestHttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    RecordedRequest request;
    // value() gives an empty string for a missing part, so a malformed request line is recorded
    // with empty fields instead of failing.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const qsizetype question = target.indexOf('?');
    request.path = QString::fromLatin1(question < 0 ? target : target.left(question));
    // Tells "/a?" from "/a": both have the path "/a" and an empty rawQuery, but only the first has
    // a query.
    request.hasQuery = question >= 0;
    request.rawQuery = question < 0 ? QString() : QString::fromLatin1(target.mid(question + 1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            // Names are stored in lower case, so look them up that way, as the length is below.
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // With headerEnd 120 and a length of 10, the request is whole at 134 bytes. Without a length
    // header it is whole at the blank line.
    if (buffer.size() < headerEnd + 4 + length) {
        return;
    }
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();

    ScriptedReply reply = m_defaultReply;
    // Queued replies go first, one per request; the handler is asked only when the queue is empty,
    // and the default serves when there is neither.
    if (!m_queue.empty()) {
        reply = m_queue.front();
        m_queue.pop_front();
    } else if (m_handler) {
        reply = m_handler(request);
    }
    // Recorded after the handler ran but before the signal and the answer: a handler does not find
    // its own request in the list, while a slot, or a client that has its reply, does.
    m_requests.append(request);
    Q_EMIT requestReceived();

    // Holding comes before the delay, so a held reply's delay is ignored; once released it is
    // answered at once.
    if (reply.hold) {
        m_held.append({socket, reply});
        return;
    }
    if (reply.delay.count() > 0) {
        // The client may hang up during the delay and the socket be deleted; the guard is then
        // null.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(reply.delay, this, [this, guard, reply] {
            if (guard) {
                answer(guard, reply);
            }
        });
        return;
    }
    answer(socket, reply);
}

// When several faults are set, the first one tested here wins: drop, reset, flood, then the
// ordinary reply.
void TestHttpServer::answer(QTcpSocket *socket, const ScriptedReply &reply)
{
    if (reply.dropConnection) {
        socket->disconnectFromHost();
        return;
    }
    if (reply.resetConnection) {
        // Lingering for no time makes the close send a reset instead of an orderly end.
        const linger noLinger{.l_onoff = 1, .l_linger = 0};
        setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
        socket->abort();
        return;
    }
    if (reply.floodBytes > 0) {
        flood(socket, reply);
        return;
    }
    // Raw bytes win over the JSON body; a discarded JSON value means no body, whereas a JSON null
    // is sent as "null".
    const QByteArray body = !reply.rawBody.isEmpty() ? reply.rawBody
                            : reply.body.is_discarded() ? QByteArray()
                                                        : QByteArray::fromStdString(reply.body.dump());
    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    response += "Content-Type: application/json\r\n";
    response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (!reply.location.isEmpty()) {
        response += "Location: " + reply.location + "\r\n";
    }
    response += "Connection: close\r\n\r\n";
    // The length header still states the full size: of a 10-byte body 5 bytes are sent before the
    // connection closes, so the client sees it cut short.
    response += reply.truncateBody ? body.left(body.size() / 2) : body;
    socket->write(response);
    // Closes only once the written response has gone out.
    socket->disconnectFromHost();
}

void TestHttpServer::flood(QTcpSocket *socket, const ScriptedReply &reply)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    head += "Content-Type: application/json\r\n";
    head += reply.chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                          : "Content-Length: " + QByteArray::number(reply.floodBytes) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    const QByteArray filler(64 * 1024, ' ');
    // Shared because the connection below stores a copy of the lambda, and both copies must count
    // down the same number.
    auto remaining = std::make_shared<qint64>(reply.floodBytes);
    // Little waits unwritten at a time: what the server wrote is what the client was handed.
    const auto writeMore = [this, socket, remaining, filler, chunked = reply.chunked] {
        while (*remaining > 0 && socket->bytesToWrite() < filler.size()
               && socket->state() == QAbstractSocket::ConnectedState) {
            // The last piece is what is left: 100000 bytes go out as 65536 and 34464.
            const QByteArray piece = filler.left(qsizetype(qMin<qint64>(*remaining, filler.size())));
            *remaining -= piece.size();
            // Counts body bytes only, without the headers or the chunk framing.
            m_floodedBytes += piece.size();
            // Chunk sizes are written in hexadecimal: a full piece is announced as "10000".
            socket->write(chunked ? QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n" : piece);
            if (*remaining == 0) {
                socket->write(chunked ? QByteArray("0\r\n\r\n") : QByteArray());
                socket->disconnectFromHost();
            }
        }
    };
    // Each write that drains makes room for more. The socket is the context, so this ends with it;
    // the direct call below sends the first piece.
    connect(socket, &QTcpSocket::bytesWritten, socket, writeMore);
    writeMore();
}

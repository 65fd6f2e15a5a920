// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"
#include "waits.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <deque>
#include <functional>

class QTcpSocket;

struct RecordedRequest
{
    QByteArray method;
    QString path;      // as sent, percent-encoding kept
    QString rawQuery;  // text after "?", or empty
    bool hasQuery = false;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    Json json() const;
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
};

struct ScriptedReply
{
    int status = 200;
    Json body = Json{{"success", true}};
    QByteArray rawBody; // sent as is instead of body when not empty (pre-encoded or not JSON)
    QByteArray location; // sent as the Location header when not empty (a redirect)
    std::chrono::milliseconds delay{0};
    bool hold = false; // no answer until releaseHeldReplies(): with no release, a reply that never comes
    bool dropConnection = false; // the request is taken and the connection closed without a reply
    bool truncateBody = false; // only the body's first half is sent, then the connection closes
    bool resetConnection = false; // the request is taken and the connection reset (RST) without a reply
    // A body of this many filler bytes, written only as fast as the client takes them: under a
    // Content-Length, or with chunked in chunks and no length (to the client, a reply without end).
    qint64 floodBytes = 0;
    bool chunked = false;
};

// A scriptable HTTP/1.1 server on 127.0.0.1 for tests: records every request and answers
// from a queue of scripted replies (then from a handler, then with the default reply).
class TestHttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest &)>;

    explicit TestHttpServer(QObject *parent = nullptr);

    QString url() const; // "http://127.0.0.1:<port>"
    quint16 port() const;

    void enqueue(ScriptedReply reply) { m_queue.push_back(std::move(reply)); }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setDefaultReply(ScriptedReply reply) { m_defaultReply = std::move(reply); }

    const QList<RecordedRequest> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Waits (bounded) until at least count requests have arrived.
    bool waitForRequests(int count, int timeoutMs = TestWaits::BoundMs);
    // Answers every held request now, in arrival order, as scripted (hold aside).
    void releaseHeldReplies();
    // The body bytes of flooding replies written to their sockets so far.
    qint64 floodedBytes() const { return m_floodedBytes; }

Q_SIGNALS:
    void requestReceived();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const ScriptedReply &reply);
    void flood(QTcpSocket *socket, const ScriptedReply &reply);

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<RecordedRequest> m_requests;
    std::deque<ScriptedReply> m_queue;
    Handler m_handler;
    ScriptedReply m_defaultReply;
    QList<std::pair<QPointer<QTcpSocket>, ScriptedReply>> m_held;
    qint64 m_floodedBytes = 0;
};

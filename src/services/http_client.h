// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

struct HttpReply
{
    int status = 0;
    Json body;        // decoded JSON; null for an empty body
    QByteArray etag;  // the reply's ETag; empty without one

    // The envelope's "success" is true; anything else is a refusal.
    bool succeeded() const;
    // The envelope's "message" in its text form; the fallback when it is absent, null, blank, a
    // list or a map.
    QString messageOr(const QString &fallback) const;
};

// One query parameter. A value of nothing sends the name alone ("search"),
// an empty value sends "search=".
struct QueryItem
{
    QString name;
    std::optional<QString> value;
};
using Query = QList<QueryItem>;

// The most of a reply's body the till holds by default: a server (or something in its place)
// that sends without end must not take the machine's memory.
inline constexpr qsizetype DefaultReplyLimit = 16 * 1024 * 1024;

// Turns the bytes of a successful reply into its body (the default parses them as JSON).
using BodyDecoder = std::function<Json(const QByteArray &bytes)>;

struct HttpRequest
{
    QByteArray method = "GET";
    QString path;
    Query query;
    std::optional<Json> body;               // sent as JSON when present
    QList<std::pair<QByteArray, QByteArray>> headers; // extra headers
    BodyDecoder decoder;                              // for a 2xx reply; JSON when empty
    qsizetype replyLimit = DefaultReplyLimit;         // body bytes; a longer reply fails
};

// A JSON-over-HTTP client with an optional base URL, one transfer time-out for
// connecting, sending and receiving, and an asynchronous decorator run before every
// request. Statuses outside 200-299, transport failures, replies cut off, replies longer than
// their limit and successful replies that are not JSON throw HttpError, and so do the requests still waiting when the
// client goes, and any asked for while it goes.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    using Decorator = std::function<QCoro::Task<QNetworkRequest>(QNetworkRequest)>;

    explicit HttpClient(std::chrono::milliseconds timeout, QObject *parent = nullptr);
    ~HttpClient() override;

    void setBaseUrl(const QString &baseUrl) { m_baseUrl = baseUrl; }
    const QString &baseUrl() const { return m_baseUrl; }
    void setDecorator(Decorator decorator) { m_decorator = std::move(decorator); }

    // Base URL + path with doubled slashes after the scheme reduced to one; a path that
    // starts with http: or https: stands alone.
    QUrl urlFor(const QString &path, const Query &query = {}) const;

    QCoro::Task<HttpReply> send(HttpRequest request);

Q_SIGNALS:
    // The server answered path with 401: it does not (or no longer) accept the credentials sent.
    void unauthorised(const QString &path);
    // A request got a reply, of any status, after one before it got none (refused, timed out,
    // cut off): the server answers again.
    void answeredAgain();

private:
    // Whether the server answered the request that just ended.
    void noteAnswer(bool answered);

    QNetworkAccessManager m_network;
    std::chrono::milliseconds m_timeout;
    QString m_baseUrl;
    Decorator m_decorator;
    // Set once the client is going: its waiting requests end, and their callers may ask again.
    bool m_closing = false;
    // The last request to end got no reply.
    bool m_unanswered = false;
};

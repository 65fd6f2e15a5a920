// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/http_client.h"

#include "core/bounded_json.h"
#include "core/errors.h"
#include "core/json_text.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>

#include <coroutine>
#include <memory>

namespace {

QString joinPath(const QString &baseUrl, const QString &path)
{
    if (path.startsWith(QLatin1String("http:")) || path.startsWith(QLatin1String("https:"))) {
        return path;
    }
    QString joined = baseUrl + path;
    const qsizetype schemeEnd = joined.indexOf(QLatin1String(":/"));
    const qsizetype restStart = schemeEnd < 0 ? 0 : schemeEnd + 2;
    QString rest = joined.mid(restStart);
    static const QRegularExpression doubledSlashes(QStringLiteral("/{2,}"));
    rest.replace(doubledSlashes, QStringLiteral("/"));
    return joined.left(restStart) + rest;
}

QByteArray queryText(const Query &query)
{
    QByteArrayList parts;
    for (const auto &item : query) {
        QByteArray part = QUrl::toPercentEncoding(item.name);
        if (item.value.has_value()) {
            part += '=' + QUrl::toPercentEncoding(*item.value);
        }
        parts << part;
    }
    return parts.join('&');
}

// Null for an empty body; discarded for text that is not JSON.
Json decodeBody(const QByteArray &bytes)
{
    if (bytes.trimmed().isEmpty()) {
        return nullptr;
    }
    return parseBoundedJson(bytes.constData(), bytes.constData() + bytes.size());
}

Json decodeErrorBody(const QByteArray &bytes)
{
    Json body = decodeBody(bytes);
    if (body.is_discarded()) {
        // Not JSON (an HTML error page, say): keep the text so that it can still be shown.
        return QString::fromUtf8(bytes).toStdString();
    }
    return body;
}

// Parsing a large reply (a whole catalogue) would stall the UI thread for a visible time.
constexpr qsizetype kParseOnWorkerFrom = 256 * 1024;

// The body arrives in chunks; joining 10 MB in one go is itself a visible stall, so large
// bodies are joined and decoded on a worker.
QCoro::Task<Json> decodeBodyOffUiThread(QByteArrayList chunks, BodyDecoder decoder)
{
    qsizetype size = 0;
    for (const QByteArray &chunk : chunks) {
        size += chunk.size();
    }
    if (size < kParseOnWorkerFrom) {
        co_return decoder(chunks.join());
    }
    // The pointer keeps the future from copying the decoded value back on the UI thread.
    auto decoding = QtConcurrent::run([chunks = std::move(chunks), decoder = std::move(decoder)] {
        return std::make_shared<Json>(decoder(chunks.join()));
    });
    const auto decoded = co_await decoding;
    co_return std::move(*decoded);
}

// Qt's own buffer of a reply between two reads: the socket is read no faster than the body is
// taken, so what waits unread stays small too.
constexpr qint64 kReadBufferBytes = 1024 * 1024;

// What arrived of a reply's body, until it passes its limit.
class ArrivingBody
{
public:
    explicit ArrivingBody(qsizetype limit)
        : m_limit(limit)
    {
    }
    // False once the body is longer than its limit; from then on nothing more is kept.
    bool take(QByteArray chunk)
    {
        if (m_overLimit || chunk.size() > m_limit - m_size) {
            m_overLimit = true;
            m_chunks.clear();
            return false;
        }
        m_size += chunk.size();
        m_chunks << std::move(chunk);
        return true;
    }
    // A declared length past the limit fails before any of the body is read.
    bool allows(const QVariant &contentLength)
    {
        if (contentLength.isValid() && contentLength.toLongLong() > m_limit) {
            m_overLimit = true;
        }
        return !m_overLimit;
    }
    bool overLimit() const { return m_overLimit; }
    QByteArrayList takeChunks() { return std::move(m_chunks); }

private:
    qsizetype m_limit;
    qsizetype m_size = 0;
    QByteArrayList m_chunks;
    bool m_overLimit = false;
};

QString tooLargeText(qsizetype limit)
{
    constexpr qsizetype mebibyte = 1024 * 1024;
    const QString size = limit >= mebibyte && limit % mebibyte == 0 ? QStringLiteral("%1 MiB").arg(limit / mebibyte)
                                                                    : QStringLiteral("%1 KiB").arg(limit / 1024);
    return QStringLiteral("The server's reply is larger than %1; it was not read.").arg(size);
}

// Errors of the exchange itself, as opposed to the ones Qt derives from an HTTP status.
bool brokenExchange(QNetworkReply::NetworkError error)
{
    // Qt reports a 400 as ProtocolInvalidOperationError.
    const bool fromStatus = (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError)
        || error == QNetworkReply::ProtocolInvalidOperationError;
    return error != QNetworkReply::NoError && !fromStatus;
}

QString transportFailureText(const QNetworkReply &reply, bool headArrived, std::chrono::milliseconds timeout)
{
    switch (reply.error()) {
    case QNetworkReply::OperationCanceledError:
        // Only the transfer time-out cancels a request here.
        return QStringLiteral("The server did not answer within %1 seconds.").arg(timeout.count() / 1000.0);
    case QNetworkReply::RemoteHostClosedError:
        return headArrived ? QStringLiteral("The server's reply was cut off.")
                           : QStringLiteral("The server closed the connection without answering.");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("The server redirected the request to another address, %1; it was not sent there.")
            .arg(reply.url().resolved(QUrl::fromEncoded(reply.rawHeader("Location"))).toString());
    default:
        return reply.errorString();
    }
}

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// For a request whose client went while it waited.
HttpError cancelledRequest()
{
    return HttpError(std::nullopt, nullptr, QStringLiteral("The request was cancelled."));
}

// Waits until the reply finishes, or until it is destroyed unfinished because its client went.
// A wait on a reply that is gone would never end and keep every coroutine above it for good.
class ReplyEnd
{
public:
    explicit ReplyEnd(QNetworkReply &reply)
        : m_reply(&reply)
    {
    }
    // Moved only before it waits: the connections point at this object.
    ReplyEnd(ReplyEnd &&) = default;
    ReplyEnd &operator=(ReplyEnd &&) = delete;
    ~ReplyEnd() { disconnect(); }

    bool await_ready() const { return m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_finished = QObject::connect(
            m_reply, &QNetworkReply::finished, m_reply,
            [this, waiting] {
                disconnect();
                waiting.resume();
            },
            Qt::QueuedConnection);
        m_destroyed = QObject::connect(m_reply, &QObject::destroyed, [this, waiting] {
            m_gone = true;
            disconnect();
            waiting.resume();
        });
    }
    // False when the reply went unfinished.
    bool await_resume() const { return !m_gone; }

private:
    void disconnect()
    {
        QObject::disconnect(m_finished);
        QObject::disconnect(m_destroyed);
    }

    QNetworkReply *m_reply;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_destroyed;
    bool m_gone = false;
};

} // namespace

HttpClient::HttpClient(std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , m_timeout(timeout)
{
}

HttpClient::~HttpClient()
{
    m_closing = true;
}

QUrl HttpClient::urlFor(const QString &path, const Query &query) const
{
    QUrl url(joinPath(m_baseUrl, path));
    if (!query.isEmpty()) {
        url.setQuery(QString::fromLatin1(queryText(query)), QUrl::StrictMode);
    }
    return url;
}

QCoro::Task<HttpReply> HttpClient::send(HttpRequest request)
{
    if (m_closing) {
        throw cancelledRequest();
    }
    const QUrl url = urlFor(request.path, request.query);
    // Qt resolves "." and ".." path segments before sending (and decodes "%2E" to "."), so a
    // segment made of caller text such as ".." would reach another address than the one built.
    if (url.adjusted(QUrl::NormalizePathSegments) != url) {
        throw HttpError(std::nullopt, nullptr,
                        QStringLiteral("Not sent: the address %1 has a \".\" or \"..\" segment.").arg(url.toString()));
    }
    QNetworkRequest networkRequest(url);
    networkRequest.setTransferTimeout(static_cast<int>(m_timeout.count()));
    // A redirect elsewhere would carry the request's headers, the bearer token among them, to
    // another origin: only redirects within the same scheme, host and port are followed; any
    // other ends the request unsent there.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto &[name, value] : request.headers) {
        networkRequest.setRawHeader(name, value);
    }
    QByteArray payload;
    if (request.body.has_value()) {
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        payload = QByteArray::fromStdString(request.body->dump());
    }
    if (m_decorator) {
        const QPointer<HttpClient> self(this);
        // Created apart from the co_await: GCC 12 would destroy the argument twice.
        auto decorating = m_decorator(std::move(networkRequest));
        networkRequest = co_await std::move(decorating);
        if (!self || m_closing) {
            throw cancelledRequest();
        }
    }

    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        request.method == "GET" && payload.isEmpty()
            ? m_network.get(networkRequest)
            : m_network.sendCustomRequest(networkRequest, request.method, payload));
    reply->setReadBufferSize(kReadBufferBytes);
    auto body = std::make_shared<ArrivingBody>(request.replyLimit);
    connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [body, device = reply.get()] {
        if (!body->allows(device->header(QNetworkRequest::ContentLengthHeader))) {
            device->abort();
        }
    });
    connect(reply.get(), &QIODevice::readyRead, reply.get(), [body, device = reply.get()] {
        if (!body->take(device->readAll())) {
            device->abort();
        }
    });
    ReplyEnd ending(*reply);
    const bool finished = co_await std::move(ending);
    if (!finished) {
        // Its client deleted it; nothing here may touch the client now.
        reply.release();
        throw cancelledRequest();
    }

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (body->overLimit() || !body->take(reply->readAll())) {
        noteAnswer(true);
        throw HttpError(std::nullopt, nullptr, tooLargeText(request.replyLimit));
    }
    // A reply cut off after its head is no reply: what arrived is not what the server sent.
    if (!statusAttribute.isValid() || brokenExchange(reply->error())) {
        noteAnswer(false);
        throw HttpError(std::nullopt, nullptr, transportFailureText(*reply, statusAttribute.isValid(), m_timeout));
    }
    // Separate statements: GCC 12 miscompiles a co_await inside a braced initialiser.
    HttpReply result;
    result.status = statusAttribute.toInt();
    noteAnswer(true);
    result.etag = reply->rawHeader(QByteArrayLiteral("ETag"));
    const bool success = result.status >= 200 && result.status <= 299;
    BodyDecoder decoder = !success          ? BodyDecoder(decodeErrorBody)
                          : request.decoder ? std::move(request.decoder)
                                            : BodyDecoder(decodeBody);
    auto decoding = decodeBodyOffUiThread(body->takeChunks(), std::move(decoder));
    result.body = co_await std::move(decoding);
    if (result.body.is_discarded()) {
        // Something answered, but not this server's JSON (a proxy's or a portal's page): what
        // the request did is unknown, as if no reply had come.
        throw HttpError(std::nullopt, nullptr, QStringLiteral("The server's reply is not JSON."));
    }
    if (!success) {
        if (result.status == 401) {
            Q_EMIT unauthorised(request.path);
        }
        throw HttpError(result.status, std::move(result.body),
                        QStringLiteral("The server answered with status %1.").arg(result.status));
    }
    co_return result;
}

void HttpClient::noteAnswer(bool answered)
{
    const bool again = answered && m_unanswered;
    m_unanswered = !answered;
    if (again) {
        Q_EMIT answeredAgain();
    }
}

bool HttpReply::succeeded() const
{
    return JsonText::isTrue(jsonMember(body, "success"));
}

QString HttpReply::messageOr(const QString &fallback) const
{
    const Json &message = jsonMember(body, "message");
    // A list or a map is no message to show.
    const QString text = message.is_null() || message.is_structured() ? QString() : JsonText::text(message);
    return text.trimmed().isEmpty() ? fallback : text;
}

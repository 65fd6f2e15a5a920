#include "services/api_service.h"

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "platform/secure_store.h"

#include <QCoroSignal>
#include <QHostAddress>
#include <QTimer>

namespace {

ApiService *s_instance = nullptr;

const QString kApiUrlKey = QStringLiteral("api_url");
const QString kTokenKey = QStringLiteral("auth_token");

QString normaliseBaseUrl(QString url)
{
    if (url.endsWith(QLatin1String("/api")) || url.endsWith(QLatin1String("/api/"))) {
        if (!url.endsWith(QLatin1Char('/'))) {
            url += QLatin1Char('/');
        }
    } else if (url.endsWith(QLatin1Char('/'))) {
        url += QLatin1String("api/");
    } else {
        url += QLatin1String("/api/");
    }
    return url;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The resolver hands out server addresses, so it is only trusted over HTTPS
// (plain HTTP is allowed for a stand-in resolver on this machine).
void requireTrustedResolver(const QString &resolverBaseUrl)
{
    const QUrl url(resolverBaseUrl);
    const bool https = url.scheme() == QLatin1String("https");
    const bool localHttp = url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
    if (!url.isValid() || url.host().isEmpty() || !(https || localHttp)) {
        throw AppException(QStringLiteral("The client-code resolver address must use HTTPS: %1")
                               .arg(resolverBaseUrl));
    }
}

} // namespace

// GCC 12 destroys a class-type argument twice when a coroutine is called inside a co_await
// expression (a use after free). Every task is therefore created in a statement of its own
// and awaited afterwards.

ApiService::ApiService(SecureStore &store, ApiConfig config, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_config(std::move(config))
    , m_client(m_config.httpTimeout)
    , m_resolverClient(m_config.httpTimeout)
    , m_baseUrl(m_config.builtInBaseUrl)
{
    m_client.setBaseUrl(m_baseUrl);
    _init();
}

ApiService &ApiService::instance()
{
    Q_ASSERT(s_instance);
    return *s_instance;
}

void ApiService::setInstance(ApiService *service)
{
    s_instance = service;
}

QCoro::Task<> ApiService::_init()
{
    QTimer::singleShot(m_config.initSafetyTimeout, this, [this] {
        if (!m_initialised) {
            Diagnostics::print(QStringLiteral("Warning: ApiService initialization safety timer triggered."));
            completeInitialisation();
        }
    });

    QPointer<ApiService> self(this);
    std::optional<QString> stored;
    try {
        auto reading = m_store.read(kApiUrlKey);
        stored = co_await std::move(reading);
    } catch (const SecureStoreError &error) {
        Diagnostics::print(QStringLiteral("Warning: Could not read from secure storage: ") + error.message());
    }
    if (!self) {
        co_return;
    }
    if (stored.has_value()) {
        m_baseUrl = *stored;
    }
    m_client.setBaseUrl(m_baseUrl);
    completeInitialisation();
    m_client.setDecorator([this](QNetworkRequest request) { return decorate(std::move(request)); });
}

void ApiService::completeInitialisation()
{
    if (m_initialised) {
        return;
    }
    m_initialised = true;
    Q_EMIT initialisationCompleted();
}

QCoro::Task<> ApiService::_waitInit()
{
    if (m_initialised) {
        co_return;
    }
    co_await qCoro(this, &ApiService::initialisationCompleted);
}

QCoro::Task<QNetworkRequest> ApiService::decorate(QNetworkRequest request)
{
    try {
        auto reading = m_store.read(kTokenKey);
        const auto token = co_await std::move(reading);
        if (token.has_value()) {
            request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
        }
    } catch (const SecureStoreError &error) {
        Diagnostics::print(QStringLiteral("Warning: Could not read token from secure storage: ") + error.message());
    }
    request.setRawHeader("Accept", "application/json");
    co_return request;
}

QCoro::Task<> ApiService::saveToken(QString token)
{
    auto writing = m_store.write(kTokenKey, std::move(token));
    co_await std::move(writing);
}

QCoro::Task<> ApiService::updateBaseUrl(QString url)
{
    m_baseUrl = normaliseBaseUrl(url);
    m_client.setBaseUrl(m_baseUrl);
    auto writing = m_store.write(kApiUrlKey, m_baseUrl);
    co_await std::move(writing);
}

QCoro::Task<HttpReply> ApiService::resolveClientCode(QString code)
{
    requireTrustedResolver(m_config.resolverBaseUrl);
    QString base = m_config.resolverBaseUrl;
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    const QString path = base + QStringLiteral("/api/pos/resolve/")
                         + QString::fromLatin1(QUrl::toPercentEncoding(code.trimmed()));
    auto sending = m_resolverClient.send({.method = "GET", .path = path});
    co_return co_await std::move(sending);
}

QCoro::Task<HttpReply> ApiService::login(QString login, std::optional<QString> password)
{
    Diagnostics::print(QStringLiteral("API REQUEST: POST ") + m_client.baseUrl() + QStringLiteral("login"));
    Diagnostics::print(QStringLiteral("PAYLOAD: login: ") + login + QStringLiteral(", device_name: android_pos"));

    Json body = {{"login", login.toStdString()}, {"device_name", "android_pos"}};
    if (password.has_value() && !password->isEmpty()) {
        body["password"] = password->toStdString();
    }
    try {
        auto sending = m_client.send({.method = "POST", .path = QStringLiteral("login"), .body = body});
        HttpReply reply = co_await std::move(sending);
        Diagnostics::print(QStringLiteral("API RESPONSE: ") + QString::number(reply.status));
        co_return reply;
    } catch (const HttpError &error) {
        Diagnostics::print(QStringLiteral("HTTP Error Status: ")
                           + (error.status() ? QString::number(*error.status()) : QStringLiteral("null")));
        Diagnostics::print(QStringLiteral("HTTP Error Data: ") + JsonText::text(Diagnostics::withoutSecrets(error.body())));
        Diagnostics::print(QStringLiteral("HTTP Error Msg: ") + error.message());
        throw;
    }
}

QCoro::Task<> ApiService::logout()
{
    auto sending = m_client.send({.method = "POST", .path = QStringLiteral("logout")});
    co_await std::move(sending);
    auto removing = m_store.remove(kTokenKey);
    co_await std::move(removing);
}

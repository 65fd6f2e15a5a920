#pragma once

#include "core/json.h"
#include "services/http_client.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class SecureStore;

struct ApiConfig
{
    // Server API root used until a stored one is read (a development server).
    QString builtInBaseUrl = QStringLiteral("http://127.0.0.1:8000/api/");
    // The central client-code resolver; HTTPS unless it is a loopback address.
    QString resolverBaseUrl = QStringLiteral("https://resolver.tallyvane.com");
    std::chrono::milliseconds httpTimeout = std::chrono::seconds(15);
    std::chrono::milliseconds initSafetyTimeout = std::chrono::seconds(3);
};

// The one client of the back-office server's REST interface: base URL, bearer token,
// client-code resolution, login and every endpoint. Operations return the raw reply
// and throw HttpError for failed exchanges.
class ApiService : public QObject
{
    Q_OBJECT
public:
    ApiService(SecureStore &store, ApiConfig config, QObject *parent = nullptr);

    static ApiService &instance();
    static void setInstance(ApiService *service);

    QString baseUrl() const { return m_baseUrl; }
    bool isInitialised() const { return m_initialised; }

    QCoro::Task<> _waitInit();
    QCoro::Task<> saveToken(QString token);
    QCoro::Task<> updateBaseUrl(QString url);
    QCoro::Task<HttpReply> resolveClientCode(QString code);
    QCoro::Task<HttpReply> login(QString login, std::optional<QString> password);
    QCoro::Task<> logout();

Q_SIGNALS:
    void initialisationCompleted();

private:
    QCoro::Task<> _init();
    QCoro::Task<QNetworkRequest> decorate(QNetworkRequest request);
    void completeInitialisation();

    SecureStore &m_store;
    ApiConfig m_config;
    HttpClient m_client;
    HttpClient m_resolverClient;
    QString m_baseUrl;
    bool m_initialised = false;
};

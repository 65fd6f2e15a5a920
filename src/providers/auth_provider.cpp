// SPDX-License-Identifier: GPL-3.0-or-later
#include "providers/auth_provider.h"

#include "core/diagnostics.h"
#include "core/json.h"
#include "platform/secure_store.h"
#include "services/api_service.h"

#include <QPointer>

namespace {

AuthProvider *s_instance = nullptr;

const QString kTokenKey = QStringLiteral("auth_token");

// Sign-out forgets the business and the saved credentials, so the next person starts from the code.
const QStringList kSignInKeys = {QStringLiteral("api_client_code"), QStringLiteral("api_domain"),
                                 QStringLiteral("api_login"), QStringLiteral("api_password"),
                                 QStringLiteral("remember_me")};

std::optional<QString> userText(const Json &body, const char *key)
{
    if (!body.contains("user") || body["user"].is_null()) {
        return std::nullopt;
    }
    const Json &user = body.at("user");
    if (!user.contains(key) || user[key].is_null()) {
        return std::nullopt;
    }
    return QString::fromStdString(user.at(key).get<std::string>());
}

} // namespace

AuthProvider::AuthProvider(ApiService &api, SecureStore &store, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_store(store)
{
    connect(&m_api, &ApiService::tokenRefused, this, [this] {
        // The refused token stays stored until the next sign-in overwrites it: removing it
        // here could race that sign-in's own write.
        if (m_isLoggedIn) {
            Diagnostics::print(QStringLiteral("Session ended: the server refused the token."));
            clearSession();
        }
    });
}

AuthProvider *AuthProvider::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT(s_instance);
    QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    return s_instance;
}

AuthProvider &AuthProvider::instance()
{
    Q_ASSERT(s_instance);
    return *s_instance;
}

void AuthProvider::setInstance(AuthProvider *provider)
{
    s_instance = provider;
}

QCoro::Task<bool> AuthProvider::login(QString serverUrl, QString login, std::optional<QString> password)
{
    QPointer<AuthProvider> self(this);
    try {
        co_await m_api.updateBaseUrl(serverUrl);
        const HttpReply reply = co_await m_api.login(login, password);
        const Json &body = reply.body;
        if (!body.is_object() || !body.contains("token") || body["token"].is_null()) {
            co_return false;
        }
        // Read the whole reply before storing anything, so a malformed one leaves no half session.
        const QString token = QString::fromStdString(body.at("token").get<std::string>());
        const auto email = userText(body, "email");
        const auto name = userText(body, "name");
        QStringList permissions;
        if (body.contains("user") && body["user"].is_object() && body["user"].contains("permissions")
            && !body["user"]["permissions"].is_null()) {
            for (const auto &permission : body["user"]["permissions"]) {
                permissions << QString::fromStdString(permission.get<std::string>());
            }
        }
        co_await m_api.saveToken(token);
        if (!self) {
            co_return true;
        }
        m_isLoggedIn = true;
        m_userEmail = email.value_or(login);
        m_userName = name.value_or(login);
        m_permissions = permissions;
        Q_EMIT changed();
        co_return true;
    } catch (const std::exception &error) {
        Diagnostics::print(QStringLiteral("Login error: ") + QString::fromUtf8(error.what()));
        co_return false;
    }
}

QCoro::Task<> AuthProvider::logout()
{
    QPointer<AuthProvider> self(this);
    try {
        co_await m_api.logout();
    } catch (...) {
        // Signing out must work offline too.
    }
    // No bearer token stays on the terminal, even when the server did not hear the logout.
    try {
        co_await m_store.remove(kTokenKey);
    } catch (...) {
    }
    try {
        for (const QString &key : kSignInKeys) {
            co_await m_store.remove(key);
        }
    } catch (...) {
        // A store that refuses stops the deletions; the session ends all the same.
    }
    if (self) {
        clearSession();
    }
}

void AuthProvider::clearSession()
{
    m_isLoggedIn = false;
    m_userName.reset();
    m_userEmail.reset();
    m_permissions.clear();
    Q_EMIT changed();
}

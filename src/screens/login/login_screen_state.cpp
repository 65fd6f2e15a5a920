// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/login/login_screen_state.h"

#include "core/diagnostics.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/json_text.h"
#include "navigation/navigator.h"
#include "platform/secure_store.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "services/api_service.h"
#include "services/display_service.h"

#include <QList>
#include <QPair>
#include <QPointer>

namespace {

const QString kStaffMode = QStringLiteral("staff");
const QString kEmailMode = QStringLiteral("email");
const QString kCodeKey = QStringLiteral("api_client_code");
const QString kDomainKey = QStringLiteral("api_domain");
const QString kClientNameKey = QStringLiteral("api_client_name");
const QString kLoginKey = QStringLiteral("api_login");
const QString kPasswordKey = QStringLiteral("api_password");

// The text form of body[key]; absent when the key is missing or null.
std::optional<QString> textAt(const Json &body, const char *key)
{
    if (!body.contains(key) || body.at(key).is_null()) {
        return std::nullopt;
    }
    return JsonText::text(body.at(key));
}

// What a successful sign-in leaves for the next start, in the order it is written.
using SavedSignIn = QList<QPair<QString, QString>>;

QCoro::Task<> saveSignIn(SecureStore *store, SavedSignIn entries)
{
    try {
        for (const auto &[key, value] : entries) {
            auto writing = store->write(key, value);
            co_await std::move(writing);
        }
    } catch (...) {
        // A store that refuses stops the saving; the sign-in itself stands.
    }
}

// Started without waiting, so it must swallow whatever goes wrong.
QCoro::Task<> openCustomerDisplay(DisplayService *display)
{
    try {
        auto toggling = display->toggleCustomerDisplay();
        co_await std::move(toggling);
    } catch (...) {
    }
}

} // namespace

LoginScreenState::LoginScreenState(QObject *parent)
    : LoginScreenState(ApiService::instance(), AuthProvider::instance(), SecureStore::instance(),
                       DisplayService::instance(), PosProvider::instance(), Navigator::instance(), parent)
{
}

LoginScreenState::LoginScreenState(ApiService &api, AuthProvider &auth, SecureStore &store, DisplayService &display,
                                   PosProvider &pos, Navigator &navigator, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_auth(auth)
    , m_store(store)
    , m_display(display)
    , m_pos(pos)
    , m_navigator(navigator)
{
    // The card redraws when the session changes.
    connect(&m_auth, &AuthProvider::changed, this, &LoginScreenState::changed);
    loadSavedCredentials();
}

void LoginScreenState::setClientCode(const QString &text)
{
    m_userHasActed = true;
    if (text != m_clientCode) {
        m_clientCode = text;
        Q_EMIT clientCodeChanged();
    }
}

void LoginScreenState::setLoginText(const QString &text)
{
    m_userHasActed = true;
    if (text != m_loginText) {
        m_loginText = text;
        Q_EMIT loginTextChanged();
    }
}

void LoginScreenState::setPassword(const QString &text)
{
    m_userHasActed = true;
    if (text != m_password) {
        m_password = text;
        Q_EMIT passwordChanged();
    }
}

void LoginScreenState::setRememberMe(bool on)
{
    if (on != _rememberMe) {
        _rememberMe = on;
        Q_EMIT changed();
    }
}

void LoginScreenState::setLoginMode(const QString &mode)
{
    if ((mode == kStaffMode || mode == kEmailMode) && mode != _loginMode) {
        _loginMode = mode;
        Q_EMIT changed();
    }
}

QString LoginScreenState::connectedTitle() const
{
    // An empty name is no name to show.
    return _clientName && !_clientName->isEmpty() ? *_clientName : QStringLiteral("Connected");
}

QString LoginScreenState::loginLabel() const
{
    return emailMode() ? QStringLiteral("Email") : QStringLiteral("Staff ID");
}

bool LoginScreenState::emailMode() const
{
    return _loginMode == kEmailMode;
}

void LoginScreenState::resolveCode()
{
    if (!_loading) {
        resolveCodeTask();
    }
}

void LoginScreenState::doLogin()
{
    if (!_loading) {
        doLoginTask();
    }
}

void LoginScreenState::changeCode()
{
    if (_loading) {
        return;
    }
    _codeResolved = false;
    _serverUrl.reset();
    _clientName.reset();
    Q_EMIT changed();
}

void LoginScreenState::showMessage(const QString &text)
{
    _message = text;
    Q_EMIT changed();
}

QCoro::Task<> LoginScreenState::loadSavedCredentials()
{
    const QPointer<LoginScreenState> shown(this);
    SecureStore &store = m_store;
    std::optional<QString> code;
    std::optional<QString> domain;
    std::optional<QString> login;
    std::optional<QString> password;
    try {
        auto readingCode = store.read(kCodeKey);
        code = co_await std::move(readingCode);
        auto readingDomain = store.read(kDomainKey);
        domain = co_await std::move(readingDomain);
        auto readingLogin = store.read(kLoginKey);
        login = co_await std::move(readingLogin);
        auto readingPassword = store.read(kPasswordKey);
        password = co_await std::move(readingPassword);
    } catch (...) {
        // An unreadable store leaves an empty card.
        co_return;
    }
    if (!shown || m_userHasActed) {
        co_return;
    }
    if (code) {
        setClientCode(*code);
    }
    if (login) {
        setLoginText(*login);
    }
    if (password) {
        setPassword(*password);
    }
    if (domain && !domain->isEmpty()) {
        _serverUrl = *domain;
        _codeResolved = true;
    }
    Q_EMIT changed();
}

QCoro::Task<> LoginScreenState::resolveCodeTask()
{
    m_userHasActed = true;
    const QPointer<LoginScreenState> shown(this);
    const QString code = m_clientCode.trimmed();
    if (code.isEmpty()) {
        showMessage(QStringLiteral("Please enter your client code."));
        co_return;
    }
    _loading = true;
    _message.reset();
    Q_EMIT changed();

    ApiService &api = m_api;
    try {
        auto resolving = api.resolveClientCode(code);
        const HttpReply reply = co_await std::move(resolving);
        const Json &body = reply.body;
        if (!body.is_object()) {
            throw AppException(QStringLiteral("The code resolver did not answer with an object."));
        }
        if (body.contains("success") && JsonText::isTrue(body.at("success"))) {
            // Only a text is an address: the text form of a map or a number would become the
            // server everything is sent to.
            const Json &urlValue = jsonMember(body, "url");
            const QString url = urlValue.is_string() ? QString::fromStdString(urlValue.get<std::string>()) : QString();
            if (url.isEmpty()) {
                throw AppException(QStringLiteral("Invalid server URL from code resolver."));
            }
            auto applying = api.updateBaseUrl(url);
            co_await std::move(applying);
            if (!shown) {
                co_return;
            }
            // Shown as the resolver gave it; the client uses the normalised form.
            _serverUrl = url;
            _clientName = textAt(body, "client_name");
            _codeResolved = true;
            Q_EMIT changed();
        } else if (shown) {
            _message = textAt(body, "message").value_or(QStringLiteral("Invalid code."));
        }
    } catch (const InsecureServerAddress &refusal) {
        if (shown) {
            _message = refusal.message();
        }
    } catch (...) {
        // What went wrong is not for the person at the counter; the hint covers every cause.
        if (shown) {
            _message = QStringLiteral("Failed to resolve code. Check internet and code.");
        }
    }
    if (shown) {
        _loading = false;
        Q_EMIT changed();
    }
}

QCoro::Task<> LoginScreenState::doLoginTask()
{
    m_userHasActed = true;
    const QPointer<LoginScreenState> shown(this);
    if (!_codeResolved || !_serverUrl || _serverUrl->isEmpty()) {
        showMessage(QStringLiteral("Please resolve your client code first."));
        co_return;
    }
    _loading = true;
    _message.reset();
    Q_EMIT changed();

    const bool byEmail = emailMode();
    const QString login = m_loginText.trimmed();
    if (login.isEmpty()) {
        _loading = false;
        showMessage(byEmail ? QStringLiteral("Email is required.") : QStringLiteral("Staff ID is required."));
        co_return;
    }
    if (byEmail && m_password.isEmpty()) {
        _loading = false;
        showMessage(QStringLiteral("Password is required for email login."));
        co_return;
    }

    // The home route replaces this screen as soon as the session changes, possibly before the
    // sign-in returns here; so what a successful sign-in still has to do is taken from the
    // screen now and done whether or not the screen is still there.
    const QString serverUrl = *_serverUrl;
    SavedSignIn saved{{kCodeKey, m_clientCode.trimmed()}, {kDomainKey, serverUrl}};
    if (_clientName) {
        saved.append({kClientNameKey, *_clientName});
    }
    saved.append({kLoginKey, login});
    // Kept in staff mode too: the field only hides, and the next start restores it.
    saved.append({kPasswordKey, m_password});
    const std::optional<QString> password = byEmail ? std::optional<QString>(m_password) : std::nullopt;
    AuthProvider &auth = m_auth;
    SecureStore &store = m_store;
    DisplayService &display = m_display;
    PosProvider &pos = m_pos;
    Navigator &navigator = m_navigator;

    try {
        Diagnostics::print(QStringLiteral("UI: Attempting login to: ") + serverUrl);
        auto signingIn = auth.login(serverUrl, login, password);
        const bool signedIn = co_await std::move(signingIn);
        if (signedIn) {
            auto saving = saveSignIn(&store, saved);
            co_await std::move(saving);
            Diagnostics::print(QStringLiteral("UI: Login successful."));
            if (!display.isOpen()) {
                openCustomerDisplay(&display);
            }
            // Opened by its own route (after a sign-out), this screen is not replaced by the
            // session; the person who just signed in goes on to the floor all the same.
            if (shown && navigator.currentRoute() == QLatin1String("/login")) {
                navigator.replace(QStringLiteral("/"));
            }
            pos.syncForNewSession();
            if (auth.canView(QStringLiteral("pos"))) {
                auto fetching = pos.fetchProducts();
                co_await std::move(fetching);
            }
        } else {
            Diagnostics::print(QStringLiteral("UI: Login failed: Auth returned false"));
            if (shown) {
                _message = QStringLiteral("Login Failed: Check email/staff ID and password.");
            }
        }
    } catch (const std::exception &error) {
        const QString text = Errors::userText(error);
        Diagnostics::print(QStringLiteral("UI: Login exception: ") + text);
        if (shown) {
            _message = QStringLiteral("Connection Error: ") + text;
        }
    }
    if (shown) {
        _loading = false;
        Q_EMIT changed();
    }
}

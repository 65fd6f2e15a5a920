// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <optional>

class ApiService;
class AuthProvider;
class DisplayService;
class Navigator;
class PosProvider;
class SecureStore;

// State of the sign-in card: the client code that the resolver turns into the business's own
// server (step 1), then the sign-in to that server by e-mail and password or by staff ID (step 2).
// The screen never leaves by itself on the home route: that route follows the session.
class LoginScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The three text fields, bound both ways to the view.
    Q_PROPERTY(QString clientCode READ clientCode WRITE setClientCode NOTIFY clientCodeChanged)
    Q_PROPERTY(QString loginText READ loginText WRITE setLoginText NOTIFY loginTextChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool rememberMe READ rememberMe WRITE setRememberMe NOTIFY changed)
    Q_PROPERTY(bool codeResolved READ codeResolved NOTIFY changed)
    // "staff" or "email"; other values are refused.
    Q_PROPERTY(QString loginMode READ loginMode WRITE setLoginMode NOTIFY changed)
    // Empty while absent.
    Q_PROPERTY(QString serverUrl READ serverUrlText NOTIFY changed)
    Q_PROPERTY(QString clientName READ clientNameText NOTIFY changed)
    Q_PROPERTY(QString message READ messageText NOTIFY changed)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY changed)
    // What the view shows for them.
    Q_PROPERTY(QString connectedTitle READ connectedTitle NOTIFY changed)
    Q_PROPERTY(QString loginLabel READ loginLabel NOTIFY changed)
    Q_PROPERTY(bool emailMode READ emailMode NOTIFY changed)

public:
    // For the view: the application's single instances.
    explicit LoginScreenState(QObject *parent = nullptr);
    LoginScreenState(ApiService &api, AuthProvider &auth, SecureStore &store, DisplayService &display,
                     PosProvider &pos, Navigator &navigator, QObject *parent = nullptr);

    QString clientCode() const { return m_clientCode; }
    void setClientCode(const QString &text);
    QString loginText() const { return m_loginText; }
    void setLoginText(const QString &text);
    QString password() const { return m_password; }
    void setPassword(const QString &text);

    bool loading() const { return _loading; }
    bool rememberMe() const { return _rememberMe; }
    void setRememberMe(bool on);
    bool codeResolved() const { return _codeResolved; }
    QString loginMode() const { return _loginMode; }
    void setLoginMode(const QString &mode);
    const std::optional<QString> &serverUrl() const { return _serverUrl; }
    const std::optional<QString> &clientName() const { return _clientName; }
    const std::optional<QString> &message() const { return _message; }
    QString serverUrlText() const { return _serverUrl.value_or(QString()); }
    QString clientNameText() const { return _clientName.value_or(QString()); }
    QString messageText() const { return _message.value_or(QString()); }
    bool hasMessage() const { return _message.has_value(); }
    // The business name, or "Connected" while none is known.
    QString connectedTitle() const;
    // "Email" or "Staff ID", after the mode.
    QString loginLabel() const;
    bool emailMode() const;

    // The buttons. A press while a resolution or sign-in runs is ignored.
    Q_INVOKABLE void resolveCode();
    Q_INVOKABLE void doLogin();
    // Back to step 1, keeping the typed code.
    Q_INVOKABLE void changeCode();

    // Started on creation; a stored server address opens the card on step 2. Never throws.
    QCoro::Task<> loadSavedCredentials();
    // Never throw: every failure ends in a message.
    QCoro::Task<> resolveCodeTask();
    QCoro::Task<> doLoginTask();

Q_SIGNALS:
    void clientCodeChanged();
    void loginTextChanged();
    void passwordChanged();
    void changed();

private:
    void showMessage(const QString &text);

    ApiService &m_api;
    AuthProvider &m_auth;
    SecureStore &m_store;
    DisplayService &m_display;
    PosProvider &m_pos;
    Navigator &m_navigator;

    QString m_clientCode;
    QString m_loginText;
    QString m_password;
    bool _loading = false;
    bool _rememberMe = false;
    bool _codeResolved = false;
    // Once the user has typed, resolved or signed in, a late restore of the saved sign-in
    // must not overwrite what they did.
    bool m_userHasActed = false;
    QString _loginMode = QStringLiteral("staff");
    std::optional<QString> _serverUrl;
    std::optional<QString> _clientName;
    std::optional<QString> _message;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

class ApiService;
class SecureStore;

// Who is signed in and what that user may do. Always starts signed out.
class AuthProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY changed)
    Q_PROPERTY(QString userName READ userNameText NOTIFY changed)
    Q_PROPERTY(QString userEmail READ userEmailText NOTIFY changed)
    Q_PROPERTY(QStringList permissions READ permissions NOTIFY changed)

public:
    AuthProvider(ApiService &api, SecureStore &store, QObject *parent = nullptr);

    static AuthProvider *create(QQmlEngine *, QJSEngine *);
    static AuthProvider &instance();
    static void setInstance(AuthProvider *provider);

    bool isLoggedIn() const { return m_isLoggedIn; }
    const std::optional<QString> &userName() const { return m_userName; }
    const std::optional<QString> &userEmail() const { return m_userEmail; }
    const QStringList &permissions() const { return m_permissions; }

    // True when a token was received and stored; never throws.
    QCoro::Task<bool> login(QString serverUrl, QString login, std::optional<QString> password);
    // Tells the server, then forgets the session and the saved sign-in on this terminal; never throws.
    QCoro::Task<> logout();

    Q_INVOKABLE bool hasPermission(const QString &key) const { return m_permissions.contains(key); }
    Q_INVOKABLE bool canView(const QString &module) const { return hasPermission(QStringLiteral("view_") + module); }
    Q_INVOKABLE bool canEdit(const QString &module) const { return hasPermission(QStringLiteral("edit_") + module); }
    Q_INVOKABLE bool canDelete(const QString &module) const { return hasPermission(QStringLiteral("delete_") + module); }
    Q_INVOKABLE bool canCreate(const QString &module) const { return hasPermission(QStringLiteral("create_") + module); }

Q_SIGNALS:
    // One notification per change made by login or logout.
    void changed();

private:
    // Signed out; also when the server refuses the token, which leaves the saved sign-in so
    // the next sign-in starts from it.
    void clearSession();

    QString userNameText() const { return m_userName.value_or(QString()); }
    QString userEmailText() const { return m_userEmail.value_or(QString()); }

    ApiService &m_api;
    SecureStore &m_store;
    bool m_isLoggedIn = false;
    std::optional<QString> m_userName;
    std::optional<QString> m_userEmail;
    QStringList m_permissions;
};

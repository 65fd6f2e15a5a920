#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include "widgets/confirmation_dialog_state.h"

class AuthProvider;
class Navigator;

// What the side menu does beyond drawing: the guarded sign-out.
class AppDrawerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    // For the view: the shared session and navigator.
    explicit AppDrawerState(QObject *parent = nullptr);
    AppDrawerState(AuthProvider &auth, Navigator &navigator, QObject *parent = nullptr);

    // Asks first; on yes signs out and shows the login route.
    Q_INVOKABLE void logout();
    QCoro::Task<> _logout();

Q_SIGNALS:
    void dialogRequested(ConfirmationDialogState *dialog);

private:
    AuthProvider &m_auth;
    Navigator &m_navigator;
};

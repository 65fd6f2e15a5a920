#include "widgets/app_drawer_state.h"

#include "app/navigator.h"
#include "providers/auth_provider.h"
#include "widgets/confirmation_dialog_state.h"

#include <QPointer>

AppDrawerState::AppDrawerState(QObject *parent)
    : AppDrawerState(AuthProvider::instance(), Navigator::instance(), parent)
{
}

AppDrawerState::AppDrawerState(AuthProvider &auth, Navigator &navigator, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_navigator(navigator)
{
}

void AppDrawerState::logout()
{
    _logout();
}

QCoro::Task<> AppDrawerState::_logout()
{
    const QPointer<AppDrawerState> alive(this);
    auto *dialog = new ConfirmationDialogState(QStringLiteral("Confirm Logout"),
                                               QStringLiteral("Are you sure you want to logout?"),
                                               QStringLiteral("Logout"), this);
    Q_EMIT dialogRequested(dialog);
    const bool confirmed = co_await dialog->confirmed();
    if (!alive) {
        co_return;
    }
    dialog->deleteLater();
    if (!confirmed) {
        co_return;
    }
    co_await m_auth.logout();
    if (alive) {
        m_navigator.replace(QStringLiteral("/login"));
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/app_drawer_state.h"

#include "navigation/navigator.h"
#include "navigation/terminal_home.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "providers/screen_access.h"
#include "widgets/confirmation_dialog_state.h"

#include <QPointer>

// Answers the side menu's questions by asking the session, the POS state and the home setting at
// each read. Nothing is cached here, so entriesChanged only has to tell bound views to read again.
// The menu's actions replace the route or emit a request for the view to show a dialog. Sign-out
// is a coroutine that may outlast this object while it waits.
AppDrawerState::AppDrawerState(QObject *parent)
    : AppDrawerState(AuthProvider::instance(), PosProvider::instance(), Navigator::instance(),
                     TerminalHome::instance(), parent)
{
}

// The four collaborators are held by reference and not owned, so they must outlive this object.
AppDrawerState::AppDrawerState(AuthProvider &auth, PosProvider &pos, Navigator &navigator, const TerminalHome &home,
                               QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_pos(pos)
    , m_navigator(navigator)
    , m_home(home)
{
    connect(&m_auth, &AuthProvider::changed, this, &AppDrawerState::entriesChanged);
    connect(&m_pos, &PosProvider::shiftChanged, this, &AppDrawerState::entriesChanged);
}

bool AppDrawerState::showsPointOfSale() const
{
    return m_home.isRetail();
}

bool AppDrawerState::showsShiftEntry() const
{
    return m_pos.canSettle();
}

bool AppDrawerState::isShiftOpen() const
{
    return m_pos.isOpen();
}

QString AppDrawerState::shiftEntryText() const
{
    return m_pos.isOpen() ? QStringLiteral("Close Day / Shift") : QStringLiteral("Open Day / Shift");
}

bool AppDrawerState::showsInvoices() const
{
    return ScreenAccess::mayViewInvoices(m_pos);
}

bool AppDrawerState::showsDailyConsolidated() const
{
    return m_auth.hasPermission(QStringLiteral("view_daily_sales_reports"));
}

QStringList AppDrawerState::recordListsShown() const
{
    QStringList words;
    // Each word is both the argument of the access check and the value handed to the view, in this
    // fixed order.
    for (const char *word : {"clients", "suppliers", "products", "quotes"}) {
        if (ScreenAccess::mayViewRecords(m_auth, QLatin1String(word))) {
            words << QLatin1String(word);
        }
    }
    return words;
}

bool AppDrawerState::showsSettings() const
{
    return ScreenAccess::mayEditSettings(m_auth);
}

void AppDrawerState::chooseShiftEntry()
{
    if (m_pos.isOpen()) {
        Q_EMIT closeShiftDialogRequested();
    } else {
        m_navigator.replace(m_home.route());
    }
}

void AppDrawerState::logout()
{
    logoutTask();
}

QCoro::Task<> AppDrawerState::logoutTask()
{
    // Lives in the coroutine's frame, so it can still be tested after this object is gone.
    const QPointer<AppDrawerState> alive(this);
    auto *dialog = new ConfirmationDialogState(QStringLiteral("Confirm Logout"),
                                               QStringLiteral("Are you sure you want to logout?"),
                                               QStringLiteral("Logout"), this);
    Q_EMIT dialogRequested(dialog);
    const bool confirmed = co_await dialog->confirmed();
    // The dialog is a child of this object and dies with it, so this check must come before any
    // further use of either.
    if (!alive) {
        co_return;
    }
    // Deferred, because this code may be running inside the dialog's own answered signal.
    dialog->deleteLater();
    if (!confirmed) {
        co_return;
    }
    co_await m_auth.logout();
    // The sign-out is done by now; if the drawer went away meanwhile, only the change of route is
    // skipped.
    if (alive) {
        m_navigator.replace(QStringLiteral("/login"));
    }
}

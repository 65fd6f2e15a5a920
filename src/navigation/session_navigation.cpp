// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/session_navigation.h"

#include "navigation/navigator.h"
#include "providers/auth_provider.h"

namespace {

// Routes that show the sign-in by themselves while nobody is signed in.
bool showsSignInAlone(const Navigator &navigator)
{
    const QString route = navigator.currentRoute();
    // The depth counts too: with other screens still below, even one of these routes on top is not
    // enough, and the stack has to be cleared.
    return navigator.depth() == 1
           && (route == QLatin1String("/") || route == QLatin1String("/dashboard") || route == QLatin1String("/login"));
}

} // namespace

SessionNavigation::SessionNavigation(AuthProvider &auth, Navigator &navigator, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_navigator(navigator)
{
    connect(&m_auth, &AuthProvider::changed, this, &SessionNavigation::onSessionChanged);
}

void SessionNavigation::onSessionChanged()
{
    // A change that leaves the user signed in moves nothing, and a lone sign-in route is spared
    // the reset's signals.
    if (!m_auth.isLoggedIn() && !showsSignInAlone(m_navigator)) {
        m_navigator.resetTo(QStringLiteral("/"));
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class AuthProvider;
class Navigator;

// Whatever route a screen was reached by, a session that ends (signed out, or refused by the
// server) leaves only the home route, which then shows the sign-in. A home route alone follows
// the session by itself and is left as it is.
class SessionNavigation : public QObject
{
    Q_OBJECT
public:
    SessionNavigation(AuthProvider &auth, Navigator &navigator, QObject *parent = nullptr);

private:
    void onSessionChanged();

    AuthProvider &m_auth;
    Navigator &m_navigator;
};

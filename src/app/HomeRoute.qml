// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tallyvane

// "/" and "/dashboard": the terminal's home screen (the floor, or a shop's counter) for a
// signed-in user, else the login screen, each as the route table gives it. Follows the session
// by itself, so signing in or out needs no navigation call.
Loader {
    id: home

    objectName: "homeRoute"

    readonly property string shownRoute: AuthProvider.isLoggedIn ? TerminalHome.route : "/login"

    // A screen already shown stays: making it anew would load its data again.
    function show() {
        const screen = Navigator.screenFor(shownRoute)
        if (String(home.source) !== String(screen.source))
            home.setSource(screen.source, screen.properties)
    }

    onShownRouteChanged: show()
    Component.onCompleted: show()
}

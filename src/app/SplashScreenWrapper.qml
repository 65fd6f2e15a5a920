// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tallyvane

// The splash for a fixed time, then the application, once per run.
Item {
    id: wrapper

    property int splashDurationMs: 2500
    property bool _showSplash: true

    Timer {
        interval: wrapper.splashDurationMs
        running: true
        onTriggered: wrapper._showSplash = false
    }

    Loader {
        anchors.fill: parent
        sourceComponent: wrapper._showSplash ? splash : application
    }

    Component {
        id: splash
        SplashScreen {}
    }

    Component {
        id: application
        TallyvanePosApp {}
    }
}

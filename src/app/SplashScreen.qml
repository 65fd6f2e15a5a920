// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

// The logo fading and growing in over a second, above a progress ring.
Rectangle {
    objectName: "splashScreen"
    color: Theme.surface

    Column {
        anchors.centerIn: parent
        spacing: Theme.spacingHuge

        Image {
            id: logo

            property real progress: 0

            anchors.horizontalCenter: parent.horizontalCenter
            width: 180
            height: 180
            source: "qrc:/Tallyvane/assets/logo.png"
            sourceSize: Qt.size(360, 360)
            smooth: true
            opacity: progress
            scale: 0.8 + 0.2 * progress

            NumberAnimation on progress {
                from: 0
                to: 1
                duration: 1000
            }
        }

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: true
            Material.accent: Theme.primary
        }
    }
}

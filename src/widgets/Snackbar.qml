// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Tallyvane

// The transient notice at the bottom of the window, in the colour Notices gives; a new notice
// replaces the one shown.
Rectangle {
    id: bar

    function show(text, durationMs, colour) {
        message.text = text
        bar.color = colour
        hideTimer.interval = durationMs
        hideTimer.restart()
        bar.visible = true
    }

    objectName: "snackbar"
    visible: false
    z: 1000
    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    height: message.implicitHeight + 28

    Label {
        textFormat: Text.PlainText
        id: message

        objectName: "snackbarText"
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: Theme.spacingLarge
        color: Theme.textOnPrimary
        font.pixelSize: Theme.fontBody
        wrapMode: Text.Wrap
    }

    Timer {
        id: hideTimer
        onTriggered: bar.visible = false
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The transient notice at the bottom of the window; a new notice replaces the one shown.
Rectangle {
    id: bar

    function show(text, durationMs, colour) {
        message.text = text
        bar.color = colour && colour.a > 0 ? colour : "#323232"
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
    color: "#323232"

    Label {
        id: message

        objectName: "snackbarText"
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        color: "white"
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }

    Timer {
        id: hideTimer
        onTriggered: bar.visible = false
    }
}

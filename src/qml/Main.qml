import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

ApplicationWindow {
    id: window

    // The shared state every screen below reads.
    readonly property AuthProvider auth: AuthProvider
    readonly property PosProvider pos: PosProvider

    width: 1280
    height: 800
    visible: true
    title: "Tallyvane POS"

    Material.theme: Material.Light
    Material.primary: Material.DeepPurple
    Material.accent: Material.DeepPurple

    header: ToolBar {
        Label {
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            text: "Tallyvane POS"
            font.pixelSize: 20
            font.bold: true
            color: "white"
        }
    }

    Label {
        objectName: "signInStatus"
        anchors.centerIn: parent
        text: window.auth.isLoggedIn ? "Signed in as " + window.auth.userName : "Not signed in"
        font.pixelSize: 18
    }
}

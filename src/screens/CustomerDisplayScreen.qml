import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

// What the customer sees on the second monitor.
Rectangle {
    id: screen

    required property CustomerDisplayScreenState screenState

    color: "white"
    Material.theme: Material.Light
    Material.accent: Material.DeepPurple

    Label {
        objectName: "businessName"
        anchors.centerIn: parent
        width: parent.width - 64
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: screen.screenState.businessName
        font.pixelSize: 64
        font.bold: true
        color: Material.color(Material.DeepPurple)
    }
}

import QtQuick
import QtQuick.Controls
import Tallyvane

// Says that what the screen shows is the till's own copy, and since when the server has not
// answered; hidden while the text is empty.
Label {
    id: banner

    objectName: "localCopyBanner"
    visible: text !== ""
    wrapMode: Text.Wrap
    padding: 10
    leftPadding: 40
    font.pixelSize: 14
    color: "#8A4B00"
    background: Rectangle {
        color: "#FFF3E0"
        border.color: "#FFB74D"
        radius: 6
        Label {
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            font.family: Icons.family
            font.pixelSize: 20
            text: Icons.cloudOff
            color: "#E65100"
        }
    }
}

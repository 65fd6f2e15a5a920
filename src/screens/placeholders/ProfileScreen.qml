import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

// Who is signed in; the two account actions are announced only.
ScreenPage {
    objectName: "profileScreen"
    title: "Profile"

    Column {
        anchors.top: parent.top
        anchors.topMargin: 32
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 32, 520)
        spacing: 12

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 120
            radius: 60
            color: Material.color(Material.Blue)
            Label {
                anchors.centerIn: parent
                font.family: Icons.family
                font.pixelSize: 72
                text: Icons.person
                color: "white"
            }
        }
        Label {
            objectName: "profileName"
            anchors.horizontalCenter: parent.horizontalCenter
            text: AuthProvider.userName !== "" ? AuthProvider.userName : "User"
            font.pixelSize: 24
            font.bold: true
        }
        Label {
            objectName: "profileEmail"
            anchors.horizontalCenter: parent.horizontalCenter
            text: AuthProvider.userEmail
            font.pixelSize: 16
            color: "grey"
        }
        Item {
            width: 1
            height: 12
        }
        Repeater {
            model: [
                { title: "Edit Profile", icon: Icons.edit },
                { title: "Change Password", icon: Icons.lock }
            ]
            delegate: ItemDelegate {
                required property var modelData

                width: parent.width
                text: modelData.title
                leftPadding: 56
                onClicked: Notices.show(modelData.title + " - Coming Soon", 4000)

                Label {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: Icons.family
                    font.pixelSize: 24
                    text: modelData.icon
                    color: "#616161"
                }
                Label {
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: Icons.family
                    font.pixelSize: 24
                    text: Icons.chevronRight
                    color: "#9e9e9e"
                }
            }
        }
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Tallyvane

// Who is signed in; the two account actions are announced only.
ScreenPage {
    objectName: "profileScreen"
    title: "Profile"

    Column {
        anchors.top: parent.top
        anchors.topMargin: Theme.spacingHuge
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 32, 520)
        spacing: Theme.spacing

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 120
            radius: 60
            color: Theme.info
            Label {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                font.family: Icons.family
                font.pixelSize: Theme.iconAvatar
                text: Icons.person
                color: Theme.textOnPrimary
            }
        }
        Label {
            textFormat: Text.PlainText
            objectName: "profileName"
            anchors.horizontalCenter: parent.horizontalCenter
            text: AuthProvider.userName !== "" ? AuthProvider.userName : "User"
            font.pixelSize: Theme.fontHeadline
            font.bold: true
        }
        Label {
            textFormat: Text.PlainText
            objectName: "profileEmail"
            anchors.horizontalCenter: parent.horizontalCenter
            text: AuthProvider.userEmail
            font.pixelSize: Theme.fontSubtitle
            color: Theme.textHint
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
                    textFormat: Text.PlainText
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.spacingLarge
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: Icons.family
                    font.pixelSize: Theme.fontHeadline
                    text: modelData.icon
                    color: Theme.textSecondary
                }
                Label {
                    textFormat: Text.PlainText
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.spacingLarge
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: Icons.family
                    font.pixelSize: Theme.fontHeadline
                    text: Icons.chevronRight
                    color: Theme.textDisabled
                }
            }
        }
    }
}

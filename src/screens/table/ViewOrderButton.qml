// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

// The wide floating button of a narrow window: the cart with its line count, and the total.
Button {
    id: button

    required property RestaurantTableScreenState tableState

    objectName: "viewOrderButton"
    text: "VIEW ORDER - " + tableState.orderTotalText
    implicitHeight: Theme.primaryButtonSize
    highlighted: true
    Material.accent: Theme.primary
    Material.elevation: 6
    font.capitalization: Font.MixedCase
    font.bold: true

    background: Rectangle {
        radius: 28
        color: button.down ? Qt.darker(Theme.primary, 1.2) : Theme.primary
    }

    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 14

            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 30
                height: 26
                Label {
                    textFormat: Text.PlainText
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    font.family: Icons.family
                    font.pixelSize: Theme.fontHeadline
                    text: Icons.shoppingCart
                    color: Theme.textOnPrimary
                }
                Rectangle {
                    objectName: "lineCountBadge"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.rightMargin: -4
                    anchors.topMargin: -6
                    width: Math.max(18, countText.implicitWidth + 8)
                    height: 18
                    radius: 9
                    color: Theme.danger
                    Label {
                        textFormat: Text.PlainText
                        id: countText
                        objectName: "lineCountText"
                        anchors.centerIn: parent
                        text: button.tableState.lineCount
                        color: Theme.textOnPrimary
                        font.pixelSize: Theme.fontOverline
                        font.bold: true
                    }
                }
            }
            Label {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: button.font
                color: Theme.textOnPrimary
            }
        }
    }
}

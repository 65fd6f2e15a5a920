import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// One table on the floor: name and status badge, the bound card, seats and the open bill.
ItemDelegate {
    id: tileItem

    required property var table

    objectName: "tableTile"
    padding: 12
    Accessible.name: table.name

    background: Rectangle {
        radius: 12
        color: tileItem.down ? "#F3E5F5" : "white"
        border.color: "#E0E0E0"
        // A thin band of the status colour along the top edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 1
            height: 4
            radius: 2
            color: tileItem.table.statusColour
        }
    }

    contentItem: ColumnLayout {
        spacing: 2

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Label {
                font.family: Icons.family
                font.pixelSize: 18
                text: Icons.tableRestaurant
                color: "#616161"
            }
            Label {
                objectName: "tableName"
                Layout.fillWidth: true
                text: tileItem.table.name
                font.pixelSize: 15
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Rectangle {
                objectName: "statusBadge"
                implicitWidth: statusLabel.implicitWidth + 12
                implicitHeight: statusLabel.implicitHeight + 4
                radius: 4
                color: Qt.rgba(tileItem.table.statusColour.r, tileItem.table.statusColour.g, tileItem.table.statusColour.b, 0.15)
                Label {
                    id: statusLabel
                    objectName: "statusText"
                    anchors.centerIn: parent
                    text: tileItem.table.statusText
                    color: tileItem.table.statusColour
                    font.pixelSize: 10
                    font.bold: true
                }
            }
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            visible: tileItem.table.hasCard
            spacing: 4
            Label {
                font.family: Icons.family
                font.pixelSize: 14
                text: Icons.creditCard
                color: Material.color(Material.DeepPurple)
            }
            Label {
                objectName: "cardNumber"
                text: tileItem.table.cardNumber
                color: Material.color(Material.DeepPurple)
                font.pixelSize: 12
                font.bold: true
            }
        }
        Label {
            text: tileItem.table.capacityText
            color: "#757575"
            font.pixelSize: 11
        }
        Label {
            objectName: "tableTotal"
            text: tileItem.table.totalText
            font.pixelSize: 15
            font.bold: true
        }
    }
}

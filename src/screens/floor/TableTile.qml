import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// One cell of the floor's grid, filled from the tile model's roles: the tile with the table's
// name and status badge, the bound card, seats and the open bill. The tile stands 5 in from
// the cell's edges, so that neighbouring tiles are 10 apart.
Item {
    id: cell

    required property real tableId
    required property string name
    required property string statusText
    required property color statusColour
    required property bool hasCard
    required property string cardNumber
    required property string capacityText
    required property string totalText
    // Set when the floor is the till's own copy.
    required property string billNote

    signal clicked()

    ItemDelegate {
        id: tileItem

        objectName: "tableTile"
        anchors.fill: parent
        anchors.margins: 5
        padding: 12
        topPadding: 10
        bottomPadding: 8
        Accessible.name: cell.name
        onClicked: cell.clicked()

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
                color: cell.statusColour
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
                    text: cell.name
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
                    color: Qt.rgba(cell.statusColour.r, cell.statusColour.g, cell.statusColour.b, 0.15)
                    Label {
                        id: statusLabel
                        objectName: "statusText"
                        anchors.centerIn: parent
                        text: cell.statusText
                        color: cell.statusColour
                        font.pixelSize: 10
                        font.bold: true
                    }
                }
            }

            Item { Layout.fillHeight: true }

            RowLayout {
                visible: cell.hasCard
                spacing: 4
                Label {
                    font.family: Icons.family
                    font.pixelSize: 14
                    text: Icons.creditCard
                    color: Material.color(Material.DeepPurple)
                }
                Label {
                    objectName: "cardNumber"
                    text: cell.cardNumber
                    color: Material.color(Material.DeepPurple)
                    font.pixelSize: 12
                    font.bold: true
                }
            }
            Label {
                text: cell.capacityText
                color: "#757575"
                font.pixelSize: 11
            }
            Label {
                objectName: "tableTotal"
                text: cell.totalText
                font.pixelSize: 15
                font.bold: true
            }
            Label {
                objectName: "billNote"
                visible: cell.billNote !== ""
                Layout.fillWidth: true
                text: cell.billNote
                color: "#E65100"
                font.pixelSize: 11
                font.bold: true
                elide: Text.ElideRight
            }
        }
    }
}

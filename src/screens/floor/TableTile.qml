// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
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
        padding: Theme.spacing
        topPadding: Theme.spacingMedium
        bottomPadding: Theme.spacingSmall
        Accessible.name: cell.name
        onClicked: cell.clicked()

        background: Rectangle {
            radius: 12
            color: tileItem.down ? Theme.primarySurface : Theme.surface
            border.color: Theme.outline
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
            spacing: Theme.spacingHair

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingCompact
                Label {
                    textFormat: Text.PlainText
                    font.family: Icons.family
                    font.pixelSize: Theme.fontTitleSmall
                    text: Icons.tableRestaurant
                    color: Theme.textSecondary
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "tableName"
                    Layout.fillWidth: true
                    text: cell.name
                    font.pixelSize: Theme.fontBodyLarge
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
                        textFormat: Text.PlainText
                        id: statusLabel
                        objectName: "statusText"
                        anchors.centerIn: parent
                        text: cell.statusText
                        color: cell.statusColour
                        font.pixelSize: Theme.fontTiny
                        font.bold: true
                    }
                }
            }

            Item { Layout.fillHeight: true }

            RowLayout {
                visible: cell.hasCard
                spacing: Theme.spacingTiny
                Label {
                    textFormat: Text.PlainText
                    font.family: Icons.family
                    font.pixelSize: Theme.fontBody
                    text: Icons.creditCard
                    color: Theme.primary
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "cardNumber"
                    text: cell.cardNumber
                    color: Theme.primary
                    font.pixelSize: Theme.fontCaption
                    font.bold: true
                }
            }
            Label {
                textFormat: Text.PlainText
                text: cell.capacityText
                color: Theme.textHint
                font.pixelSize: Theme.fontOverline
            }
            Label {
                textFormat: Text.PlainText
                objectName: "tableTotal"
                text: cell.totalText
                font.pixelSize: Theme.fontBodyLarge
                font.bold: true
            }
            Label {
                textFormat: Text.PlainText
                objectName: "billNote"
                visible: cell.billNote !== ""
                Layout.fillWidth: true
                text: cell.billNote
                color: Theme.warningDeep
                font.pixelSize: Theme.fontOverline
                font.bold: true
                elide: Text.ElideRight
            }
        }
    }
}

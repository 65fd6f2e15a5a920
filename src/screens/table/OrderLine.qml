// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// One line of the order, filled from the cart model's roles: name and line total, price and
// quantity, the kitchen note, and the edits of a line not yet sent (a sent line only carries
// its tick). The edits are finger-sized and spaced, the removal last, away from the rest.
Item {
    id: line

    required property RestaurantTableScreenState tableState
    required property int index
    required property real lineKey
    required property string name
    required property string detail
    required property string noteText
    required property bool hasNote
    required property bool sent
    required property bool queued
    required property bool editable
    required property string lineTotalText

    implicitHeight: row.implicitHeight + 16

    // A thin divider above every line but the first.
    Rectangle {
        visible: line.index > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: Theme.divider
    }

    // The texts and the mark on top, the edits in a row of their own under them.
    GridLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        columnSpacing: Theme.spacingTiny
        rowSpacing: Theme.spacingCompact

        ColumnLayout {
            Layout.row: 0
            Layout.column: 0
            Layout.fillWidth: true
            spacing: Theme.spacingHair

            RowLayout {
                Layout.fillWidth: true
                Label {
                    textFormat: Text.PlainText
                    objectName: "lineName"
                    Layout.fillWidth: true
                    text: line.name
                    font.pixelSize: Theme.fontBody
                    font.bold: true
                    wrapMode: Text.Wrap
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "lineTotal"
                    Layout.alignment: Qt.AlignTop
                    text: line.lineTotalText
                    font.pixelSize: Theme.fontBody
                    font.bold: true
                }
            }
            Label {
                textFormat: Text.PlainText
                objectName: "lineDetail"
                Layout.fillWidth: true
                text: line.detail
                font.pixelSize: Theme.fontCaption
                color: Theme.textHint
                elide: Text.ElideRight
            }
            Label {
                textFormat: Text.PlainText
                objectName: "lineNote"
                Layout.fillWidth: true
                visible: line.noteText !== ""
                text: line.noteText
                font.pixelSize: Theme.fontCaption
                font.italic: true
                color: Theme.warningDeep
                wrapMode: Text.Wrap
            }
        }

        Label {
            textFormat: Text.PlainText
            objectName: "queuedMark"
            Layout.row: 0
            Layout.column: 1
            visible: line.queued
            font.family: Icons.family
            font.pixelSize: Theme.fontTitleLarge
            text: Icons.sync
            color: Theme.warning
            Accessible.role: Accessible.StaticText
            Accessible.name: "Queued"
        }

        Label {
            textFormat: Text.PlainText
            objectName: "sentMark"
            Layout.row: 0
            Layout.column: 1
            visible: line.sent && !line.queued
            font.family: Icons.family
            font.pixelSize: Theme.fontTitleLarge
            text: Icons.checkCircle
            color: Theme.success
            Accessible.role: Accessible.StaticText
            Accessible.name: "Sent"
        }

        Row {
            Layout.row: 1
            Layout.column: 0
            Layout.columnSpan: 2
            Layout.alignment: Qt.AlignRight
            visible: line.editable
            enabled: !line.tableState.isSending
            spacing: Theme.spacingSmall

            component LineButton: IconButton {
                glyphSize: Theme.fontTitleLarge
                implicitWidth: Theme.touchTarget
                implicitHeight: Theme.touchTarget
                padding: 0
            }

            LineButton {
                objectName: "decreaseButton"
                glyph: Icons.remove
                tip: "Decrease quantity"
                onClicked: line.tableState.changeQuantity(line.lineKey, -1)
            }
            LineButton {
                objectName: "increaseButton"
                glyph: Icons.add
                tip: "Increase quantity"
                onClicked: line.tableState.changeQuantity(line.lineKey, 1)
            }
            LineButton {
                objectName: "noteButton"
                glyph: line.hasNote ? Icons.chatBubble : Icons.chatBubbleOutline
                tip: "Add/Edit note"
                Material.foreground: line.hasNote ? Theme.warningStrong : Theme.textSecondary
                onClicked: line.tableState.editNote(line.lineKey)
            }
            LineButton {
                objectName: "removeLineButton"
                glyph: Icons.deleteItem
                tip: "Remove item"
                Material.foreground: Theme.danger
                onClicked: line.tableState.removeLine(line.lineKey)
            }
        }
    }
}

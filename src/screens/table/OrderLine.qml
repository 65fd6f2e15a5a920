import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// One line of the order, filled from the cart model's roles: name, price and quantity, the
// kitchen note, and the edits of a line not yet sent (a sent line only carries its tick).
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

    implicitHeight: row.implicitHeight + 16

    // A thin divider above every line but the first.
    Rectangle {
        visible: line.index > 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: "#EEEEEE"
    }

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                objectName: "lineName"
                Layout.fillWidth: true
                text: line.name
                font.pixelSize: 14
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label {
                objectName: "lineDetail"
                Layout.fillWidth: true
                text: line.detail
                font.pixelSize: 12
                color: "#757575"
                elide: Text.ElideRight
            }
            Label {
                objectName: "lineNote"
                Layout.fillWidth: true
                visible: line.noteText !== ""
                text: line.noteText
                font.pixelSize: 12
                font.italic: true
                color: "#E65100"
                wrapMode: Text.Wrap
            }
        }

        Label {
            objectName: "queuedMark"
            visible: line.queued
            font.family: Icons.family
            font.pixelSize: 22
            text: Icons.sync
            color: Material.color(Material.Orange)
            Accessible.role: Accessible.StaticText
            Accessible.name: "Queued"
        }

        Label {
            objectName: "sentMark"
            visible: line.sent && !line.queued
            font.family: Icons.family
            font.pixelSize: 22
            text: Icons.checkCircle
            color: Material.color(Material.Green)
            Accessible.role: Accessible.StaticText
            Accessible.name: "Sent"
        }

        Row {
            visible: line.editable
            enabled: !line.tableState._isSending

            component LineButton: IconButton {
                glyphSize: 20
                implicitWidth: 36
                implicitHeight: 36
                padding: 0
            }

            LineButton {
                objectName: "removeLineButton"
                glyph: Icons.deleteItem
                tip: "Remove item"
                Material.foreground: Material.color(Material.Red)
                onClicked: line.tableState.removeLine(line.lineKey)
            }
            LineButton {
                objectName: "noteButton"
                glyph: line.hasNote ? Icons.chatBubble : Icons.chatBubbleOutline
                tip: "Add/Edit note"
                Material.foreground: line.hasNote ? Material.color(Material.Orange, Material.Shade800) : "#616161"
                onClicked: line.tableState.editNote(line.lineKey)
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
        }
    }
}

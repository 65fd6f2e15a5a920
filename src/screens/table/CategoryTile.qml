// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// One category of the category bar, filled from the category model's roles, in the
// category's own colour: filled while open, tinted otherwise.
ItemDelegate {
    id: tile

    required property real categoryId
    required property string name
    required property color colour
    property bool open: false

    objectName: "categoryTile"
    implicitHeight: Math.max(Theme.primaryButtonSize, categoryName.implicitHeight + 24)
    implicitWidth: Math.min(220, categoryName.implicitWidth + 32)
    padding: Theme.spacing
    Accessible.name: name
    Accessible.checkable: true
    Accessible.checked: open

    background: Rectangle {
        radius: 10
        color: tile.open ? tile.colour : Qt.rgba(tile.colour.r, tile.colour.g, tile.colour.b, tile.down ? 0.3 : 0.14)
        border.width: tile.open ? 0 : 1
        border.color: Qt.rgba(tile.colour.r, tile.colour.g, tile.colour.b, 0.4)
        // The category's colour along the leading edge.
        Rectangle {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 6
            radius: 3
            color: tile.colour
        }
    }

    contentItem: Label {
        textFormat: Text.PlainText
        id: categoryName
        objectName: "categoryName"
        text: tile.name
        font.pixelSize: Theme.fontBodyLarge
        font.bold: true
        color: tile.open ? Theme.textOnPrimary : Qt.darker(tile.colour, 1.4)
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// One cell of the product grid, filled from the product model's roles: the whole name above
// (wrapped, and smaller rather than cut when long), the price below, a band of the category's
// colour on top. The tile stands `inset` in from the cell's edges.
Item {
    id: cell

    required property real productId
    required property string name
    required property string priceText
    property real inset: 4
    property color accent: Theme.primary

    signal clicked()

    ItemDelegate {
        id: tile

        objectName: "productTile"
        anchors.fill: parent
        anchors.margins: cell.inset
        padding: Theme.spacingMedium
        topPadding: 14
        Accessible.name: cell.name + " " + cell.priceText
        onClicked: cell.clicked()

        background: Rectangle {
            radius: 10
            color: !tile.enabled ? Theme.surfaceMuted : (tile.down ? Qt.rgba(cell.accent.r, cell.accent.g, cell.accent.b, 0.15) : Theme.surface)
            border.color: Theme.outline
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 1
                height: 5
                radius: 2
                color: cell.accent
            }
        }

        contentItem: ColumnLayout {
            spacing: Theme.spacingHair
            opacity: tile.enabled ? 1 : 0.5

            Label {
                textFormat: Text.PlainText
                objectName: "productName"
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: cell.name
                font.pixelSize: Theme.fontBody
                font.bold: true
                wrapMode: Text.Wrap
                fontSizeMode: Text.Fit
                minimumPixelSize: 9
                verticalAlignment: Text.AlignTop
            }
            Label {
                textFormat: Text.PlainText
                objectName: "productPrice"
                Layout.fillWidth: true
                text: cell.priceText
                font.pixelSize: Theme.fontBody
                font.bold: true
                color: Qt.darker(cell.accent, 1.2)
            }
        }
    }
}

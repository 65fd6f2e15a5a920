// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Tallyvane

// The open category's products: the search, and the product grid, as many columns as fit;
// a tap orders one.
ColumnLayout {
    id: browser

    required property RestaurantTableScreenState tableState

    spacing: Theme.spacingSmall

    TextField {
        id: searchField

        objectName: "productSearchField"
        Layout.fillWidth: true
        implicitHeight: Theme.touchTarget
        leftPadding: 44
        rightPadding: clearButton.visible ? 52 : Theme.spacing
        topPadding: Theme.spacingMedium
        bottomPadding: Theme.spacingMedium
        placeholderText: "Search items or category"
        background: Rectangle {
            radius: 24
            color: Theme.surface
            border.width: searchField.activeFocus ? 2 : 1
            border.color: searchField.activeFocus ? Theme.primary : Theme.outline
        }
        text: browser.tableState.searchQuery
        Accessible.name: placeholderText
        onTextEdited: browser.tableState.searchQuery = text

        Label {
            textFormat: Text.PlainText
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            font.family: Icons.family
            font.pixelSize: Theme.fontTitleLarge
            text: Icons.search
            color: Theme.textHint
        }
        IconButton {
            id: clearButton
            objectName: "clearProductSearchButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: Theme.touchTarget
            implicitHeight: Theme.touchTarget
            visible: browser.tableState.searchQuery !== ""
            glyph: Icons.clear
            glyphSize: Theme.fontTitle
            tip: "Clear search"
            onClicked: browser.tableState.searchQuery = ""
        }
    }

    GridView {
        id: grid

        readonly property int columns: browser.tableState.productColumns(width)
        // Between tiles.
        readonly property real gap: 8
        // Room for a name on three lines above its price.
        readonly property real tileHeight: 100

        objectName: "productGrid"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        cellWidth: width / columns
        cellHeight: tileHeight + gap
        model: browser.tableState.products
        ScrollBar.vertical: ScrollBar {}

        delegate: ProductTile {
            id: tile
            width: grid.cellWidth
            height: grid.cellHeight
            inset: grid.gap / 2
            accent: browser.tableState.selectedCategoryColour
            enabled: !browser.tableState.isSending
            onClicked: browser.tableState.addProduct(tile.productId)
        }
    }
}

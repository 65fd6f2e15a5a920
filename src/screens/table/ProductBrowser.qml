import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Tallyvane

// One category's products: the way back to the categories, the search, and the product grid;
// a tap orders one. Columns and tile shape follow the window's width.
ColumnLayout {
    id: browser

    required property RestaurantTableScreenState tableState

    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Button {
            objectName: "categoryBackButton"
            text: "Back"
            flat: true
            font.capitalization: Font.MixedCase
            leftPadding: 36
            onClicked: browser.tableState.clearCategory()
            Label {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                font.family: Icons.family
                font.pixelSize: 20
                text: Icons.arrowBack
                color: parent.Material.foreground
            }
        }
        Label {
            objectName: "selectedCategoryName"
            Layout.fillWidth: true
            text: browser.tableState.selectedCategoryName
            font.pixelSize: 18
            font.bold: true
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    TextField {
        id: searchField

        objectName: "productSearchField"
        Layout.fillWidth: true
        leftPadding: 44
        rightPadding: clearButton.visible ? 44 : 12
        topPadding: 10
        bottomPadding: 10
        placeholderText: "Search items or category"
        background: Rectangle {
            radius: 22
            color: "white"
            border.width: searchField.activeFocus ? 2 : 1
            border.color: searchField.activeFocus ? Material.color(Material.DeepPurple) : "#E0E0E0"
        }
        text: browser.tableState._searchQuery
        Accessible.name: placeholderText
        onTextEdited: browser.tableState._searchQuery = text

        Label {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            font.family: Icons.family
            font.pixelSize: 22
            text: Icons.search
            color: "#757575"
        }
        IconButton {
            id: clearButton
            objectName: "clearProductSearchButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: browser.tableState._searchQuery !== ""
            glyph: Icons.clear
            glyphSize: 20
            tip: "Clear search"
            onClicked: browser.tableState._searchQuery = ""
        }
    }

    GridView {
        id: grid

        readonly property int columns: browser.tableState.productColumns(Window.width)
        readonly property real tileRatio: browser.tableState.productTileRatio(Window.width)
        // Between tiles.
        readonly property real gap: 6

        objectName: "productGrid"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        cellWidth: width / columns
        cellHeight: (cellWidth - gap) / tileRatio + gap
        model: browser.tableState.products
        ScrollBar.vertical: ScrollBar {}

        delegate: ProductTile {
            id: tile
            width: grid.cellWidth
            height: grid.cellHeight
            inset: grid.gap / 2
            enabled: !browser.tableState._isSending
            onClicked: browser.tableState.addProduct(tile.productId)
        }
    }
}

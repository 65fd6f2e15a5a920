import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tallyvane

// The menu's categories; a tap opens one. Columns and tile shape follow the window's width.
GridView {
    id: grid

    required property RestaurantTableScreenState tableState
    readonly property int columns: tableState.categoryColumns(Window.width)
    readonly property real tileRatio: tableState.categoryTileRatio(Window.width)
    // Between tiles.
    readonly property real gap: 8

    objectName: "categoryGrid"
    clip: true
    cellWidth: width / columns
    cellHeight: (cellWidth - gap) / tileRatio + gap
    model: tableState.categories
    ScrollBar.vertical: ScrollBar {}

    delegate: CategoryTile {
        id: tile
        width: grid.cellWidth
        height: grid.cellHeight
        inset: grid.gap / 2
        onClicked: grid.tableState.selectCategory(tile.categoryId)
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Tallyvane

// The menu's categories beside its products: a column on a wide window, a row across the top
// on a narrow one. A tap opens that category's products; the open one stands out.
ListView {
    id: bar

    required property RestaurantTableScreenState tableState

    objectName: "categoryBar"
    clip: true
    spacing: Theme.spacingSmall
    boundsBehavior: Flickable.StopAtBounds
    model: tableState.categories
    ScrollBar.vertical: ScrollBar { visible: bar.orientation === ListView.Vertical }
    ScrollBar.horizontal: ScrollBar { visible: bar.orientation === ListView.Horizontal }

    delegate: CategoryTile {
        id: tile
        width: bar.orientation === ListView.Vertical ? bar.width : implicitWidth
        height: bar.orientation === ListView.Vertical ? implicitHeight : bar.height
        open: categoryId === bar.tableState.selectedCategoryId
        onClicked: bar.tableState.selectCategory(tile.categoryId)
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// One cell of the category grid, filled from the category model's roles. The tile stands
// `inset` in from the cell's edges, so that neighbouring tiles are twice that apart.
Item {
    id: cell

    required property real categoryId
    required property string name
    property real inset: 4

    signal clicked()

    ItemDelegate {
        id: tile

        objectName: "categoryTile"
        anchors.fill: parent
        anchors.margins: cell.inset
        padding: 8
        Accessible.name: cell.name
        onClicked: cell.clicked()

        background: Rectangle {
            radius: 12
            color: tile.down ? "#D1C4E9" : "#EDE7F6"
            border.color: "#D1C4E9"
        }

        contentItem: RowLayout {
            spacing: 8
            Label {
                font.family: Icons.family
                font.pixelSize: 22
                text: Icons.restaurantMenu
                color: Material.color(Material.DeepPurple)
            }
            Label {
                objectName: "categoryName"
                Layout.fillWidth: true
                text: cell.name
                font.pixelSize: 15
                font.bold: true
                color: "#311B92"
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// One cell of the product grid, filled from the product model's roles: the name above, the
// price below. The tile stands `inset` in from the cell's edges.
Item {
    id: cell

    required property real productId
    required property string name
    required property string priceText
    property real inset: 3

    signal clicked()

    ItemDelegate {
        id: tile

        objectName: "productTile"
        anchors.fill: parent
        anchors.margins: cell.inset
        padding: 8
        Accessible.name: cell.name + " " + cell.priceText
        onClicked: cell.clicked()

        background: Rectangle {
            radius: 10
            color: !tile.enabled ? "#F5F5F5" : (tile.down ? "#EDE7F6" : "white")
            border.color: "#E0E0E0"
        }

        contentItem: ColumnLayout {
            spacing: 2
            opacity: tile.enabled ? 1 : 0.5

            Label {
                objectName: "productName"
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: cell.name
                font.pixelSize: 13
                font.bold: true
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                verticalAlignment: Text.AlignTop
            }
            Label {
                objectName: "productPrice"
                Layout.fillWidth: true
                text: cell.priceText
                font.pixelSize: 13
                font.bold: true
                color: Material.color(Material.DeepPurple)
                elide: Text.ElideRight
            }
        }
    }
}

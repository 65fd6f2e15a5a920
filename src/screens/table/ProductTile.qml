import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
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
    property color accent: Material.color(Material.DeepPurple)

    signal clicked()

    ItemDelegate {
        id: tile

        objectName: "productTile"
        anchors.fill: parent
        anchors.margins: cell.inset
        padding: 10
        topPadding: 14
        Accessible.name: cell.name + " " + cell.priceText
        onClicked: cell.clicked()

        background: Rectangle {
            radius: 10
            color: !tile.enabled ? "#F5F5F5" : (tile.down ? Qt.rgba(cell.accent.r, cell.accent.g, cell.accent.b, 0.15) : "white")
            border.color: "#E0E0E0"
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
            spacing: 2
            opacity: tile.enabled ? 1 : 0.5

            Label {
                objectName: "productName"
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: cell.name
                font.pixelSize: 14
                font.bold: true
                wrapMode: Text.Wrap
                fontSizeMode: Text.Fit
                minimumPixelSize: 9
                verticalAlignment: Text.AlignTop
            }
            Label {
                objectName: "productPrice"
                Layout.fillWidth: true
                text: cell.priceText
                font.pixelSize: 14
                font.bold: true
                color: Qt.darker(cell.accent, 1.2)
            }
        }
    }
}

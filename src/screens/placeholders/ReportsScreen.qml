import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

// The reports menu: each card only announces its report.
ScreenPage {
    id: screen

    objectName: "reportsScreen"
    title: "Reports"

    GridView {
        id: grid

        anchors.fill: parent
        anchors.margins: 16
        cellWidth: width / 2
        cellHeight: 180
        interactive: contentHeight > height
        model: [
            { title: "Sales Report", icon: Icons.trendingUp, colour: Material.color(Material.Green) },
            { title: "Daily Summary", icon: Icons.calendarToday, colour: Material.color(Material.Blue) },
            { title: "Product Report", icon: Icons.inventory, colour: Material.color(Material.Orange) },
            { title: "Client Report", icon: Icons.people, colour: Material.color(Material.Purple) },
            { title: "Payment Report", icon: Icons.payment, colour: Material.color(Material.Teal) },
            { title: "Expense Report", icon: Icons.moneyOff, colour: Material.color(Material.Red) }
        ]

        delegate: Item {
            required property var modelData

            width: grid.cellWidth
            height: grid.cellHeight

            Pane {
                objectName: "reportCard"
                anchors.fill: parent
                anchors.margins: 8
                Material.elevation: 4
                Material.background: "white"

                Column {
                    anchors.centerIn: parent
                    spacing: 12
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        font.family: Icons.family
                        font.pixelSize: 48
                        text: modelData.icon
                        color: modelData.colour
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData.title
                        font.pixelSize: 14
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.title
                    onClicked: Notices.show(modelData.title + " - Coming soon!")
                }
            }
        }
    }
}

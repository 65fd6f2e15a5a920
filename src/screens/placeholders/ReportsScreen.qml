// SPDX-License-Identifier: GPL-3.0-or-later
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
        anchors.margins: Theme.spacingLarge
        cellWidth: width / 2
        cellHeight: 180
        interactive: contentHeight > height
        model: [
            { title: "Sales Report", icon: Icons.trendingUp, colour: Theme.success },
            { title: "Daily Summary", icon: Icons.calendarToday, colour: Theme.info },
            { title: "Product Report", icon: Icons.inventory, colour: Theme.warning },
            { title: "Client Report", icon: Icons.people, colour: Theme.accentSecondary },
            { title: "Payment Report", icon: Icons.payment, colour: Theme.accentTertiary },
            { title: "Expense Report", icon: Icons.moneyOff, colour: Theme.danger }
        ]

        delegate: Item {
            required property var modelData

            width: grid.cellWidth
            height: grid.cellHeight

            Pane {
                objectName: "reportCard"
                anchors.fill: parent
                anchors.margins: Theme.spacingSmall
                Material.elevation: 4
                Material.background: Theme.surface

                Column {
                    anchors.centerIn: parent
                    spacing: Theme.spacing
                    Label {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        font.family: Icons.family
                        font.pixelSize: Theme.iconLarge
                        text: modelData.icon
                        color: modelData.colour
                    }
                    Label {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData.title
                        font.pixelSize: Theme.fontBody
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

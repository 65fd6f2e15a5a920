import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Tallyvane

// The retail counter: the searchable product grid on the left, the current order with its
// total and CHECKOUT on the right. While no shift is open the open-shift overlay takes the
// whole screen.
ScreenPage {
    id: screen

    objectName: "posHomeScreen"
    title: "Tallyvane POS"
    header.visible: PosProvider.isOpen

    property bool _shiftAsked: false

    PosHomeScreenState {
        id: counter
        onCheckoutRequested: dialog => checkoutDialog.createObject(screen, { dialogState: dialog }).open()
        onSaleSucceeded: dialog => successDialog.createObject(screen, { dialogState: dialog }).open()
    }

    Component { id: checkoutDialog; CheckoutDialog {} }
    Component { id: successDialog; SaleSuccessDialog {} }

    // The shift state, once, after the first frame.
    Connections {
        target: screen.Window.window
        enabled: !screen._shiftAsked
        function onFrameSwapped() {
            screen._shiftAsked = true
            counter.checkShiftStatusInBackground()
        }
    }

    headerBottom: Item {
        width: parent ? parent.width : 0
        height: 60

        TextField {
            id: searchField

            objectName: "searchField"
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.bottomMargin: 8
            leftPadding: 44
            rightPadding: 44
            placeholderText: "Search products..."
            color: "black"
            placeholderTextColor: "#757575"
            Material.accent: Material.DeepPurple
            background: Rectangle {
                radius: 8
                color: "white"
                border.width: searchField.activeFocus ? 2 : 1
                border.color: searchField.activeFocus ? Material.color(Material.DeepPurple) : "#BDBDBD"
            }
            text: counter.searchText
            Accessible.name: "Search products..."
            onTextEdited: counter.searchText = text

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
                objectName: "clearSearchButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                glyph: Icons.clear
                tip: "Clear search"
                glyphSize: 20
                Material.foreground: "#757575"
                onClicked: counter.clearSearch()
            }
        }
    }

    actions: [
        IconButton {
            objectName: "refreshButton"
            glyph: Icons.refresh
            tip: "Refresh"
            onClicked: counter.refresh()
        },
        IconButton {
            objectName: "customerDisplayButton"
            glyph: Icons.monitor
            tip: "Toggle Customer Display"
            onClicked: counter.toggleCustomerDisplay()
        },
        IconButton {
            objectName: "closeShiftButton"
            glyph: Icons.lockClock
            tip: "Close Shift"
            // The close-day dialog is the shell's, as it is for the drawer.
            onClicked: ShellRequests.closeShiftDialogRequested()
        },
        IconButton {
            objectName: "logoutButton"
            glyph: Icons.logout
            tip: "Logout"
            onClicked: counter.logout()
        }
    ]

    background: Rectangle { color: "#FAFAFA" }

    RowLayout {
        objectName: "counterView"
        anchors.fill: parent
        visible: PosProvider.isOpen
        spacing: 0

        // The products.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "productsProgress"
                anchors.centerIn: parent
                visible: PosProvider.isLoading
                running: visible
            }
            Label {
                objectName: "noProductsText"
                anchors.centerIn: parent
                visible: !PosProvider.isLoading && grid.count === 0
                text: "No products found"
                font.pixelSize: 16
                color: "#616161"
            }
            GridView {
                id: grid

                objectName: "productGrid"
                anchors.fill: parent
                // 16 around the grid and 8 between tiles: each cell keeps 4 on every side.
                anchors.margins: 12
                visible: !PosProvider.isLoading && count > 0
                clip: true
                cellWidth: width / 5
                cellHeight: (cellWidth - 8) / 0.75 + 8
                model: PosProvider.products

                delegate: Item {
                    id: cell

                    required property int index
                    required property string name
                    required property string priceText

                    width: grid.cellWidth
                    height: grid.cellHeight

                    ItemDelegate {
                        id: tile

                        objectName: "productTile"
                        anchors.fill: parent
                        anchors.margins: 4
                        padding: 8
                        Accessible.name: cell.name + " " + cell.priceText
                        onClicked: counter.addProductAt(cell.index)

                        background: Rectangle {
                            radius: 8
                            color: tile.down ? "#E3F2FD" : "white"
                            border.color: "#E0E0E0"
                        }
                        contentItem: ColumnLayout {
                            spacing: 6
                            Item { Layout.fillHeight: true }
                            Label {
                                Layout.alignment: Qt.AlignHCenter
                                font.family: Icons.family
                                font.pixelSize: 30
                                text: Icons.inventory
                                color: Material.color(Material.Blue)
                            }
                            Label {
                                objectName: "productName"
                                Layout.fillWidth: true
                                text: cell.name
                                font.pointSize: 10
                                font.bold: true
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                            Label {
                                objectName: "productPrice"
                                Layout.fillWidth: true
                                text: cell.priceText
                                font.pointSize: 11
                                font.bold: true
                                horizontalAlignment: Text.AlignHCenter
                                color: Material.color(Material.Green)
                            }
                            Item { Layout.fillHeight: true }
                        }
                    }
                }
            }
        }

        // The current order.
        Rectangle {
            objectName: "cartPanel"
            Layout.preferredWidth: 350
            Layout.fillHeight: true
            color: "#F5F5F5"

            Rectangle {
                width: 1
                height: parent.height
                color: "#E0E0E0"
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.leftMargin: 1
                spacing: 0

                Label {
                    Layout.margins: 16
                    text: "Current Order"
                    font.pointSize: 20
                    font.bold: true
                }
                ListView {
                    id: cartList

                    objectName: "cartList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: PosProvider.cart
                    ScrollBar.vertical: ScrollBar {}

                    delegate: ItemDelegate {
                        id: line

                        required property int index
                        required property string name
                        required property string detail
                        required property int quantity

                        objectName: "cartLine"
                        width: cartList.width
                        leftPadding: 16
                        rightPadding: 8
                        Accessible.name: name + " " + detail

                        contentItem: RowLayout {
                            spacing: 0
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    objectName: "lineName"
                                    Layout.fillWidth: true
                                    text: line.name
                                    font.pointSize: 14
                                    elide: Text.ElideRight
                                }
                                Label {
                                    objectName: "lineDetail"
                                    Layout.fillWidth: true
                                    text: line.detail
                                    color: "#616161"
                                    elide: Text.ElideRight
                                }
                            }
                            IconButton {
                                objectName: "minusButton"
                                glyph: Icons.removeCircleOutline
                                tip: "Remove one " + line.name
                                glyphSize: 20
                                onClicked: counter.updateQuantity(line.index, -1)
                            }
                            Label {
                                objectName: "lineQuantity"
                                text: line.quantity
                                font.bold: true
                            }
                            IconButton {
                                objectName: "plusButton"
                                glyph: Icons.addCircleOutline
                                tip: "Add one " + line.name
                                glyphSize: 20
                                onClicked: counter.updateQuantity(line.index, 1)
                            }
                        }
                    }
                }
                // The footer, with a shadow above it.
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 4
                    gradient: Gradient {
                        GradientStop { position: 0; color: "#00000000" }
                        GradientStop { position: 1; color: "#1F000000" }
                    }
                }
                Pane {
                    Layout.fillWidth: true
                    padding: 20
                    background: Rectangle { color: "white" }

                    ColumnLayout {
                        width: parent.width
                        spacing: 20

                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                Layout.fillWidth: true
                                text: "Total"
                                font.pointSize: 18
                                font.bold: true
                            }
                            Label {
                                objectName: "totalText"
                                text: counter.totalText
                                font.pointSize: 22
                                font.bold: true
                                color: Material.color(Material.Blue)
                            }
                        }
                        Button {
                            id: checkoutButton

                            objectName: "checkoutButton"
                            Layout.fillWidth: true
                            text: "CHECKOUT"
                            enabled: counter.canCheckout
                            padding: 16
                            font.pointSize: 18
                            font.bold: true
                            contentItem: Label {
                                text: checkoutButton.text
                                font: checkoutButton.font
                                color: "white"
                                horizontalAlignment: Text.AlignHCenter
                            }
                            background: Rectangle {
                                radius: 8
                                color: checkoutButton.enabled ? Material.color(Material.Blue) : "#BDBDBD"
                            }
                            onClicked: counter.checkout()
                        }
                    }
                }
            }
        }
    }

    // No shift open: the whole screen opens one.
    Loader {
        anchors.fill: parent
        active: !PosProvider.isOpen
        // The catalogue refreshes by itself once the day is open.
        sourceComponent: OpenShiftOverlay {}
    }
}

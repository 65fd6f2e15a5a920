// SPDX-License-Identifier: GPL-3.0-or-later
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
        onPaid: (heading, changeText) => ChangeDue.show(heading, changeText)
        onOrderStarted: ChangeDue.dismiss()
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
            anchors.leftMargin: Theme.spacing
            anchors.rightMargin: Theme.spacing
            anchors.bottomMargin: Theme.spacingSmall
            leftPadding: 44
            rightPadding: 44
            placeholderText: "Search products..."
            color: Theme.textEmphasis
            placeholderTextColor: Theme.textHint
            Material.accent: Theme.primary
            background: Rectangle {
                radius: 8
                color: Theme.surface
                border.width: searchField.activeFocus ? 2 : 1
                border.color: searchField.activeFocus ? Theme.primary : Theme.outlineStrong
            }
            text: counter.searchText
            Accessible.name: "Search products..."
            onTextEdited: counter.searchText = text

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
                objectName: "clearSearchButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                glyph: Icons.clear
                tip: "Clear search"
                glyphSize: Theme.fontTitle
                Material.foreground: Theme.textHint
                onClicked: counter.clearSearch()
            }
        }
    }

    Component { id: queuedOrdersDialog; QueuedOrdersDialog {} }
    Component { id: confirmationDialog; ConfirmationDialog {} }
    Connections {
        target: counter.queue
        function onConfirmationRequested(dialog) {
            confirmationDialog.createObject(screen, { dialogState: dialog }).open()
        }
        function onNotice(text) { Notices.show(text) }
    }

    actions: [
        // Sales the server refused, and any table orders not delivered; the list on a tap.
        ToolButton {
            objectName: "queuedOrdersButton"
            visible: counter.queue.refusedCount > 0
            text: counter.queue.summaryText
            rightPadding: refusedBadge.width + 2 * Theme.spacingSmall
            Material.foreground: Theme.attentionOnPrimary
            Accessible.name: text
            onClicked: queuedOrdersDialog.createObject(screen, { queue: counter.queue }).open()

            CountBadge {
                id: refusedBadge
                objectName: "refusedBadge"
                anchors.right: parent.right
                anchors.rightMargin: Theme.spacingSmall
                anchors.verticalCenter: parent.verticalCenter
                count: counter.queue.refusedCount
            }
        },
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

    background: Rectangle { color: Theme.background }

    RowLayout {
        objectName: "counterView"
        anchors.fill: parent
        visible: PosProvider.isOpen
        spacing: 0

        // The products.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ScreenBusyIndicator {
                objectName: "productsProgress"
                anchors.centerIn: parent
                visible: PosProvider.isLoading
            }
            Label {
                textFormat: Text.PlainText
                objectName: "noProductsText"
                anchors.centerIn: parent
                visible: !PosProvider.isLoading && grid.count === 0
                text: "No products found"
                font.pixelSize: Theme.fontSubtitle
                color: Theme.textSecondary
            }
            GridView {
                id: grid

                objectName: "productGrid"
                anchors.fill: parent
                // 16 around the grid and 8 between tiles: each cell keeps 4 on every side.
                anchors.margins: Theme.spacing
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
                        anchors.margins: Theme.spacingTiny
                        padding: Theme.spacingSmall
                        Accessible.name: cell.name + " " + cell.priceText
                        onClicked: counter.addProductAt(cell.index)

                        background: Rectangle {
                            radius: 8
                            color: tile.down ? Theme.infoSurface : Theme.surface
                            border.color: Theme.outline
                        }
                        contentItem: ColumnLayout {
                            spacing: Theme.spacingCompact
                            Item { Layout.fillHeight: true }
                            Label {
                                textFormat: Text.PlainText
                                Layout.alignment: Qt.AlignHCenter
                                font.family: Icons.family
                                font.pixelSize: Theme.fontDisplay
                                text: Icons.inventory
                                color: Theme.info
                            }
                            Label {
                                textFormat: Text.PlainText
                                objectName: "productName"
                                Layout.fillWidth: true
                                text: cell.name
                                font.pointSize: Theme.pointCaption
                                font.bold: true
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                            Label {
                                textFormat: Text.PlainText
                                objectName: "productPrice"
                                Layout.fillWidth: true
                                text: cell.priceText
                                font.pointSize: Theme.pointLabel
                                font.bold: true
                                horizontalAlignment: Text.AlignHCenter
                                color: Theme.success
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
            color: Theme.surfaceMuted

            Rectangle {
                width: 1
                height: parent.height
                color: Theme.outline
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.leftMargin: 1
                spacing: 0

                Label {
                    textFormat: Text.PlainText
                    Layout.margins: Theme.spacingLarge
                    text: "Current Order"
                    font.pointSize: Theme.pointHeadline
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
                        leftPadding: Theme.spacingLarge
                        rightPadding: Theme.spacingSmall
                        Accessible.name: name + " " + detail

                        contentItem: RowLayout {
                            spacing: 0
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: Theme.spacingHair
                                Label {
                                    textFormat: Text.PlainText
                                    objectName: "lineName"
                                    Layout.fillWidth: true
                                    text: line.name
                                    font.pointSize: Theme.pointBody
                                    elide: Text.ElideRight
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    objectName: "lineDetail"
                                    Layout.fillWidth: true
                                    text: line.detail
                                    color: Theme.textSecondary
                                    elide: Text.ElideRight
                                }
                            }
                            IconButton {
                                objectName: "minusButton"
                                glyph: Icons.removeCircleOutline
                                tip: "Remove one " + line.name
                                glyphSize: Theme.fontTitle
                                onClicked: counter.updateQuantity(line.index, -1)
                            }
                            Label {
                                textFormat: Text.PlainText
                                objectName: "lineQuantity"
                                text: line.quantity
                                font.bold: true
                            }
                            IconButton {
                                objectName: "plusButton"
                                glyph: Icons.addCircleOutline
                                tip: "Add one " + line.name
                                glyphSize: Theme.fontTitle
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
                        GradientStop { position: 0; color: Theme.transparent }
                        GradientStop { position: 1; color: Theme.shadowMedium }
                    }
                }
                Pane {
                    Layout.fillWidth: true
                    padding: Theme.spacingWide
                    background: Rectangle { color: Theme.surface }

                    ColumnLayout {
                        width: parent.width
                        spacing: Theme.spacingWide

                        RowLayout {
                            Layout.fillWidth: true
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: "Total"
                                font.pointSize: Theme.pointTitle
                                font.bold: true
                            }
                            Label {
                                textFormat: Text.PlainText
                                objectName: "totalText"
                                text: counter.totalText
                                font.pointSize: Theme.pointDisplay
                                font.bold: true
                                color: Theme.info
                            }
                        }
                        Button {
                            id: checkoutButton

                            objectName: "checkoutButton"
                            Layout.fillWidth: true
                            text: "CHECKOUT"
                            enabled: counter.canCheckout
                            padding: Theme.spacingLarge
                            font.pointSize: Theme.pointTitle
                            font.bold: true
                            contentItem: Label {
                                textFormat: Text.PlainText
                                text: checkoutButton.text
                                font: checkoutButton.font
                                color: Theme.textOnPrimary
                                horizontalAlignment: Text.AlignHCenter
                            }
                            background: Rectangle {
                                radius: 8
                                color: checkoutButton.enabled ? Theme.info : Theme.outlineStrong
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

// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Tallyvane

// The order of one table: the card bar, the menu (the categories beside the open one's
// products and search) and the order. A wide window shows the order beside the menu, always
// as wide; a narrow one keeps it in a bottom sheet behind a floating button and puts the
// categories in a row above the products. The dialogs the operations ask for open over the
// window.
ScreenPage {
    id: screen

    required property real tableId
    required property string tableName
    readonly property bool narrow: screenState.isNarrow(width)

    objectName: "restaurantTableScreen"
    title: screenState.title
    backNavigation: true
    font.capitalization: Font.MixedCase
    Material.accent: Theme.primary

    RestaurantTableScreenState {
        id: screenState

        tableId: screen.tableId
        tableName: screen.tableName
        onNotice: (text, msec, colour) => Notices.show(text, msec, colour)
        onPaid: (heading, changeText) => ChangeDue.show(heading, changeText)
        onOrderStarted: ChangeDue.dismiss()
        onPriceEntryRequested: dialog => screen.openDialog(priceEntryDialog, dialog)
        onItemCommentRequested: dialog => screen.openDialog(itemCommentDialog, dialog)
        onPrinterErrorRequested: dialog => screen.openDialog(printerErrorDialog, dialog)
        onMessageRequested: dialog => screen.openDialog(messageDialog, dialog)
        onConfirmationRequested: dialog => screen.openDialog(confirmationDialog, dialog)
        onSettleRequested: dialog => screen.openDialog(settleDialog, dialog)
        onUnsentLinesRequested: dialog => screen.openDialog(unsentLinesDialog, dialog)
        onTargetTableRequested: dialog => screen.openDialog(targetTableDialog, dialog)
        onSplitRequested: dialog => screen.openDialog(splitDialog, dialog)
    }
    Component.onCompleted: screenState.loadTableData()

    function openDialog(component, dialogState) {
        component.createObject(screen, { dialogState: dialogState }).open()
    }

    Component { id: priceEntryDialog; PriceEntryDialog {} }
    Component { id: unsentLinesDialog; UnsentLinesDialog {} }
    Component { id: itemCommentDialog; ItemCommentDialog {} }
    Component { id: printerErrorDialog; KitchenPrinterErrorDialog {} }
    Component { id: messageDialog; MessageDialog {} }
    Component { id: confirmationDialog; ConfirmationDialog {} }
    Component { id: settleDialog; SettleDialog {} }
    Component { id: targetTableDialog; TargetTableDialog {} }
    Component { id: splitDialog; SplitDialog {} }
    Component { id: cardSearchDialog; CardSearchDialog {} }

    Connections {
        target: screenState.cards
        function onCardSearchRequested(dialog) { screen.openDialog(cardSearchDialog, dialog) }
    }
    // The keyboard-emulating card reader types into whatever has the focus: the window's keys
    // feed it while this screen is the one shown.
    CardReaderKeyListener {
        window: screen.Window.window
        cards: screenState.cards
        enabled: screen.visible
    }

    actions: [
        IconButton {
            objectName: "cashierActionsButton"
            visible: screenState.cashierMode
            enabled: !screenState.isProcessing && !screenState.isSending
            glyph: Icons.moreVert
            tip: "Actions"
            onClicked: cashierMenu.open()

            Menu {
                id: cashierMenu
                objectName: "cashierMenu"
                y: parent.height

                Instantiator {
                    model: [
                        { text: "Print Receipt", action: "print_receipt" },
                        { text: "Reprint Kitchen Ticket", action: "reprint_kitchen" },
                        { text: "Settle Bill", action: "settle" },
                        { text: "Split Bill", action: "split" },
                        { text: "Merge Tables", action: "merge" },
                        { text: "Transfer Table", action: "transfer" }
                    ]
                    delegate: MenuItem {
                        required property var modelData
                        objectName: "cashierAction"
                        text: modelData.text
                        onTriggered: screenState.chooseCashierAction(modelData.action)
                    }
                    onObjectAdded: (index, item) => cashierMenu.insertItem(index, item)
                    onObjectRemoved: (index, item) => cashierMenu.removeItem(item)
                }
            }
        },
        IconButton {
            objectName: "moveDisplayButton"
            glyph: Icons.screenShare
            tip: "Move CFD to 2nd Monitor"
            onClicked: screenState.moveCustomerDisplay()
        },
        IconButton {
            objectName: "refreshButton"
            glyph: Icons.refresh
            tip: "Refresh"
            enabled: !screenState.isProcessing && !screenState.isSending
            onClicked: screenState.refresh()
        }
    ]

    background: Rectangle { color: Theme.surfaceMuted }

    ScreenBusyIndicator {
        objectName: "tableProgress"
        anchors.centerIn: parent
        visible: screenState.isLoading
    }

    Label {
        textFormat: Text.PlainText
        objectName: "tableError"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32)
        visible: !screenState.isLoading && screenState.hasError
        text: screenState.errorMessage
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: Theme.fontSubtitle
        color: Theme.textSecondary
    }

    ColumnLayout {
        objectName: "tableContent"
        anchors.fill: parent
        anchors.margins: Theme.spacing
        visible: !screenState.isLoading && !screenState.hasError
        spacing: Theme.spacingSmall

        TableCardBar {
            Layout.fillWidth: true
            tableState: screenState
        }

        LocalCopyBanner {
            Layout.fillWidth: true
            text: screenState.localCopyText
        }

        Label {
            textFormat: Text.PlainText
            objectName: "refusalBanner"
            Layout.fillWidth: true
            visible: screenState.refusalText !== ""
            text: screenState.refusalText
            wrapMode: Text.Wrap
            padding: Theme.spacingSmall
            color: Theme.dangerDeep
            background: Rectangle { color: Theme.dangerSurface; radius: 4 }
        }

        // The menu and, on a wide window, the order beside it at its fixed width.
        Item {
            id: body

            readonly property real categoryWidth: 176
            readonly property real orderWidth: screen.narrow ? 0 : screenState.orderPanelWidth
            readonly property real menuWidth: screen.narrow ? width : width - orderWidth - 17

            Layout.fillWidth: true
            Layout.fillHeight: true

            CategoryBar {
                id: categories
                orientation: screen.narrow ? ListView.Horizontal : ListView.Vertical
                width: screen.narrow ? body.menuWidth : body.categoryWidth
                height: screen.narrow ? Theme.primaryButtonSize : body.height
                tableState: screenState
            }

            ProductBrowser {
                objectName: "menuArea"
                x: screen.narrow ? 0 : body.categoryWidth + 12
                y: screen.narrow ? categories.height + 8 : 0
                width: body.menuWidth - x
                height: body.height - y
                tableState: screenState
            }

            Rectangle {
                objectName: "orderSeparator"
                visible: !screen.narrow
                x: body.menuWidth + 8
                width: 1
                height: body.height
                color: Theme.outline
            }

            Loader {
                x: body.menuWidth + 17
                width: body.orderWidth
                height: body.height
                active: !screen.narrow
                sourceComponent: OrderPanel {
                    objectName: "sideOrderPanel"
                    tableState: screenState
                }
            }
        }
    }

    ViewOrderButton {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacingLarge
        visible: screen.narrow && screenState.lineCount > 0 && !screenState.isLoading && !screenState.hasError
        tableState: screenState
        onClicked: orderSheet.open()
    }

    // The order of a narrow window.
    Drawer {
        id: orderSheet

        objectName: "orderSheet"
        edge: Qt.BottomEdge
        width: screen.Window.width
        height: screen.Window.height * 0.72
        interactive: screen.narrow
        background: Rectangle {
            color: Theme.surfaceMuted
            radius: 16
            // Square corners along the window's bottom edge.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: parent.radius
                color: parent.color
            }
        }

        // The handle it is dragged down by.
        Rectangle {
            id: handle
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: Theme.spacingSmall
            width: 40
            height: 4
            radius: 2
            color: Theme.outlineStrong
        }
        OrderPanel {
            objectName: "sheetOrderPanel"
            anchors.fill: parent
            anchors.margins: Theme.spacing
            anchors.topMargin: Theme.spacingWide
            tableState: screenState
        }
    }
    onNarrowChanged: if (!narrow) orderSheet.close()
}

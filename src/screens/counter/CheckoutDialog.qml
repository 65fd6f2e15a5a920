// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// Shows a CheckoutDialogState: the receipt details, payment method, discount and tender, and
// the summary redrawn as the cashier types. "Complete Sale" stays disabled, with the reason in
// red, while the figures do not add up; while the sale is being stored the dialog cannot be
// left, and a sale that could not be stored says so in red.
AwaitedDialog {
    id: dialog

    // The state may go (its screen closed) before the dialog has faded out.
    readonly property CheckoutDialogState checkoutState: dialogState as CheckoutDialogState
    readonly property bool processing: checkoutState ? checkoutState.isProcessing : false

    objectName: "checkoutDialog"
    preferredWidth: 820
    // The pad beside the form, or below it in a narrow window, where the form scrolls above it.
    readonly property bool narrow: availableWidth < 700
    // While the on-screen keyboard is up for a receipt field, the pad makes room for the figures.
    readonly property bool typing: Qt.inputMethod.visible
    readonly property real saleHeight: scroller.implicitHeight + Theme.spacingSmall + figures.implicitHeight
    contentHeight: !touchEntry.visible ? saleHeight
                   : narrow ? saleHeight + 8 + touchEntry.implicitHeight
                   : Math.max(saleHeight, touchEntry.implicitHeight)
    closePolicy: processing ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    Component.onCompleted: {
        phoneField.text = checkoutState.phoneText
        emailField.text = checkoutState.emailText
        discountField.text = checkoutState.discountText
        tenderField.text = checkoutState.tenderText
    }

    Flickable {
        id: scroller

        implicitWidth: dialog.narrow || !touchEntry.visible ? dialog.availableWidth : dialog.availableWidth - touchEntry.width - 16
        implicitHeight: form.implicitHeight
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: figures.top
        anchors.bottomMargin: Theme.spacingSmall
        width: implicitWidth
        contentWidth: width
        contentHeight: form.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form

            width: scroller.width
            spacing: Theme.spacingSmall

            CheckBox {
                objectName: "needReceiptBox"
                text: "Need receipt?"
                checked: dialog.checkoutState ? dialog.checkoutState.needReceipt : false
                onToggled: dialog.checkoutState.needReceipt = checked
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingSmall
                visible: dialog.checkoutState ? dialog.checkoutState.needReceipt : false

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacing
                    TextField {
                        id: phoneField
                        objectName: "phoneField"
                        Layout.fillWidth: true
                        placeholderText: "Customer Phone (WhatsApp)"
                        inputMethodHints: Qt.ImhDialableCharactersOnly
                        Accessible.name: "Customer Phone (WhatsApp)"
                        onTextEdited: dialog.checkoutState.phoneText = text
                    }
                    TextField {
                        id: emailField
                        objectName: "emailField"
                        Layout.fillWidth: true
                        placeholderText: "Customer Email"
                        inputMethodHints: Qt.ImhEmailCharactersOnly
                        Accessible.name: "Customer Email"
                        onTextEdited: dialog.checkoutState.emailText = text
                    }
                }
                CheckBox {
                    objectName: "whatsAppBox"
                    text: "Send Receipt via WhatsApp"
                    checked: dialog.checkoutState ? dialog.checkoutState.sendViaWhatsApp : false
                    onToggled: dialog.checkoutState.sendViaWhatsApp = checked
                }
            }
            Label { textFormat: Text.PlainText; text: "Payment Method"; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
            ComboBox {
                objectName: "paymentMethodBox"
                Layout.fillWidth: true
                model: dialog.checkoutState ? dialog.checkoutState.paymentMethodNames : []
                currentIndex: dialog.checkoutState ? dialog.checkoutState.paymentMethodIndex : 0
                Accessible.name: "Payment Method"
                onActivated: index => dialog.checkoutState.paymentMethodIndex = index
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingTiny
                    Label { textFormat: Text.PlainText; text: "Discount Type"; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
                    ComboBox {
                        objectName: "discountTypeBox"
                        Layout.fillWidth: true
                        model: dialog.checkoutState ? dialog.checkoutState.discountTypeNames : []
                        currentIndex: dialog.checkoutState ? dialog.checkoutState.discountTypeIndex : 0
                        Accessible.name: "Discount Type"
                        onActivated: index => dialog.checkoutState.discountTypeIndex = index
                    }
                }
                TextField {
                    id: discountField
                    objectName: "discountField"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBottom
                    placeholderText: "Value"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    SelectOnEntry.enabled: true
                    Accessible.name: "Value"
                    onTextEdited: dialog.checkoutState.discountText = text
                }
            }
            Label { textFormat: Text.PlainText; text: "Amount Received (RM)"; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
            TextField {
                id: tenderField
                objectName: "tenderField"
                Layout.fillWidth: true
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                SelectOnEntry.enabled: true
                Accessible.name: "Amount Received (RM)"
                onTextEdited: dialog.checkoutState.tenderText = text
                onAccepted: if (completeButton.enabled) completeButton.clicked()
            }
        }
    }

    // Below the inputs, which scroll when the window is short: always in view.
    ColumnLayout {
        id: figures

        anchors.left: parent.left
        anchors.bottom: dialog.narrow && touchEntry.visible ? touchEntry.top : parent.bottom
        anchors.bottomMargin: dialog.narrow && touchEntry.visible ? Theme.spacingSmall : 0
        width: scroller.width
        spacing: Theme.spacingSmall

        // The summary.
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingSmall
            implicitHeight: summary.implicitHeight + 24
            radius: 8
            color: Theme.divider

            ColumnLayout {
                id: summary

                anchors.fill: parent
                anchors.margins: Theme.spacing
                spacing: Theme.spacingCompact

                RowLayout {
                    Layout.fillWidth: true
                    Label { textFormat: Text.PlainText; text: "Subtotal:"; Layout.fillWidth: true }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "subtotalText"
                        text: dialog.checkoutState ? dialog.checkoutState.subtotalText : ""
                    }
                }
                RowLayout {
                    objectName: "discountRow"
                    Layout.fillWidth: true
                    visible: dialog.checkoutState ? dialog.checkoutState.showsDiscount : false
                    Label {
                        textFormat: Text.PlainText
                        objectName: "discountLabel"
                        Layout.fillWidth: true
                        text: dialog.checkoutState ? dialog.checkoutState.discountLabel : ""
                        color: Theme.danger
                        font.bold: true
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "discountAmountText"
                        text: dialog.checkoutState ? dialog.checkoutState.discountAmountText : ""
                        color: Theme.danger
                        font.bold: true
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    visible: dialog.checkoutState ? dialog.checkoutState.showsDiscount : false
                    color: Theme.outlineStrong
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label { textFormat: Text.PlainText; text: "Grand Total:"; Layout.fillWidth: true; font.pointSize: Theme.pointSubtitle; font.bold: true }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "grandTotalText"
                        text: dialog.checkoutState ? dialog.checkoutState.grandTotalText : ""
                        font.pointSize: Theme.pointSubtitle
                        font.bold: true
                        color: Theme.info
                    }
                }
            }
        }
        // The change.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: changeRow.implicitHeight + 24
            radius: 8
            color: Theme.successSurface

            RowLayout {
                id: changeRow

                anchors.fill: parent
                anchors.margins: Theme.spacing
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: "Change:"
                    font.pointSize: Theme.pointTitle
                    font.bold: true
                    color: Theme.success
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "changeText"
                    text: dialog.checkoutState ? dialog.checkoutState.changeText : ""
                    font.pointSize: Theme.pointTitle
                    font.bold: true
                    color: Theme.success
                }
            }
        }
        Label {
            textFormat: Text.PlainText
            objectName: "checkoutRefusal"
            Layout.fillWidth: true
            visible: text !== ""
            text: dialog.checkoutState ? dialog.checkoutState.refusal : ""
            color: Theme.danger
            wrapMode: Text.Wrap
        }
        Label {
            textFormat: Text.PlainText
            objectName: "checkoutFailure"
            Layout.fillWidth: true
            visible: text !== ""
            text: dialog.checkoutState ? dialog.checkoutState.failure : ""
            color: Theme.danger
            wrapMode: Text.Wrap
        }
    }

    TenderEntry {
        id: touchEntry

        anchors.right: parent.right
        y: dialog.narrow ? parent.height - height : 0
        width: dialog.narrow ? dialog.availableWidth : implicitWidth
        visible: !dialog.typing
        // Also while hidden: its fields never raise the keyboard.
        serving: true
        enabled: !dialog.processing
        saleState: dialog.checkoutState
        discountInput: discountField
        tenderInput: tenderField
    }

    footer: DialogActions {
        BusyIndicator {
            objectName: "checkoutProgress"
            visible: dialog.processing
            running: visible
            implicitWidth: 36
            implicitHeight: 36
        }
        Button {
            objectName: "cancelButton"
            text: "Cancel"
            flat: true
            enabled: !dialog.processing
            onClicked: dialog.close()
        }
        PrimaryButton {
            id: completeButton
            objectName: "completeSaleButton"
            text: "Complete Sale"
            enabled: dialog.checkoutState ? dialog.checkoutState.canComplete : false
            // A stored sale closes the dialog through the state's closed signal.
            onClicked: dialog.checkoutState.completeSale()
        }
    }
}

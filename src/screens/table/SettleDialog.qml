// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// Shows a SettleDialogState: payment method, discount and tender, with the grand total and
// the change redrawn as the cashier types. "Settle" stays disabled, with the reason in red,
// while the figures do not add up.
AwaitedDialog {
    id: dialog

    // The state may go (its screen closed) before the dialog has faded out.
    readonly property SettleDialogState settleState: dialogState as SettleDialogState

    objectName: "settleDialog"
    preferredWidth: 720
    // The pad beside the form, or below it in a narrow window.
    readonly property bool narrow: availableWidth < 600
    contentHeight: narrow ? form.implicitHeight + 8 + touchEntry.implicitHeight
                          : Math.max(form.implicitHeight, touchEntry.implicitHeight)
    Component.onCompleted: {
        discountField.text = settleState.discountText
        tenderField.text = settleState.tenderText
    }
    onOpened: tenderField.forceActiveFocus()

    ColumnLayout {
        id: form

        width: dialog.narrow ? dialog.availableWidth : dialog.availableWidth - touchEntry.width - 16
        spacing: Theme.spacingSmall

        Label { textFormat: Text.PlainText; text: "Payment Method"; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
        ComboBox {
            objectName: "paymentMethodBox"
            Layout.fillWidth: true
            model: dialog.settleState ? dialog.settleState.paymentMethodNames : []
            currentIndex: dialog.settleState ? dialog.settleState.paymentMethodIndex : 0
            Accessible.name: "Payment Method"
            onActivated: index => dialog.settleState.paymentMethodIndex = index
        }
        Label { textFormat: Text.PlainText; text: "Discount Type"; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
        ComboBox {
            objectName: "discountTypeBox"
            Layout.fillWidth: true
            model: dialog.settleState ? dialog.settleState.discountTypeNames : []
            currentIndex: dialog.settleState ? dialog.settleState.discountTypeIndex : 0
            Accessible.name: "Discount Type"
            onActivated: index => dialog.settleState.discountTypeIndex = index
        }
        Label { textFormat: Text.PlainText; text: "Discount Value"; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
        TextField {
            id: discountField
            objectName: "discountField"
            Layout.fillWidth: true
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            SelectOnEntry.enabled: true
            Accessible.name: "Discount Value"
            onTextEdited: dialog.settleState.discountText = text
        }
        Label { textFormat: Text.PlainText; text: "Tender Amount"; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
        TextField {
            id: tenderField
            objectName: "tenderField"
            Layout.fillWidth: true
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            SelectOnEntry.enabled: true
            Accessible.name: "Tender Amount"
            onTextEdited: dialog.settleState.tenderText = text
            onAccepted: if (settleButton.enabled) settleButton.clicked()
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingSmall
            Label { textFormat: Text.PlainText; text: "Grand Total"; font.pixelSize: Theme.fontSubtitle; font.bold: true; Layout.fillWidth: true }
            Label {
                textFormat: Text.PlainText
                objectName: "grandTotalText"
                text: dialog.settleState ? dialog.settleState.grandTotalText : ""
                font.pixelSize: Theme.fontSubtitle
                font.bold: true
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Label { textFormat: Text.PlainText; text: "Change"; Layout.fillWidth: true }
            Label {
                textFormat: Text.PlainText
                objectName: "changeText"
                text: dialog.settleState ? dialog.settleState.changeText : ""
            }
        }
        Label {
            textFormat: Text.PlainText
            objectName: "settleRefusal"
            Layout.fillWidth: true
            visible: text !== ""
            text: dialog.settleState ? dialog.settleState.refusal : ""
            color: Theme.danger
            wrapMode: Text.Wrap
        }
    }

    TenderEntry {
        id: touchEntry

        anchors.right: parent.right
        y: dialog.narrow ? form.implicitHeight + 8 : 0
        width: dialog.narrow ? dialog.availableWidth : implicitWidth
        saleState: dialog.settleState
        discountInput: discountField
        tenderInput: tenderField
    }

    footer: DialogActions {
        Button {
            objectName: "cancelButton"
            text: "Cancel"
            flat: true
            onClicked: dialog.close()
        }
        PrimaryButton {
            id: settleButton
            objectName: "settleConfirmButton"
            text: "Settle"
            enabled: dialog.settleState ? dialog.settleState.canSettle : false
            // Accepted settles close the dialog through the state's closed signal.
            onClicked: dialog.settleState.settle()
        }
    }
}

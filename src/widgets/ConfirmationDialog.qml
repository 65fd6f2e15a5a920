// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Tallyvane

// Shows a ConfirmationDialogState: "Cancel" and a red confirming button; any other way of
// closing answers no.
Dialog {
    id: dialog

    required property var dialogState

    objectName: "confirmationDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: dialogState.title
    header: DialogTitle { dialog: dialog }
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Label {
        textFormat: Text.PlainText
        objectName: "confirmationText"
        text: dialog.dialogState.text
        wrapMode: Text.Wrap
        width: Math.min(implicitWidth, 420)
    }

    footer: DialogButtonBox {
        Button {
            objectName: "cancelButton"
            text: "Cancel"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        PrimaryButton {
            objectName: "confirmButton"
            text: dialog.dialogState.confirmText
            tint: Theme.danger
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }

    // Answered only once the dialog has finished closing: the operation that asked may let go
    // of its state as soon as it has the answer, and nothing here may read it after that.
    onClosed: {
        dialogState.answer(dialog.result === Dialog.Accepted)
        dialog.destroy()
    }
}

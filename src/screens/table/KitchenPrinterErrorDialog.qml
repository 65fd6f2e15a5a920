// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Tallyvane

// Shows a KitchenPrinterErrorDialogState: the departments whose tickets did not print, and
// whether to send the order anyway, give up, print the failed tickets again or, where a
// department has one, on its backup printer.
AwaitedDialog {
    id: dialog

    property string text
    property bool backupOffered

    objectName: "printerErrorDialog"
    // Room for a fourth button.
    preferredWidth: backupOffered ? 580 : 460
    // The width first: the text wraps to it.
    Component.onCompleted: {
        backupOffered = dialogState.backupOffered
        text = dialogState.text
    }

    ScrollView {
        width: dialog.availableWidth
        // The window's height less the title and the buttons; longer lists scroll.
        implicitHeight: Math.min(errorText.implicitHeight,
                                 dialog.parent ? dialog.parent.height - 200 : errorText.implicitHeight)
        contentWidth: availableWidth

        Label {
            textFormat: Text.PlainText
            id: errorText
            objectName: "printerErrorText"
            width: dialog.availableWidth
            text: dialog.text
            wrapMode: Text.Wrap
        }
    }

    footer: DialogActions {
        Button {
            objectName: "printOnBackupButton"
            text: "Print on backup"
            flat: true
            visible: dialog.backupOffered
            onClicked: dialog.answer(state => state.printOnBackup())
        }
        Button {
            objectName: "submitAnywayButton"
            text: "Submit Anyway"
            flat: true
            onClicked: dialog.answer(state => state.submitAnyway())
        }
        Button {
            objectName: "cancelButton"
            text: "Cancel"
            flat: true
            onClicked: dialog.answer(state => state.cancel())
        }
        PrimaryButton {
            objectName: "retryFailedButton"
            text: "Retry Failed"
            onClicked: dialog.answer(state => state.retryFailed())
        }
    }
}

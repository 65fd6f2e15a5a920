// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// Shows a MessageDialogState: its text and "OK".
AwaitedDialog {
    id: dialog

    property string text

    objectName: "messageDialog"
    Component.onCompleted: text = dialogState.text

    Label {
        textFormat: Text.PlainText
        objectName: "messageText"
        width: dialog.availableWidth
        text: dialog.text
        wrapMode: Text.Wrap
    }

    footer: DialogActions {
        PrimaryButton {
            objectName: "okButton"
            text: "OK"
            onClicked: dialog.close()
        }
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Tallyvane

// Shows an UnsentLinesDialogState: how many items never reached the kitchen, and whether to
// send them before settling, settle without them, or neither.
AwaitedDialog {
    id: dialog

    property string text

    objectName: "unsentLinesDialog"
    preferredWidth: Theme.compactDialogWidth
    Component.onCompleted: text = (dialogState as UnsentLinesDialogState).text

    Label {
        objectName: "unsentLinesText"
        width: dialog.availableWidth
        text: dialog.text
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontSubtitle
    }

    footer: DialogActions {
        Button {
            objectName: "cancelButton"
            text: qsTr("Cancel")
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "settleWithoutSendingButton"
            text: qsTr("Settle without sending")
            flat: true
            onClicked: dialog.answer(state => state.settleWithoutSending())
        }
        PrimaryButton {
            objectName: "sendAndSettleButton"
            text: qsTr("Send and settle")
            onClicked: dialog.answer(state => state.sendAndSettle())
        }
    }
}

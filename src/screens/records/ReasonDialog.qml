// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// Shows a ReasonDialogState: the question, the reason field, "Cancel", and the confirming
// button, red once a reason is given and grey until then.
AwaitedDialog {
    id: dialog

    property var listState
    property string text
    property string reasonLabel
    property string reasonHint

    objectName: "reasonDialog"
    preferredWidth: 440
    Component.onCompleted: {
        text = dialogState.text
        reasonLabel = dialogState.reasonLabel
        reasonHint = dialogState.reasonHint
    }
    onOpened: reasonField.forceActiveFocus()

    ColumnLayout {
        width: dialog.availableWidth
        spacing: Theme.spacingSmall
        Label {
            textFormat: Text.PlainText
            objectName: "questionText"
            Layout.fillWidth: true
            text: dialog.text
            wrapMode: Text.Wrap
        }
        Label { textFormat: Text.PlainText; text: dialog.reasonLabel; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
        TextField {
            id: reasonField
            objectName: "reasonField"
            Layout.fillWidth: true
            placeholderText: dialog.reasonHint
            Accessible.name: dialog.reasonLabel
            onTextChanged: dialog.dialogState.reason = text
        }
    }

    footer: DialogActions {
        Button {
            objectName: "cancelButton"
            text: "Cancel"
            flat: true
            onClicked: dialog.close()
        }
        PrimaryButton {
            id: confirmButton
            objectName: "confirmButton"
            text: "Delete"
            enabled: dialog.dialogState.canConfirm
            tint: Theme.danger
            onClicked: dialog.answer(state => state.confirm())
        }
    }
}

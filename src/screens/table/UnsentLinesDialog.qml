// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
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
        textFormat: Text.PlainText
        objectName: "unsentLinesText"
        width: dialog.availableWidth
        text: dialog.text
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontSubtitle
    }

    // One above the other, the main answer first: three long labels fit no narrow window abreast.
    footer: Item {
        implicitWidth: answers.implicitWidth
        implicitHeight: answers.implicitHeight + Theme.spacingLarge

        ColumnLayout {
            id: answers

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: Theme.spacingLarge
            anchors.rightMargin: Theme.spacingLarge
            spacing: Theme.spacingSmall

            PrimaryButton {
                objectName: "sendAndSettleButton"
                Layout.fillWidth: true
                text: qsTr("Send and settle")
                onClicked: dialog.answer(state => state.sendAndSettle())
            }
            Button {
                objectName: "settleWithoutSendingButton"
                Layout.fillWidth: true
                text: qsTr("Settle without sending")
                onClicked: dialog.answer(state => state.settleWithoutSending())
            }
            Button {
                objectName: "cancelButton"
                Layout.fillWidth: true
                text: qsTr("Cancel")
                flat: true
                onClicked: dialog.close()
            }
        }
    }
}

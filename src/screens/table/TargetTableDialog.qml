// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// Shows a TargetTableDialogState: the table a split, merge or transfer goes to.
AwaitedDialog {
    id: dialog

    property var entries: []
    readonly property TargetTableDialogState targetState: dialogState as TargetTableDialogState

    objectName: "targetTableDialog"
    preferredWidth: Theme.compactDialogWidth
    Component.onCompleted: entries = targetState.entries

    ColumnLayout {
        width: dialog.availableWidth
        spacing: Theme.spacingTiny

        Label { textFormat: Text.PlainText; text: "Target Table"; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
        ComboBox {
            objectName: "targetTableBox"
            Layout.fillWidth: true
            model: dialog.entries
            currentIndex: dialog.targetState ? dialog.targetState.selectedIndex : 0
            Accessible.name: "Target Table"
            onActivated: index => dialog.targetState.selectedIndex = index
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
            objectName: "confirmButton"
            text: "Confirm"
            onClicked: dialog.answer(state => state.confirm())
        }
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// Shows a TargetTableDialogState: the table a split, merge or transfer goes to, picked on a
// grid of the floor's tables by name and state; Confirm waits for a pick.
AwaitedDialog {
    id: dialog

    property var names: []
    property var statuses: []
    property int picked: -1
    readonly property TargetTableDialogState targetState: dialogState as TargetTableDialogState

    objectName: "targetTableDialog"
    preferredWidth: 560
    Component.onCompleted: {
        names = targetState.names
        statuses = targetState.statuses
    }

    ColumnLayout {
        width: dialog.availableWidth
        spacing: Theme.spacingSmall

        Label { textFormat: Text.PlainText; text: qsTr("Target Table"); color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
        ScrollView {
            id: scroller

            Layout.fillWidth: true
            // The window's height less the title and the buttons; a larger floor scrolls.
            Layout.preferredHeight: Math.min(tiles.implicitHeight,
                                             dialog.parent ? dialog.parent.height - 260 : tiles.implicitHeight)
            contentWidth: availableWidth
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            clip: true

            GridLayout {
                id: tiles
                objectName: "targetTableGrid"
                // Clear of the scroll bar of a floor that scrolls.
                width: scroller.availableWidth
                       - (scroller.ScrollBar.vertical.visible ? scroller.ScrollBar.vertical.width + Theme.spacingSmall : 0)
                columns: Math.max(1, Math.floor(width / (Theme.touchTarget * 2.5)))
                rowSpacing: Theme.spacingSmall
                columnSpacing: Theme.spacingSmall

                Repeater {
                    model: dialog.names.length

                    delegate: Button {
                        id: tile
                        required property int index
                        objectName: "targetTable"
                        Layout.fillWidth: true
                        Layout.preferredHeight: Theme.touchTarget * 1.5
                        checkable: true
                        checked: dialog.picked === index
                        highlighted: checked
                        text: dialog.names[index] + "\n" + dialog.statuses[index]
                        Accessible.name: dialog.names[index]
                        onClicked: {
                            dialog.targetState.selectedIndex = index
                            dialog.picked = dialog.targetState.selectedIndex
                        }
                    }
                }
            }
        }
    }

    footer: DialogActions {
        Button {
            objectName: "cancelButton"
            text: qsTr("Cancel")
            flat: true
            onClicked: dialog.close()
        }
        PrimaryButton {
            objectName: "confirmButton"
            text: qsTr("Confirm")
            enabled: dialog.picked >= 0
            onClicked: dialog.answer(state => state.confirm())
        }
    }
}

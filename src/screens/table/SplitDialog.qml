// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// Shows a SplitDialogState: how many units of each saved line move to the other table.
AwaitedDialog {
    id: dialog

    readonly property SplitDialogState splitState: dialogState as SplitDialogState

    objectName: "splitDialog"
    preferredWidth: 440

    ListView {
        objectName: "splitRows"
        width: dialog.availableWidth
        implicitHeight: Math.min(contentHeight, dialog.parent ? dialog.parent.height - 220 : contentHeight)
        clip: true
        model: dialog.splitState ? dialog.splitState.rows : null
        boundsBehavior: Flickable.StopAtBounds

        delegate: RowLayout {
            id: row

            required property int index
            required property string label
            required property int count

            width: ListView.view.width
            spacing: Theme.spacingTiny

            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: row.label
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            IconButton {
                objectName: "decreaseButton"
                glyph: Icons.remove
                tip: "One less"
                enabled: row.count > 0
                onClicked: dialog.splitState.decrease(row.index)
            }
            Label {
                textFormat: Text.PlainText
                objectName: "splitCount"
                Layout.preferredWidth: 28
                horizontalAlignment: Text.AlignHCenter
                text: row.count
                font.pixelSize: Theme.fontSubtitle
                font.bold: true
            }
            IconButton {
                objectName: "increaseButton"
                glyph: Icons.add
                tip: "One more"
                onClicked: dialog.splitState.increase(row.index)
            }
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
            objectName: "splitButton"
            text: "Split"
            onClicked: dialog.answer(state => state.split())
        }
    }
}

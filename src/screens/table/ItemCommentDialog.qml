// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// Shows an ItemCommentDialogState: the kitchen comment of one order line, up to three lines
// tall before it scrolls.
AwaitedDialog {
    id: dialog

    objectName: "itemCommentDialog"
    Component.onCompleted: noteField.text = dialogState.note
    onOpened: noteField.forceActiveFocus()

    // The state may go before the dialog has faded out.
    readonly property bool noteFits: !dialogState || dialogState.fits(noteField.text)

    ColumnLayout {
        width: dialog.availableWidth
        spacing: Theme.spacingTiny

        ScrollView {
            Layout.fillWidth: true
            implicitHeight: Math.min(noteField.implicitHeight,
                             3 * noteMetrics.lineSpacing + noteField.topPadding + noteField.bottomPadding)

            TextArea {
                id: noteField
                objectName: "noteField"
                placeholderText: "e.g. less spicy, more sugar, no onion"
                wrapMode: TextEdit.Wrap
                Accessible.name: placeholderText
            }
            FontMetrics {
                id: noteMetrics
                font: noteField.font
            }
        }
        Label {
            textFormat: Text.PlainText
            objectName: "noteTooLong"
            Layout.fillWidth: true
            visible: !dialog.noteFits
            text: "A comment can be at most 1,000 characters."
            wrapMode: Text.Wrap
            color: Theme.dangerDark
        }
    }

    footer: DialogActions {
        Button {
            objectName: "cancelButton"
            text: "Cancel"
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "clearButton"
            text: "Clear"
            flat: true
            onClicked: dialog.answer(state => state.clear())
        }
        PrimaryButton {
            objectName: "saveButton"
            text: "Save"
            enabled: dialog.noteFits
            onClicked: dialog.answer(state => state.save(noteField.text))
        }
    }
}

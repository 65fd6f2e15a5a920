// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// Shows a RecordFormDialogState: one outlined field per entry (a dropdown for choices), then
// "Cancel" and the confirming button, which hands the texts over and waits while a write runs.
// The form closes when the state says the write succeeded.
AwaitedDialog {
    id: dialog

    required property var listState
    property var fields: []
    property string confirmText

    objectName: "recordFormDialog"
    preferredWidth: 440
    Component.onCompleted: {
        fields = dialogState.fields
        confirmText = dialogState.confirmText
    }

    function texts() {
        const result = []
        for (let i = 0; i < inputs.count; ++i)
            result.push(inputs.itemAt(i).item.currentText())
        return result
    }

    ScrollView {
        width: dialog.availableWidth
        implicitHeight: Math.min(formColumn.implicitHeight, 460)
        // Shorter above the on-screen keyboard, never under the buttons.
        height: Math.min(implicitHeight, dialog.contentItem.height)
        contentWidth: availableWidth

        ColumnLayout {
            id: formColumn
            width: parent.width
            spacing: Theme.spacing

            Repeater {
                id: inputs
                model: dialog.fields
                delegate: Loader {
                    required property var modelData
                    Layout.fillWidth: true
                    sourceComponent: modelData.input === "choice" ? choiceInput
                                   : modelData.input === "multiline" ? multilineInput : lineInput

                    Component {
                        id: lineInput
                        ColumnLayout {
                            spacing: Theme.spacingHair
                            function currentText() { return field.text }
                            Label { textFormat: Text.PlainText; text: modelData.label; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
                            TextField {
                                id: field
                                objectName: "formField"
                                Layout.fillWidth: true
                                text: modelData.text
                                readOnly: modelData.input === "readOnly"
                                inputMethodHints: modelData.input === "number" ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
                                Accessible.name: modelData.label
                            }
                        }
                    }
                    Component {
                        id: multilineInput
                        ColumnLayout {
                            spacing: Theme.spacingHair
                            function currentText() { return area.text }
                            Label { textFormat: Text.PlainText; text: modelData.label; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
                            TextArea {
                                id: area
                                objectName: "formField"
                                Layout.fillWidth: true
                                text: modelData.text
                                wrapMode: TextEdit.Wrap
                                Accessible.name: modelData.label
                            }
                        }
                    }
                    Component {
                        id: choiceInput
                        ColumnLayout {
                            spacing: Theme.spacingHair
                            function currentText() { return choice.currentText }
                            Label { textFormat: Text.PlainText; text: modelData.label; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
                            ComboBox {
                                id: choice
                                objectName: "formChoice"
                                Layout.fillWidth: true
                                model: modelData.choices
                                currentIndex: Math.max(0, modelData.choices.indexOf(modelData.text))
                                Accessible.name: modelData.label
                            }
                        }
                    }
                }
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
            objectName: "confirmButton"
            text: dialog.confirmText
            enabled: !dialog.listState.isWriting
            onClicked: dialog.dialogState.submit(dialog.texts())
        }
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// Shows an InvoiceEditDialogState: client name, the amount it works out, the status, the
// lines with a delete icon each, and the reason "Save Changes" waits for. The dialog closes
// when the state says the server took the correction.
AwaitedDialog {
    id: dialog

    required property var listState

    objectName: "invoiceEditDialog"
    preferredWidth: 548

    ScrollView {
        width: dialog.availableWidth
        implicitHeight: Math.min(editColumn.implicitHeight, 520)
        contentWidth: availableWidth

        ColumnLayout {
            id: editColumn
            width: parent.width
            spacing: Theme.spacingSmall

            Label { textFormat: Text.PlainText; text: "Client Name"; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
            TextField {
                objectName: "clientNameField"
                Layout.fillWidth: true
                text: dialog.dialogState.clientName
                Accessible.name: "Client Name"
                onTextEdited: dialog.dialogState.clientName = text
            }
            Label { textFormat: Text.PlainText; text: "Amount (RM) - Auto-calculated"; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
            TextField {
                objectName: "amountField"
                Layout.fillWidth: true
                enabled: false
                text: dialog.dialogState.amountText
                Accessible.name: "Amount (RM) - Auto-calculated"
            }
            Label { textFormat: Text.PlainText; text: "Status"; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
            ComboBox {
                objectName: "statusChoice"
                Layout.fillWidth: true
                model: dialog.dialogState.statusChoices
                currentIndex: dialog.dialogState.statusIndex
                displayText: currentIndex < 0 ? "" : currentText
                Accessible.name: "Status"
                onActivated: index => dialog.dialogState.status = model[index]
            }
            MenuSeparator { Layout.fillWidth: true }
            Label { textFormat: Text.PlainText; text: "Invoice Items:"; font.bold: true }
            Label {
                textFormat: Text.PlainText
                objectName: "noLinesText"
                visible: lineList.count === 0
                text: "No items in this invoice"
                color: Theme.textDisabled
                font.italic: true
            }
            Repeater {
                id: lineList
                model: dialog.dialogState.lines
                delegate: RowLayout {
                    required property int index
                    required property string name
                    required property string totalText
                    Layout.fillWidth: true
                    Label {
                        textFormat: Text.PlainText
                        objectName: "lineName"
                        Layout.fillWidth: true
                        text: name
                        elide: Text.ElideRight
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "lineTotal"
                        text: totalText
                    }
                    IconButton {
                        objectName: "removeLineButton"
                        glyph: Icons.deleteItem
                        tip: "Remove " + name
                        glyphSize: Theme.fontTitle
                        Material.foreground: Theme.danger
                        onClicked: dialog.dialogState.removeLine(index)
                    }
                }
            }
            MenuSeparator { Layout.fillWidth: true }
            Label { textFormat: Text.PlainText; text: "Reason for Edit (Required)"; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
            TextArea {
                objectName: "reasonField"
                Layout.fillWidth: true
                placeholderText: "e.g., Removed items, updated status"
                wrapMode: TextEdit.Wrap
                Accessible.name: "Reason for Edit (Required)"
                onTextChanged: dialog.dialogState.reason = text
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
            objectName: "saveButton"
            text: "Save Changes"
            enabled: dialog.dialogState.canSave && !dialog.listState.isWriting
            onClicked: dialog.dialogState.save()
        }
    }
}

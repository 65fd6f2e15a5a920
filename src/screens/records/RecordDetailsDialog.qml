// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// Shows a RecordDetailsDialogState: the record's rows as read-only fields or as bold labels
// with their values, then "Close", and "Edit" and "Delete" when they were allowed as it opened.
AwaitedDialog {
    id: dialog

    required property var listState
    property var rows: []
    property bool asFields: false
    property bool canEdit: false
    property bool canDelete: false
    property bool hasItems: false
    property var items: []

    objectName: "recordDetailsDialog"
    preferredWidth: 440
    Component.onCompleted: {
        rows = dialogState.rows
        asFields = dialogState.asFields
        canEdit = dialogState.canEdit
        canDelete = dialogState.canDelete
        hasItems = dialogState.hasItems
        items = dialogState.items
    }

    ScrollView {
        width: dialog.availableWidth
        implicitHeight: Math.min(detailsColumn.implicitHeight, 420)
        contentWidth: availableWidth

        ColumnLayout {
            id: detailsColumn
            width: parent.width
            spacing: Theme.spacing

            Repeater {
                model: dialog.rows
                delegate: Loader {
                    required property var modelData
                    Layout.fillWidth: true
                    sourceComponent: dialog.asFields ? fieldRow : pairRow

                    Component {
                        id: fieldRow
                        ColumnLayout {
                            spacing: Theme.spacingHair
                            Label { textFormat: Text.PlainText; text: modelData.label; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
                            TextArea {
                                objectName: "detailField"
                                Layout.fillWidth: true
                                readOnly: true
                                wrapMode: TextEdit.Wrap
                                text: modelData.value
                                Accessible.name: modelData.label
                            }
                        }
                    }
                    Component {
                        id: pairRow
                        RowLayout {
                            spacing: Theme.spacingSmall
                            Label {
                                textFormat: Text.PlainText
                                text: modelData.label
                                font.bold: true
                            }
                            Label {
                                textFormat: Text.PlainText
                                objectName: "detailValue"
                                Layout.fillWidth: true
                                text: modelData.value
                                font.bold: modelData.bold
                                color: modelData.colour
                                horizontalAlignment: Text.AlignRight
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }
            MenuSeparator {
                Layout.fillWidth: true
                visible: dialog.hasItems
            }
            Label {
                textFormat: Text.PlainText
                visible: dialog.hasItems
                text: "Items:"
                font.bold: true
            }
            Label {
                textFormat: Text.PlainText
                objectName: "noItemsText"
                visible: dialog.hasItems && dialog.items.length === 0
                text: "No items"
                color: Theme.textDisabled
            }
            Repeater {
                model: dialog.items
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Label {
                        textFormat: Text.PlainText
                        objectName: "itemName"
                        Layout.fillWidth: true
                        text: modelData.label
                        elide: Text.ElideRight
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "itemTotal"
                        text: modelData.value
                    }
                }
            }
        }
    }

    footer: DialogActions {
        Button {
            objectName: "closeButton"
            text: "Close"
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "editButton"
            visible: dialog.canEdit
            text: "Edit"
            flat: true
            onClicked: dialog.answer(state => state.edit())
        }
        Button {
            objectName: "deleteButton"
            visible: dialog.canDelete
            enabled: !dialog.listState.isWriting
            text: "Delete"
            flat: true
            Material.foreground: Theme.danger
            onClicked: dialog.dialogState.remove()
        }
    }
}

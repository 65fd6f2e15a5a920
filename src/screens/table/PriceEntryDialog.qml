// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// Shows a PriceEntryDialogState: the price and quantity of a product sold without a price.
// "Add" keeps the dialog open while the state refuses the entry.
AwaitedDialog {
    id: dialog

    property string productName

    function add() {
        // An accepted entry closes the dialog through the state's closed signal.
        dialogState.add(priceField.text, quantityField.text)
    }

    objectName: "priceEntryDialog"
    preferredWidth: Theme.compactDialogWidth
    Component.onCompleted: productName = dialogState.productName
    onOpened: priceField.forceActiveFocus()

    ColumnLayout {
        width: dialog.availableWidth
        spacing: Theme.spacing

        Label {
            textFormat: Text.PlainText
            objectName: "priceProductName"
            Layout.fillWidth: true
            text: dialog.productName
            font.pixelSize: Theme.fontSubtitle
            font.bold: true
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingLarge

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label { textFormat: Text.PlainText; text: "Price (RM)"; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
                TextField {
                    id: priceField
                    objectName: "priceField"
                    Layout.fillWidth: true
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    validator: RegularExpressionValidator { regularExpression: /\d{0,7}([.]\d{0,2})?/ }
                    SelectOnEntry.enabled: true
                    Accessible.name: "Price (RM)"
                    onAccepted: dialog.add()
                }
            }
            ColumnLayout {
                Layout.preferredWidth: 80
                spacing: 0
                Label { textFormat: Text.PlainText; text: "Qty"; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
                TextField {
                    id: quantityField
                    objectName: "quantityField"
                    Layout.fillWidth: true
                    text: "1"
                    inputMethodHints: Qt.ImhDigitsOnly
                    validator: RegularExpressionValidator { regularExpression: /\d{0,4}/ }
                    SelectOnEntry.enabled: true
                    Accessible.name: "Qty"
                    onAccepted: dialog.add()
                }
            }
        }

        NumberPad {
            id: pad
            Layout.fillWidth: true
            fields: [quantityField, priceField]
            decimals: pad.target === priceField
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
            objectName: "addButton"
            text: "Add"
            onClicked: dialog.add()
        }
    }
}

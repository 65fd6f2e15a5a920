// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The card bound to the table's order: typed into the field (Enter validates it), with what
// the card means below it and the card search, the NFC scan and the validation at its end.
RowLayout {
    id: bar

    required property RestaurantTableScreenState tableState

    spacing: Theme.spacingTiny

    ColumnLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingHair

        TextField {
            objectName: "cardField"
            Layout.fillWidth: true
            placeholderText: "Card Number / Name"
            text: bar.tableState.cardNumberText
            Accessible.name: placeholderText
            onTextEdited: bar.tableState.cardNumberText = text
            onAccepted: bar.tableState.cards.validateCard(text)
        }
        Label {
            textFormat: Text.PlainText
            objectName: "cardHelperText"
            Layout.fillWidth: true
            visible: text !== ""
            text: bar.tableState.cardHelperText
            font.pixelSize: Theme.fontCaption
            color: Theme.textHint
            wrapMode: Text.Wrap
        }
    }

    IconButton {
        objectName: "searchCardsButton"
        glyph: Icons.personSearch
        tip: "Search cards by name or UID"
        onClicked: bar.tableState.cards.searchCards()
    }
    IconButton {
        objectName: "scanCardButton"
        glyph: Icons.nfc
        tip: "Scan NFC card"
        onClicked: bar.tableState.cards.scanNfcCard()
    }
    IconButton {
        objectName: "linkCardButton"
        glyph: Icons.link
        tip: "Validate & Link card"
        Material.foreground: Theme.primary
        onClicked: bar.tableState.cards.validateCard(bar.tableState.cardNumberText)
    }
}

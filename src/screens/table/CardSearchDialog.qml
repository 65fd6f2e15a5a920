// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// Shows a CardSearchDialogState: the card directory searched by name, number or UID; tapping
// a card puts its number into the card field. The state may go before the dialog has faded
// out, so every binding to it allows for its absence.
AwaitedDialog {
    id: dialog

    readonly property bool searching: dialogState?.searching ?? false

    objectName: "cardSearchDialog"
    preferredWidth: 400
    onOpened: queryField.forceActiveFocus()

    ColumnLayout {
        width: dialog.availableWidth
        spacing: Theme.spacingSmall

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingTiny

            TextField {
                id: queryField

                objectName: "cardQueryField"
                Layout.fillWidth: true
                leftPadding: 40
                placeholderText: "Search by Name or UID..."
                Accessible.name: placeholderText
                onTextEdited: if (dialog.dialogState) dialog.dialogState.query = text
                onAccepted: dialog.dialogState?.search()

                Label {
                    textFormat: Text.PlainText
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.spacingSmall
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: Icons.family
                    font.pixelSize: Theme.fontTitleLarge
                    text: Icons.search
                    color: Theme.textHint
                }
            }
            // The send button, or the spinner in its place while a search runs.
            Item {
                implicitWidth: sendButton.implicitWidth
                implicitHeight: sendButton.implicitHeight

                IconButton {
                    id: sendButton
                    objectName: "cardSearchButton"
                    visible: !dialog.searching
                    glyph: Icons.send
                    tip: "Search"
                    onClicked: dialog.dialogState?.search()
                }
                BusyIndicator {
                    objectName: "cardSearchProgress"
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    visible: dialog.searching
                    running: visible
                }
            }
        }

        Label {
            textFormat: Text.PlainText
            objectName: "noCardsText"
            Layout.alignment: Qt.AlignHCenter
            visible: dialog.dialogState?.showsNoCards ?? false
            text: "No cards found."
            color: Theme.textHint
        }

        ListView {
            objectName: "cardResults"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 320)
            clip: true
            model: dialog.dialogState?.results ?? null

            delegate: ItemDelegate {
                id: result

                required property int index
                required property string customNumber
                required property string uidText

                objectName: "cardResult"
                width: ListView.view.width
                text: customNumber
                Accessible.name: customNumber + " " + uidText
                onClicked: {
                    const row = result.index
                    dialog.answer(state => state.choose(row))
                }

                contentItem: Column {
                    spacing: Theme.spacingHair
                    Label {
                        textFormat: Text.PlainText
                        text: result.customNumber
                        font.bold: true
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: result.uidText
                        font.pixelSize: Theme.fontCaption
                        color: Theme.textHint
                    }
                }
            }
        }
    }

    footer: DialogActions {
        PrimaryButton {
            objectName: "closeButton"
            text: "Close"
            onClicked: dialog.close()
        }
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// The body of a back-office list screen: the search field (when there is a hint for it), then
// the spinner while loading, the empty text, or the cards. A card's tap calls opened(index).
ColumnLayout {
    id: body

    required property var listState
    required property string searchHint
    required property string emptyText

    signal opened(int index)

    spacing: 0

    TextField {
        id: searchField

        objectName: "searchField"
        Layout.fillWidth: true
        Layout.margins: Theme.spacing
        visible: body.searchHint !== ""
        leftPadding: 44
        placeholderText: body.searchHint
        Accessible.name: body.searchHint
        text: body.listState.searchQuery
        onTextEdited: body.listState.searchQuery = text
        background: Rectangle {
            radius: 6
            color: Theme.surface
            border.width: searchField.activeFocus ? 2 : 1
            border.color: searchField.activeFocus ? Theme.primary : Theme.textDisabled
        }
        Label {
            textFormat: Text.PlainText
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacing
            anchors.verticalCenter: parent.verticalCenter
            font.family: Icons.family
            font.pixelSize: Theme.fontTitleLarge
            text: Icons.search
            color: Theme.textHint
        }
    }
    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        ScreenBusyIndicator {
            objectName: "listProgress"
            anchors.centerIn: parent
            visible: body.listState.isLoading
        }
        Label {
            textFormat: Text.PlainText
            objectName: "emptyText"
            anchors.centerIn: parent
            visible: !body.listState.isLoading && list.count === 0
            text: body.emptyText
            font.pixelSize: Theme.fontSubtitle
            color: Theme.textSecondary
        }
        ListView {
            id: list

            objectName: "recordList"
            anchors.fill: parent
            visible: !body.listState.isLoading && count > 0
            clip: true
            model: body.listState.cards
            bottomMargin: 88
            ScrollBar.vertical: ScrollBar {}
            delegate: RecordCardDelegate {
                width: list.width
                onClicked: body.opened(index)
            }
        }
    }
}

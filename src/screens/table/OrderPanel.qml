// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The order of the table: its lines, the total, and the hand-over buttons. Shown beside the
// menu on a wide window and in the bottom sheet on a narrow one.
Rectangle {
    id: panel

    required property RestaurantTableScreenState tableState

    radius: 12
    color: Theme.surface
    border.color: Theme.outline

    // A button with an icon before its text; while busy a small spinner takes the icon's place.
    component ActionButton: Button {
        id: action

        required property string glyph
        property bool busy: false
        property color tint: Theme.primary

        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: Theme.largeActionHeight
        highlighted: true
        Material.accent: tint
        font.capitalization: Font.MixedCase

        contentItem: Item {
            implicitWidth: content.implicitWidth
            implicitHeight: content.implicitHeight
            Row {
                id: content
                anchors.centerIn: parent
                spacing: Theme.spacingCompact
                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    Label {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        visible: !action.busy
                        font.family: Icons.family
                        font.pixelSize: Theme.fontTitle
                        text: action.glyph
                        color: action.enabled ? Theme.textOnPrimary : Theme.textDisabled
                    }
                    ScreenBusyIndicator {
                        objectName: "busyIndicator"
                        anchors.fill: parent
                        visible: action.busy
                        padding: 0
                        Material.accent: action.enabled ? Theme.textOnPrimary : Theme.textDisabled
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: action.text
                    font: action.font
                    color: action.enabled ? Theme.textOnPrimary : Theme.textDisabled
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.spacing
        spacing: Theme.spacingSmall

        Label {
            textFormat: Text.PlainText
            text: "Current Order"
            font.pixelSize: Theme.fontTitleSmall
            font.bold: true
        }

        ListView {
            id: lines

            objectName: "orderLines"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: panel.tableState.cart
            delegate: OrderLine {
                objectName: "orderLine"
                width: lines.width
                tableState: panel.tableState
            }
            ScrollBar.vertical: ScrollBar {}

            Label {
                textFormat: Text.PlainText
                objectName: "emptyOrderText"
                anchors.centerIn: parent
                visible: lines.count === 0
                text: "No items"
                font.pixelSize: Theme.fontBodyLarge
                color: Theme.textDisabled
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.outline
        }

        RowLayout {
            Layout.fillWidth: true
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: "Total"
                font.pixelSize: Theme.fontTitleSmall
                font.bold: true
            }
            Label {
                textFormat: Text.PlainText
                objectName: "orderTotalText"
                text: panel.tableState.orderTotalText
                font.pixelSize: Theme.fontTitle
                font.bold: true
                color: Theme.primary
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingSmall

            ActionButton {
                objectName: "kitchenButton"
                text: panel.tableState.isSending ? "Kitchen" : "To Kitchen"
                glyph: Icons.print
                busy: panel.tableState.isSending
                enabled: !panel.tableState.isSending && !panel.tableState.isProcessing
                tint: Theme.warningStrong
                onClicked: panel.tableState.sendToKitchen()
            }
            ActionButton {
                objectName: "holdButton"
                text: "Hold"
                glyph: Icons.save
                enabled: !panel.tableState.isSending && !panel.tableState.isProcessing
                tint: Theme.neutralAction
                onClicked: panel.tableState.holdOrder()
            }
            ActionButton {
                objectName: "settleButton"
                visible: panel.tableState.cashierMode
                text: "Settle"
                glyph: Icons.pointOfSale
                busy: panel.tableState.isProcessing
                enabled: !panel.tableState.isProcessing && !panel.tableState.isSending
                tint: Theme.successStrong
                onClicked: panel.tableState.chooseCashierAction("settle")
            }
        }
    }
}

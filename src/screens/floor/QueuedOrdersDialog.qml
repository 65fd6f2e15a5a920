// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The restaurant orders this till has not delivered and the counter sales the server refused:
// table, time, lines, then why; a refused one can be queued again or discarded, and one whose
// bill was closed or moved meanwhile can be added on purpose to the bill the table holds now.
Dialog {
    id: dialog

    required property QueuedOrdersState queue

    objectName: "queuedOrdersDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, parent ? parent.width - 32 : 560)
    modal: true
    title: "Queued Orders"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: destroy()
    Component.onCompleted: queue.reload()

    contentItem: ListView {
        id: list

        objectName: "queuedOrdersList"
        // Room for the empty list's line too, once the last order has gone.
        implicitHeight: count === 0 ? emptyText.implicitHeight : Math.min(contentHeight, 420)
        clip: true
        spacing: Theme.spacingSmall
        model: dialog.queue.orders

        Label {
            textFormat: Text.PlainText
            id: emptyText

            anchors.centerIn: parent
            visible: list.count === 0
            text: "No orders are waiting."
            color: Theme.textSecondary
        }

        delegate: Frame {
            required property var orderId
            required property string tableName
            required property string linesText
            required property string ageText
            required property string timeText
            required property bool sale
            required property bool refused
            required property string reasonText
            required property bool billChanged
            required property bool addable

            width: ListView.view.width

            ColumnLayout {
                anchors.fill: parent
                spacing: Theme.spacingTiny

                RowLayout {
                    Layout.fillWidth: true
                    Label { textFormat: Text.PlainText; objectName: "queuedOrderTable"; text: tableName; font.bold: true; Layout.fillWidth: true }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "queuedOrderTime"
                        text: timeText === "" ? ageText : qsTr("%1, %2").arg(timeText).arg(ageText)
                        color: Theme.textSecondary
                    }
                }
                Label { textFormat: Text.PlainText; objectName: "queuedOrderLines"; text: linesText; wrapMode: Text.Wrap; Layout.fillWidth: true }
                Label {
                    textFormat: Text.PlainText
                    objectName: "queuedOrderReason"
                    text: reasonText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    color: refused ? Theme.dangerDark : Theme.textSecondary
                }
                RowLayout {
                    visible: refused
                    Layout.alignment: Qt.AlignRight
                    Button {
                        objectName: "retryButton"
                        visible: !billChanged
                        text: "Retry"
                        flat: true
                        onClicked: dialog.queue.retry(orderId, sale)
                    }
                    Button {
                        objectName: "addToNewBillButton"
                        visible: billChanged
                        enabled: addable
                        text: qsTr("Add to the table's new bill")
                        flat: true
                        onClicked: dialog.queue.addToNewBill(orderId)
                    }
                    Button {
                        objectName: "discardButton"
                        text: "Discard"
                        flat: true
                        Material.foreground: Theme.danger
                        onClicked: dialog.queue.discard(orderId, sale)
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        PrimaryButton {
            objectName: "closeButton"
            text: "Close"
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}

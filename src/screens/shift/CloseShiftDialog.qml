// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// Shows a CloseShiftDialogState: the Z-report figures, the counted cash with its variance,
// the note, the raw status data, and the day close.
Dialog {
    id: dialog

    required property var dialogState

    objectName: "closeShiftDialog"
    parent: Overlay.overlay
    // Above the on-screen keyboard while the note is typed.
    readonly property KeyboardRoom keyboardRoom: KeyboardRoom { item: dialog.contentItem }
    readonly property real roomHeight: parent ? parent.height - keyboardRoom.height : 0
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((roomHeight - height) / 2) : 0
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: Theme.spacingXLarge
    topPadding: Theme.spacingWide
    height: Math.min(implicitHeight, parent ? roomHeight - 48 : implicitHeight)

    Component { id: confirmationDialog; ConfirmationDialog {} }
    Connections {
        target: dialog.dialogState
        function onNotice(text, msec, colour) { Notices.show(text, msec, colour) }
        function onConfirmationRequested(question) {
            // In the overlay: a question still open outlives this dialog and is answered.
            confirmationDialog.createObject(dialog.parent, { dialogState: question }).open()
        }
        function onFinished() { dialog.close() }
    }
    // Its state goes as soon as the dialog is done, so the dialog leaves at once too.
    exit: null
    onClosed: dialog.destroy()

    component InfoRow: RowLayout {
        required property string label
        required property string value
        Layout.fillWidth: true
        Label { textFormat: Text.PlainText; text: parent.label; color: Theme.textHint; font.pixelSize: Theme.fontLabel; Layout.fillWidth: true }
        Label { textFormat: Text.PlainText; text: parent.value; font.pixelSize: Theme.fontLabel; font.weight: Font.DemiBold }
    }

    component MetricRow: RowLayout {
        required property string label
        required property string amount
        property color amountColour: Material.foreground
        Layout.fillWidth: true
        Label { textFormat: Text.PlainText; text: parent.label; font.pixelSize: Theme.fontBody; font.weight: Font.Medium; Layout.fillWidth: true }
        Label { textFormat: Text.PlainText; text: parent.amount; font.pixelSize: Theme.fontBody; font.bold: true; color: parent.amountColour }
    }

    component NoticeBox: Rectangle {
        id: box
        required property color tint
        required property color edge
        required property string glyph
        default property alias content: boxColumn.data
        Layout.fillWidth: true
        implicitHeight: boxRow.implicitHeight + 24
        radius: 8
        color: tint
        border.color: edge
        RowLayout {
            id: boxRow
            anchors.fill: parent
            anchors.margins: Theme.spacing
            spacing: Theme.spacingMedium
            Label {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignTop
                font.family: Icons.family
                font.pixelSize: Theme.fontTitleLarge
                text: box.glyph
                color: box.edge
            }
            ColumnLayout {
                id: boxColumn
                Layout.fillWidth: true
                spacing: Theme.spacingTiny
            }
        }
    }

    // The loading view: nothing but the progress and "Cancel".
    contentItem: Loader {
        sourceComponent: dialog.dialogState.loading ? loadingView : reportView
    }

    Component {
        id: loadingView
        ColumnLayout {
            spacing: Theme.spacingLarge
            BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: true }
            Label {
                textFormat: Text.PlainText
                objectName: "fetchingLabel"
                Layout.alignment: Qt.AlignHCenter
                text: "Fetching Shift Summary..."
                font.pixelSize: Theme.fontBodyLarge
            }
            Button {
                objectName: "loadingCancelButton"
                Layout.alignment: Qt.AlignHCenter
                text: "Cancel"
                font.capitalization: Font.MixedCase
                flat: true
                onClicked: dialog.dialogState.cancel()
            }
        }
    }

    Component {
        id: reportView
        // The counted cash's pad beside the report, in sight however far it is scrolled.
        GridLayout {
            columns: 2
            rowSpacing: Theme.spacing
            columnSpacing: Theme.spacingLarge

            // Title row.
            RowLayout {
                Layout.fillWidth: true
                Layout.columnSpan: 2
                spacing: Theme.spacingMedium
                Label {
                    textFormat: Text.PlainText
                    font.family: Icons.family
                    font.pixelSize: Theme.fontDisplaySmall
                    text: Icons.summarize
                    color: Theme.info
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: "Close Day / Z-Report"
                    font.pixelSize: Theme.fontTitle
                    font.bold: true
                }
                ToolButton {
                    objectName: "refreshMetricsButton"
                    enabled: !dialog.dialogState.busy
                    font.family: Icons.family
                    font.pixelSize: Theme.fontTitleLarge
                    text: Icons.refresh
                    ToolTip.visible: hovered
                    ToolTip.text: "Refresh Metrics"
                    Accessible.name: "Refresh Metrics"
                    onClicked: dialog.dialogState.fetch()
                }
            }

            ScrollView {
                id: scroller

                // Scrolls so that item shows near the top, its label above it.
                function bringIntoView(item) {
                    const top = item.mapToItem(column, 0, 0).y - 120
                    contentItem.contentY = Math.max(0, Math.min(top, column.height - height))
                }

                Layout.preferredWidth: 500
                Layout.fillHeight: true
                // As tall as the window allows; the raw data at the bottom scrolls into view.
                Layout.preferredHeight: Math.min(column.implicitHeight, (dialog.parent ? dialog.roomHeight : 800) - 220)
                contentWidth: 500
                clip: true

                ColumnLayout {
                    id: column
                    width: 480
                    spacing: Theme.spacingMedium

                    NoticeBox {
                        objectName: "errorBox"
                        visible: dialog.dialogState.showErrorBox
                        tint: Theme.dangerSurface
                        edge: Theme.danger
                        glyph: Icons.error
                        Label {
                            textFormat: Text.PlainText
                            objectName: "errorText"
                            Layout.fillWidth: true
                            text: dialog.dialogState.errorText
                            color: Theme.danger
                            font.pixelSize: Theme.fontLabel
                            font.bold: true
                            wrapMode: Text.Wrap
                        }
                    }
                    NoticeBox {
                        objectName: "restrictedBox"
                        visible: dialog.dialogState.showRestricted
                        tint: Theme.warningSurface
                        edge: Theme.warning
                        glyph: Icons.lock
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: "Restricted: This shift was opened by another staff member. Only the owner or a supervisor can close it."
                            color: Theme.warningDeep
                            font.pixelSize: Theme.fontCaption
                            font.bold: true
                            wrapMode: Text.Wrap
                        }
                    }
                    NoticeBox {
                        objectName: "serverUpdateBox"
                        visible: dialog.dialogState.showServerUpdate
                        tint: Theme.dangerSurface
                        edge: Theme.danger
                        glyph: Icons.warning
                        Label {
                            textFormat: Text.PlainText
                            text: "SERVER UPDATE REQUIRED"
                            color: Theme.danger
                            font.pixelSize: Theme.fontLabel
                            font.bold: true
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: "The server is running an old version. Summary metrics are unavailable until you update PosApiController."
                            color: Theme.dangerDeep
                            font.pixelSize: Theme.fontTiny
                            wrapMode: Text.Wrap
                        }
                    }

                    NoticeBox {
                        objectName: "openBillsBox"
                        visible: dialog.dialogState.openBills.length > 0 || dialog.dialogState.openBillsUnknown !== ""
                        tint: Theme.warningSurface
                        edge: Theme.warning
                        glyph: Icons.restaurant
                        Label {
                            textFormat: Text.PlainText
                            text: dialog.dialogState.openBills.length > 0 ? "Tables with open bills" : dialog.dialogState.openBillsUnknown
                            color: Theme.warningDeep
                            font.pixelSize: Theme.fontLabel
                            font.bold: true
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                        }
                        Repeater {
                            model: dialog.dialogState.openBills
                            InfoRow {
                                required property var modelData
                                objectName: "openBillRow"
                                label: modelData.name
                                value: modelData.amount
                            }
                        }
                    }

                    InfoRow { objectName: "openedByRow"; label: "Opened By"; value: dialog.dialogState.openedBy }
                    InfoRow { objectName: "openTimeRow"; label: "Open Time"; value: dialog.dialogState.openTime }
                    InfoRow { objectName: "closeTimeRow"; label: "Close Time"; value: dialog.dialogState.closeTime }

                    MenuSeparator { Layout.fillWidth: true }

                    MetricRow { label: "Opening Cash"; amount: dialog.dialogState.openingCashText }
                    MetricRow { label: "Total Cash Sales"; amount: dialog.dialogState.cashSalesText }
                    MetricRow {
                        objectName: "netCashRow"
                        visible: dialog.dialogState.showNetCash
                        label: "Cash In/Out (Net)"
                        amount: dialog.dialogState.netCashText
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: "Total Cash & Digital Sales"
                            color: Theme.textSubtle
                            font.pixelSize: Theme.fontLabel
                            font.bold: true
                        }
                        Label {
                            textFormat: Text.PlainText
                            text: dialog.dialogState.totalSalesText
                            color: Theme.textSubtle
                            font.pixelSize: Theme.fontLabel
                            font.bold: true
                        }
                    }
                    Label {
                        textFormat: Text.PlainText
                        visible: dialog.dialogState.showBreakdown
                        text: "Breakdown:"
                        color: Theme.textHint
                        font.pixelSize: Theme.fontTiny
                        font.bold: true
                    }
                    Repeater {
                        model: dialog.dialogState.breakdown
                        delegate: RowLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.leftMargin: Theme.spacingLarge
                            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.method; color: Theme.textHint; font.pixelSize: Theme.fontCaption }
                            Label { textFormat: Text.PlainText; text: modelData.amount; font.pixelSize: Theme.fontCaption }
                        }
                    }

                    MenuSeparator { Layout.fillWidth: true }

                    MetricRow {
                        label: "Total Discount Given"
                        amount: dialog.dialogState.totalDiscountText
                        amountColour: Theme.warningDeep
                    }

                    Rectangle {
                        objectName: "expectedCashCard"
                        Layout.fillWidth: true
                        Layout.topMargin: Theme.spacingTiny
                        implicitHeight: 64
                        radius: 12
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0.0; color: Theme.infoDark }
                            GradientStop { position: 1.0; color: Theme.infoLight }
                        }
                        RowLayout {
                            anchors.fill: parent
                            anchors.margins: Theme.spacingLarge
                            Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Expected Cash"; color: Theme.textOnPrimary; font.pixelSize: Theme.fontTitleSmall; font.bold: true }
                            Label {
                                textFormat: Text.PlainText
                                objectName: "expectedCashText"
                                text: dialog.dialogState.expectedText
                                color: Theme.textOnPrimary
                                font.pixelSize: Theme.fontTitleSmall
                                font.bold: true
                            }
                        }
                    }

                    Label {
                        textFormat: Text.PlainText
                        Layout.topMargin: Theme.spacingCompact
                        text: "Actual Counted Cash"
                        color: Theme.info
                        font.bold: true
                        font.pixelSize: Theme.fontBody
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: "Enter the physical cash amount in the drawer."
                        color: Theme.textHint
                        font.pixelSize: Theme.fontCaption
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 60
                        radius: 10
                        color: Theme.infoSurface
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: Theme.spacingLarge
                            anchors.rightMargin: Theme.spacingLarge
                            Label { textFormat: Text.PlainText; text: "RM "; color: Theme.info; font.pixelSize: Theme.fontTitleLarge; font.bold: true }
                            TextField {
                                id: countedCashField
                                objectName: "countedCashField"
                                Layout.fillWidth: true
                                text: dialog.dialogState.countedCash
                                font.pixelSize: Theme.fontHeadlineLarge
                                font.bold: true
                                color: Theme.info
                                inputMethodHints: Qt.ImhFormattedNumbersOnly
                                SelectOnEntry.enabled: true
                                background: null
                                Accessible.name: "Actual Counted Cash"
                                onTextEdited: dialog.dialogState.countedCash = text
                                // The pad beside the report types here: the field comes into view.
                                onActiveFocusChanged: if (activeFocus) scroller.bringIntoView(this)
                            }
                        }
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "countedCashError"
                        visible: text !== ""
                        text: dialog.dialogState.countedCashError
                        color: Theme.danger
                        font.pixelSize: Theme.fontCaption
                        font.bold: true
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: Theme.spacingTiny
                        Label { textFormat: Text.PlainText; Layout.fillWidth: true; text: "Variance"; font.pixelSize: Theme.fontSubtitle; font.weight: Font.DemiBold }
                        Rectangle {
                            objectName: "varianceChip"
                            readonly property color tone: dialog.dialogState.varianceBalanced ? Theme.success : Theme.danger
                            implicitWidth: varianceText.implicitWidth + 28
                            implicitHeight: varianceText.implicitHeight + 12
                            radius: height / 2
                            color: dialog.dialogState.varianceBalanced ? Theme.successSurface : Theme.dangerSurface
                            border.color: tone
                            Label {
                                textFormat: Text.PlainText
                                id: varianceText
                                objectName: "varianceText"
                                anchors.centerIn: parent
                                text: dialog.dialogState.varianceText
                                color: parent.tone
                                font.pixelSize: Theme.fontBodyLarge
                                font.bold: true
                            }
                        }
                    }

                    Label {
                        textFormat: Text.PlainText
                        Layout.topMargin: Theme.spacingTiny
                        text: "Closing Note (Optional)"
                        color: Theme.textSecondary
                        font.pixelSize: Theme.fontCaption
                    }
                    TextArea {
                        objectName: "noteField"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 72
                        placeholderText: "Reason for variance, etc."
                        text: dialog.dialogState.note
                        wrapMode: TextEdit.Wrap
                        Accessible.name: "Closing Note (Optional)"
                        // Once the keyboard has risen and the report has shrunk above it.
                        onActiveFocusChanged: if (activeFocus) Qt.callLater(scroller.bringIntoView, this)
                        onTextChanged: if (text !== dialog.dialogState.note) dialog.dialogState.note = text
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            textFormat: Text.PlainText
                            objectName: "debugLine"
                            Layout.fillWidth: true
                            text: dialog.dialogState.debugLine
                            color: Theme.textDisabled
                            font.pixelSize: Theme.fontMicro
                            font.italic: true
                        }
                        ToolButton {
                            objectName: "refreshRawButton"
                            font.family: Icons.family
                            font.pixelSize: Theme.fontSubtitle
                            text: Icons.refresh
                            implicitWidth: 32
                            implicitHeight: 32
                            ToolTip.visible: hovered
                            ToolTip.text: "Refresh Raw Status"
                            Accessible.name: "Refresh Raw Status"
                            onClicked: dialog.dialogState.refreshRawStatus()
                        }
                    }

                    MenuSeparator { Layout.fillWidth: true }
                    Label {
                        textFormat: Text.PlainText
                        text: "TECHNICAL DEBUG (RAW DATA)"
                        color: Theme.textHint
                        font.pixelSize: Theme.fontTiny
                        font.bold: true
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: rawText.implicitHeight + 16
                        radius: 6
                        color: Theme.divider
                        TextEdit {
                            id: rawText
                            objectName: "rawText"
                            anchors.fill: parent
                            anchors.margins: Theme.spacingSmall
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.WrapAnywhere
                            font.family: "monospace"
                            font.pixelSize: Theme.fontMicro
                            color: Theme.textStrong
                            text: dialog.dialogState.rawText
                        }
                    }
                }
            }

            NumberPad {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 280
                fields: [countedCashField]
            }

            // Actions.
            RowLayout {
                Layout.fillWidth: true
                Layout.columnSpan: 2
                Layout.topMargin: Theme.spacingSmall
                spacing: Theme.spacingSmall
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "cancelButton"
                    text: "Cancel"
                    font.capitalization: Font.MixedCase
                    flat: true
                    enabled: !dialog.dialogState.busy
                    onClicked: dialog.dialogState.cancel()
                }
                Button {
                    id: closeButton
                    objectName: "completeDayCloseButton"
                    enabled: dialog.dialogState.canClose
                    text: "COMPLETE DAY CLOSE"
                    font.bold: true
                    Material.background: Theme.info
                    Material.foreground: Theme.textOnPrimary
                    highlighted: true
                    contentItem: Item {
                        implicitWidth: closeLabel.implicitWidth
                        implicitHeight: closeLabel.implicitHeight
                        Label {
                            textFormat: Text.PlainText
                            id: closeLabel
                            anchors.centerIn: parent
                            visible: !dialog.dialogState.busy
                            text: closeButton.text
                            font: closeButton.font
                            color: closeButton.enabled ? Theme.textOnPrimary : Theme.textDisabled
                        }
                        BusyIndicator {
                            anchors.centerIn: parent
                            visible: dialog.dialogState.busy
                            running: visible
                            width: 24
                            height: 24
                            padding: 0
                            Material.accent: Theme.textOnPrimary
                        }
                    }
                    onClicked: dialog.dialogState.completeDayClose()
                }
            }
        }
    }
}

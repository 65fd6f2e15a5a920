// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Tallyvane

// The restaurant floor: the tables with their status, card and open bill, the search by name,
// card number or UID, sync and the customer display's controls. While no shift is open, the
// open-shift overlay for cashiers and a closed-shift notice for everybody else.
ScreenPage {
    id: screen

    objectName: "restaurantScreen"
    title: "Restaurant Floor"
    header.visible: floorState.mode !== RestaurantScreenState.OpenShift

    property bool _shiftAsked: false

    RestaurantScreenState {
        id: floorState
        onNotice: (text, msec, colour) => Notices.show(text, msec, colour)
    }
    Component { id: queuedOrdersDialog; QueuedOrdersDialog {} }
    Component { id: confirmationDialog; ConfirmationDialog {} }
    Connections {
        target: floorState.queue
        function onConfirmationRequested(dialog) {
            confirmationDialog.createObject(screen, { dialogState: dialog }).open()
        }
        function onNotice(text) { Notices.show(text) }
    }
    Component.onCompleted: floorState.loadTables()

    // The shift state, once, after the first frame.
    Connections {
        target: screen.Window.window
        enabled: !screen._shiftAsked
        function onFrameSwapped() {
            screen._shiftAsked = true
            floorState.checkShiftStatusInBackground()
        }
    }

    titleExtras: Label {
        textFormat: Text.PlainText
        objectName: "connectivityMark"
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        visible: floorState.mode === RestaurantScreenState.Floor
        font.family: Icons.family
        font.pixelSize: Theme.fontTitleLarge
        text: PosProvider.isOnline ? Icons.cloudDone : Icons.cloudOff
        color: PosProvider.isOnline ? Theme.onlineIndicator : Theme.offlineIndicator
        ToolTip.visible: markHover.hovered
        ToolTip.text: PosProvider.isOnline ? "Online" : "Offline Mode - Transactions will sync later"
        HoverHandler { id: markHover }
    }

    actions: [
        // How many orders wait to be delivered and how many were refused; the list on a tap.
        ToolButton {
            objectName: "queuedOrdersButton"
            visible: floorState.mode === RestaurantScreenState.Floor && floorState.queue.summaryText !== ""
            text: floorState.queue.summaryText
            Material.foreground: floorState.queue.refusedCount > 0 ? Theme.attentionOnPrimary : Theme.textOnPrimary
            rightPadding: refusedBadge.visible ? refusedBadge.width + 2 * Theme.spacingSmall : leftPadding
            Accessible.name: text
            onClicked: queuedOrdersDialog.createObject(screen, { queue: floorState.queue }).open()

            CountBadge {
                id: refusedBadge
                objectName: "refusedBadge"
                anchors.right: parent.right
                anchors.rightMargin: Theme.spacingSmall
                anchors.verticalCenter: parent.verticalCenter
                count: floorState.queue.refusedCount
            }
        },
        ToolButton {
            objectName: "monitorButton"
            visible: floorState.mode === RestaurantScreenState.Floor
            font.family: Icons.family
            font.pixelSize: Theme.fontHeadline
            text: Icons.monitor
            ToolTip.visible: hovered
            ToolTip.text: "Monitor (Long press to Force Move)"
            Accessible.name: "Monitor (Long press to Force Move)"
            onClicked: floorState.toggleCustomerDisplay()
            onPressAndHold: floorState.forceCustomerDisplayMove()
        },
        ToolButton {
            objectName: "syncButton"
            visible: floorState.mode === RestaurantScreenState.Floor
            font.family: Icons.family
            font.pixelSize: Theme.fontHeadline
            text: Icons.sync
            ToolTip.visible: hovered
            ToolTip.text: "Sync All Data"
            Accessible.name: "Sync All Data"
            onClicked: floorState.sync()
        },
        ToolButton {
            objectName: "refreshButton"
            visible: floorState.mode === RestaurantScreenState.Floor
            font.family: Icons.family
            font.pixelSize: Theme.fontHeadline
            text: Icons.refresh
            ToolTip.visible: hovered
            ToolTip.text: "Refresh Tables"
            Accessible.name: "Refresh Tables"
            onClicked: floorState.loadTables()
        }
    ]

    background: Rectangle { color: Theme.surfaceMuted }

    // The floor. Key events from inside it also feed the keyboard-emulating card reader.
    Item {
        id: floor

        objectName: "floorView"
        anchors.fill: parent
        visible: floorState.mode === RestaurantScreenState.Floor
        Keys.onPressed: event => screen.feedCardReader(event)

        RowLayout {
            id: searchRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: Theme.spacing
            spacing: Theme.spacing

            TextField {
                id: searchField

                objectName: "searchField"
                Layout.fillWidth: true
                leftPadding: 44
                rightPadding: clearButton.visible ? 44 : Theme.spacing
                topPadding: Theme.spacing
                bottomPadding: Theme.spacing
                placeholderText: "Search Table or Card (No/UID)..."
                background: Rectangle {
                    radius: 24
                    color: Theme.surface
                    border.width: searchField.activeFocus ? 2 : 1
                    border.color: searchField.activeFocus ? Theme.primary : Theme.outline
                }
                text: floorState.searchQuery
                Accessible.name: "Search Table or Card (No/UID)..."
                onTextEdited: floorState.searchQuery = text
                // Seen before the field takes the character; the field keeps it too.
                Keys.onPressed: event => {
                    screen.feedCardReader(event)
                    event.accepted = false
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
                ToolButton {
                    id: clearButton
                    objectName: "clearSearchButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: floorState.searchQuery !== ""
                    font.family: Icons.family
                    font.pixelSize: Theme.fontTitle
                    text: Icons.clear
                    Accessible.name: "Clear search"
                    onClicked: floorState.searchQuery = ""
                }
            }
            ScreenBusyIndicator {
                objectName: "scanProgress"
                visible: floorState.isScanning
                implicitWidth: 40
                implicitHeight: 40
            }
            RoundButton {
                objectName: "nfcButton"
                visible: !floorState.isScanning
                font.family: Icons.family
                font.pixelSize: Theme.fontHeadline
                text: Icons.nfc
                highlighted: true
                Material.accent: Theme.primary
                ToolTip.visible: hovered
                ToolTip.text: "Scan Card to Filter"
                Accessible.name: "Scan Card to Filter"
                onClicked: floorState.scanNfcSearch()
            }
        }

        LocalCopyBanner {
            id: localCopyBanner
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: searchRow.bottom
            anchors.leftMargin: Theme.spacing
            anchors.rightMargin: Theme.spacing
            text: floorState.isLoading || floorState.hasError ? "" : floorState.localCopyText
        }

        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: localCopyBanner.visible ? localCopyBanner.bottom : searchRow.bottom
            anchors.bottom: parent.bottom
            anchors.topMargin: Theme.spacingTiny

            ScreenBusyIndicator {
                objectName: "tablesProgress"
                anchors.centerIn: parent
                visible: floorState.isLoading
            }
            Label {
                textFormat: Text.PlainText
                objectName: "floorMessage"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 32)
                visible: !floorState.isLoading && (floorState.hasError || grid.count === 0)
                text: floorState.hasError ? floorState.errorMessage : "No matching tables found."
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: Theme.fontSubtitle
                color: Theme.textSecondary
            }

            GridView {
                id: grid

                readonly property int columns: floorState.columnsForWidth(screen.width)
                readonly property real tileRatio: floorState.tileRatioForWidth(screen.width)

                objectName: "tablesGrid"
                anchors.fill: parent
                // 8 around and 10 between: each cell keeps 5 on every side.
                anchors.margins: 3
                visible: !floorState.isLoading && !floorState.hasError && grid.count > 0
                clip: true
                cellWidth: width / columns
                cellHeight: (cellWidth - 10) / tileRatio + 10
                model: floorState.tiles
                // Pulled down past the top: reload.
                onDragEnded: if (contentY < originY - 80) floorState.loadTables()

                delegate: TableTile {
                    id: tile
                    width: grid.cellWidth
                    height: grid.cellHeight
                    onClicked: floorState.openTable(tile.tableId, tile.name)
                }
            }
        }
    }

    function feedCardReader(event) {
        floorState.handleKeyEvent(event.isAutoRepeat,
                                   event.key === Qt.Key_Return || event.key === Qt.Key_Enter,
                                   event.text)
    }

    // Everybody else on a closed day.
    ColumnLayout {
        objectName: "shiftClosedView"
        anchors.centerIn: parent
        visible: floorState.mode === RestaurantScreenState.ShiftClosed
        spacing: Theme.spacing

        Label {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            font.family: Icons.family
            font.pixelSize: Theme.iconHero
            text: Icons.lock
            color: Theme.warning
        }
        Label {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: "Shift is currently closed."
            font.pixelSize: Theme.fontHeadline
            font.bold: true
        }
        Label {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: "Please wait for a cashier to open the day."
            font.pixelSize: Theme.fontSubtitle
            color: Theme.textHint
        }
        Button {
            objectName: "checkStatusButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.spacingSmall
            text: "Check Status"
            highlighted: true
            Material.accent: Theme.primary
            leftPadding: 44
            onClicked: floorState.checkStatus()
            Label {
                textFormat: Text.PlainText
                anchors.left: parent.left
                anchors.leftMargin: Theme.spacingLarge
                anchors.verticalCenter: parent.verticalCenter
                font.family: Icons.family
                font.pixelSize: Theme.fontTitle
                text: Icons.refresh
                color: Theme.textOnPrimary
            }
        }
    }

    // Cashiers on a closed day: the whole screen opens the shift.
    Loader {
        anchors.fill: parent
        active: floorState.mode === RestaurantScreenState.OpenShift
        // The floor reloads by itself once the day is open.
        sourceComponent: OpenShiftOverlay {}
    }
}

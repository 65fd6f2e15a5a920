// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// Stands in for a selling screen while no shift is open: takes the cash float and opens the day.
Page {
    id: overlay

    objectName: "openShiftOverlay"
    background: Rectangle { color: Theme.surfaceMuted }

    OpenShiftOverlayState {
        id: overlayState
        onNotice: (text, msec, colour) => Notices.show(text, msec, colour)
    }

    header: ToolBar {
        Material.background: Theme.surface
        Material.elevation: 0
        Label {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: "Open Day / Shift"
            font.pixelSize: Theme.fontTitle
            font.bold: true
            color: Theme.textEmphasis
        }
    }

    Flickable {
        id: scroller

        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Pane {
            id: card

            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.height - height) / 2)
            width: Math.min(450, scroller.width - 32)
            padding: Theme.spacingHuge
            background: Item {
                // A soft shadow below the white card.
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -6
                    anchors.topMargin: -2
                    anchors.bottomMargin: -10
                    radius: 30
                    color: Theme.shadowFaint
                }
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -2
                    anchors.bottomMargin: -5
                    radius: 26
                    color: Theme.shadowSoft
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 24
                    color: Theme.surface
                }
            }

            // The whole card with its button fits a 768-pixel-high screen.
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacing

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    width: Theme.iconHero
                    height: Theme.iconHero
                    radius: width / 2
                    color: Theme.infoSurface
                    Label {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        font.family: Icons.family
                        font.pixelSize: Theme.iconLarge
                        text: Icons.store
                        color: Theme.info
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    text: "Start Your Day"
                    font.pixelSize: Theme.fontHeadline
                    font.bold: true
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: "Enter the initial cash amount in the drawer to open the shift."
                    color: Theme.textHint
                    font.pixelSize: Theme.fontBody
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.topMargin: Theme.spacingSmall
                    text: "Opening Cash (RM)"
                    color: Theme.textSecondary
                    font.pixelSize: Theme.fontLabel
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 72
                    radius: 16
                    color: Theme.surfaceMuted

                    Label {
                        textFormat: Text.PlainText
                        id: walletIcon
                        anchors.left: parent.left
                        anchors.leftMargin: Theme.spacingLarge
                        anchors.verticalCenter: parent.verticalCenter
                        font.family: Icons.family
                        font.pixelSize: Theme.fontHeadlineLarge
                        text: Icons.accountBalanceWallet
                        color: Theme.textHint
                    }
                    Row {
                        anchors.centerIn: parent
                        spacing: Theme.spacingTiny
                        Label {
                            textFormat: Text.PlainText
                            anchors.baseline: cashField.baseline
                            text: "RM "
                            font.pixelSize: Theme.fontTitle
                            font.bold: true
                            color: Theme.info
                        }
                        TextField {
                            id: cashField

                            objectName: "openingCashField"
                            // Grows with the digits, so "RM " stays right before them.
                            width: Math.min(260, Math.max(72, contentWidth + leftPadding + rightPadding + 8))
                            text: "0.00"
                            font.pixelSize: Theme.fontDisplayLarge
                            font.bold: true
                            color: Theme.info
                            horizontalAlignment: Text.AlignHCenter
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            SelectOnEntry.enabled: true
                            background: null
                            Accessible.name: "Opening Cash (RM)"
                            onAccepted: if (startButton.enabled) startButton.clicked()
                        }
                    }
                }
                NumberPad {
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingSmall
                    keySize: Theme.touchTarget
                    fields: [cashField]
                }
                Button {
                    id: startButton

                    objectName: "startShiftButton"
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingSmall
                    Layout.preferredHeight: Theme.largeActionHeight
                    enabled: !PosProvider.isLoading
                    text: "START SHIFT NOW"
                    font.pixelSize: Theme.fontSubtitle
                    font.bold: true
                    font.letterSpacing: 1.1
                    Material.background: Theme.info
                    Material.foreground: Theme.textOnPrimary
                    background: Rectangle {
                        radius: 16
                        color: startButton.enabled ? Theme.info : Theme.infoMuted
                    }
                    contentItem: Item {
                        Label {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            visible: !PosProvider.isLoading
                            text: startButton.text
                            font: startButton.font
                            color: Theme.textOnPrimary
                        }
                        BusyIndicator {
                            objectName: "startShiftProgress"
                            anchors.centerIn: parent
                            visible: PosProvider.isLoading
                            running: visible
                            width: 24
                            height: 24
                            padding: 0
                            Material.accent: Theme.textOnPrimary
                        }
                    }
                    onClicked: overlayState.startShift(cashField.text)
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// Stands in for a selling screen while no shift is open: takes the cash float and opens the day.
Page {
    id: overlay

    objectName: "openShiftOverlay"
    background: Rectangle { color: "#F5F5F5" }

    OpenShiftOverlayState {
        id: overlayState
        onNotice: (text, msec, colour) => Notices.show(text, msec, colour)
    }

    header: ToolBar {
        Material.background: "white"
        Material.elevation: 0
        Label {
            anchors.centerIn: parent
            text: "Open Day / Shift"
            font.pixelSize: 20
            font.bold: true
            color: "black"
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
            padding: 32
            background: Item {
                // A soft shadow below the white card.
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -6
                    anchors.topMargin: -2
                    anchors.bottomMargin: -10
                    radius: 30
                    color: "#0A000000"
                }
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -2
                    anchors.bottomMargin: -5
                    radius: 26
                    color: "#12000000"
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 24
                    color: "white"
                }
            }

            ColumnLayout {
                width: parent.width
                spacing: 16

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    width: 112
                    height: 112
                    radius: 56
                    color: "#E3F2FD"
                    Label {
                        anchors.centerIn: parent
                        font.family: Icons.family
                        font.pixelSize: 64
                        text: Icons.store
                        color: Material.color(Material.Blue)
                    }
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Start Your Day"
                    font.pixelSize: 24
                    font.bold: true
                }
                Label {
                    Layout.fillWidth: true
                    text: "Enter the initial cash amount in the drawer to open the shift."
                    color: "#757575"
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                Label {
                    Layout.topMargin: 8
                    text: "Opening Cash (RM)"
                    color: "#616161"
                    font.pixelSize: 13
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 72
                    radius: 16
                    color: "#F5F5F5"

                    Label {
                        id: walletIcon
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        font.family: Icons.family
                        font.pixelSize: 26
                        text: Icons.accountBalanceWallet
                        color: "#757575"
                    }
                    Row {
                        anchors.centerIn: parent
                        spacing: 4
                        Label {
                            anchors.baseline: cashField.baseline
                            text: "RM "
                            font.pixelSize: 20
                            font.bold: true
                            color: Material.color(Material.Blue)
                        }
                        TextField {
                            id: cashField

                            objectName: "openingCashField"
                            // Grows with the digits, so "RM " stays right before them.
                            width: Math.min(260, Math.max(72, contentWidth + leftPadding + rightPadding + 8))
                            text: "0.00"
                            font.pixelSize: 32
                            font.bold: true
                            color: Material.color(Material.Blue)
                            horizontalAlignment: Text.AlignHCenter
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            SelectOnEntry.enabled: true
                            background: null
                            Accessible.name: "Opening Cash (RM)"
                        }
                    }
                }
                NumberPad {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    keySize: 48
                    fields: [cashField]
                }
                Button {
                    id: startButton

                    objectName: "startShiftButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    Layout.preferredHeight: 60
                    enabled: !PosProvider.isLoading
                    text: "START SHIFT NOW"
                    font.pixelSize: 16
                    font.bold: true
                    font.letterSpacing: 1.1
                    Material.background: Material.color(Material.Blue)
                    Material.foreground: "white"
                    background: Rectangle {
                        radius: 16
                        color: startButton.enabled ? Material.color(Material.Blue) : "#90CAF9"
                    }
                    contentItem: Item {
                        Label {
                            anchors.centerIn: parent
                            visible: !PosProvider.isLoading
                            text: startButton.text
                            font: startButton.font
                            color: "white"
                        }
                        BusyIndicator {
                            objectName: "startShiftProgress"
                            anchors.centerIn: parent
                            visible: PosProvider.isLoading
                            running: visible
                            width: 24
                            height: 24
                            padding: 0
                            Material.accent: "white"
                        }
                    }
                    onClicked: overlayState.startShift(cashField.text)
                }
            }
        }
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// What the customer sees on the second monitor: who is serving them, what they ordered
// and what they pay.
Rectangle {
    id: screen

    required property CustomerDisplayScreenState screenState

    color: Theme.surface

    Rectangle {
        id: header
        objectName: "header"

        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: headerRow.implicitHeight + 2 * 18
        color: Theme.primary
        z: 1

        RowLayout {
            id: headerRow

            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                      leftMargin: Theme.spacingXLarge; rightMargin: Theme.spacingXLarge }
            spacing: Theme.spacingLarge

            Rectangle {
                id: logoBox
                objectName: "logoBox"

                visible: screen.screenState.logoUrl !== ""
                Layout.preferredWidth: 60
                Layout.preferredHeight: 60
                radius: 8
                color: Theme.surface

                Image {
                    id: logo
                    objectName: "logoImage"

                    anchors { fill: parent; margins: Theme.spacingCompact }
                    source: screen.screenState.logoUrl
                    sourceSize.height: 96
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    smooth: true
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "logoFallbackIcon"

                    anchors.centerIn: parent
                    visible: logo.status === Image.Error
                    text: Icons.store
                    font.family: Icons.family
                    font.pixelSize: Theme.fontHero
                    color: Theme.primary
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingHair

                Label {
                    textFormat: Text.PlainText
                    objectName: "businessName"

                    Layout.fillWidth: true
                    text: screen.screenState.businessName
                    elide: Text.ElideRight
                    color: Theme.textOnPrimary
                    font.pixelSize: Theme.fontTitleSmall
                    font.bold: true
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "welcomeLine"

                    Layout.fillWidth: true
                    text: "Welcome! Serving you with pleasure."
                    elide: Text.ElideRight
                    color: Theme.textOnPrimaryMuted
                    font.pixelSize: Theme.fontCaption
                }
            }
        }
    }

    // The header's soft shadow, falling onto the page below it.
    Rectangle {
        objectName: "headerShadow"

        anchors { left: parent.left; right: parent.right; top: header.bottom }
        height: 10
        z: 1
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.shadowStrong }
            GradientStop { position: 0.35; color: Theme.shadowSoft }
            GradientStop { position: 1.0; color: Theme.transparent }
        }
    }

    Item {
        id: orderColumn
        objectName: "orderColumn"

        anchors { left: parent.left; right: totalsPanel.left; top: header.bottom; bottom: parent.bottom }

        Rectangle {
            id: orderItemsStrip
            objectName: "orderItemsStrip"

            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 48
            color: Theme.divider

            Label {
                textFormat: Text.PlainText
                anchors { left: parent.left; leftMargin: Theme.spacingLarge; verticalCenter: parent.verticalCenter }
                text: "Order Items"
                color: Theme.textEmphasis
                font.pixelSize: Theme.fontSubtitle
                font.bold: true
            }
        }

        // A payment just taken: its change, large, until the next order's first line.
        Column {
            objectName: "paidView"

            anchors.centerIn: idleText
            visible: screen.screenState.orderLines.length === 0 && screen.screenState.tendered > 0
            spacing: Theme.spacingLarge

            Label {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Your change")
                color: Theme.textStrong
                font.pixelSize: Theme.fontHeadline
            }
            Label {
                textFormat: Text.PlainText
                objectName: "paidChange"
                anchors.horizontalCenter: parent.horizontalCenter
                text: screen.screenState.changeText
                color: Theme.success
                font.pixelSize: Theme.fontHeroLarge
                font.bold: true
            }
        }

        Label {
            textFormat: Text.PlainText
            id: idleText
            objectName: "idleText"

            anchors { left: parent.left; right: parent.right; top: orderItemsStrip.bottom; bottom: parent.bottom }
            visible: screen.screenState.orderLines.length === 0 && screen.screenState.tendered <= 0
            text: "Welcome!\nPlease order at the counter."
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Theme.textDisabled
            font.pixelSize: Theme.fontSubtitle
        }

        Flickable {
            id: orderList
            objectName: "orderList"

            anchors { left: parent.left; right: parent.right; top: orderItemsStrip.bottom; bottom: parent.bottom }
            visible: screen.screenState.orderLines.length > 0
            clip: true
            contentWidth: width
            contentHeight: orderGrid.height + 2 * orderGrid.y
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Grid {
                id: orderGrid
                objectName: "orderGrid"

                x: 16
                y: 16
                width: orderList.width - 2 * x
                columns: 2
                columnSpacing: Theme.spacingHuge
                rowSpacing: 0
                flow: Grid.LeftToRight

                Repeater {
                    model: screen.screenState.orderLines

                    delegate: Item {
                        id: cell
                        objectName: "orderCell"

                        required property var modelData
                        required property int index

                        width: (orderGrid.width - orderGrid.columnSpacing) / 2
                        height: 22

                        RowLayout {
                            anchors.fill: parent
                            spacing: 0

                            Label {
                                textFormat: Text.PlainText
                                objectName: "cellPosition"
                                text: (cell.index + 1) + ". "
                                color: Theme.textDisabled
                                font.pixelSize: Theme.fontTiny
                            }
                            Label {
                                textFormat: Text.PlainText
                                objectName: "cellName"
                                Layout.fillWidth: true
                                text: cell.modelData.displayName
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                color: Theme.textEmphasis
                                font.pixelSize: Theme.fontCaption
                            }
                            Label {
                                textFormat: Text.PlainText
                                objectName: "cellQuantity"
                                Layout.leftMargin: Theme.spacingSmall
                                text: "x" + cell.modelData.quantityText
                                color: Theme.primary
                                font.pixelSize: Theme.fontCaption
                                font.bold: true
                            }
                            Label {
                                textFormat: Text.PlainText
                                objectName: "cellPrice"
                                Layout.leftMargin: Theme.spacing
                                text: "RM " + cell.modelData.priceText
                                color: Theme.textMediumEmphasis
                                font.pixelSize: Theme.fontOverline
                            }
                        }

                        Rectangle {
                            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                            height: 1
                            color: Theme.divider
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: totalsPanel
        objectName: "totalsPanel"

        anchors { right: parent.right; top: header.bottom; bottom: parent.bottom }
        width: 300
        color: Theme.surface

        Rectangle {
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            width: 1
            color: Theme.outline
        }

        ColumnLayout {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom
                      leftMargin: Theme.spacingXLarge; rightMargin: Theme.spacingXLarge; bottomMargin: Theme.spacingXLarge }
            spacing: 0

            RowLayout {
                objectName: "discountBlock"

                visible: screen.screenState.discount > 0
                Layout.fillWidth: true
                Layout.bottomMargin: Theme.spacingLarge

                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: "Discount"
                    color: Theme.danger
                    font.pixelSize: Theme.fontSubtitle
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "discountAmount"
                    text: screen.screenState.discountText
                    color: Theme.danger
                    font.pixelSize: Theme.fontSubtitle
                }
            }

            Label {
                textFormat: Text.PlainText
                objectName: "totalToPayLabel"
                text: "Total To Pay"
                color: Theme.textStrong
                font.pixelSize: Theme.fontSubtitle
                font.bold: true
            }
            Label {
                textFormat: Text.PlainText
                objectName: "amountToPay"

                Layout.fillWidth: true
                Layout.preferredHeight: 54
                text: screen.screenState.amountToPayText
                color: Theme.primary
                font.pixelSize: Theme.fontHeroLarge
                font.bold: true
                // Large sums shrink to the panel instead of spilling out of it.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 20
                verticalAlignment: Text.AlignVCenter
            }

            ColumnLayout {
                objectName: "tenderedBlock"

                visible: screen.screenState.tendered > 0
                Layout.fillWidth: true
                spacing: Theme.spacingSmall

                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacing
                    Layout.bottomMargin: Theme.spacingSmall
                    height: 1
                    color: Theme.outline
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: "Tendered"
                        color: Theme.textStrong
                        font.pixelSize: Theme.fontTitleSmall
                        font.bold: true
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "tenderedAmount"
                        text: screen.screenState.tenderedText
                        color: Theme.textStrong
                        font.pixelSize: Theme.fontTitleSmall
                        font.bold: true
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: "Change"
                        color: Theme.textStrong
                        font.pixelSize: Theme.fontTitleSmall
                        font.bold: true
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "changeAmount"
                        text: screen.screenState.changeText
                        color: Theme.success
                        font.pixelSize: Theme.fontHeadline
                        font.bold: true
                    }
                }
            }

            Label {
                textFormat: Text.PlainText
                objectName: "thankYou"

                Layout.fillWidth: true
                Layout.topMargin: 28
                text: "Thank you for your visit!"
                horizontalAlignment: Text.AlignHCenter
                color: Theme.textDisabled
                font.pixelSize: Theme.fontBody
                font.italic: true
            }
        }
    }
}

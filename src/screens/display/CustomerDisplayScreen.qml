import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// What the customer sees on the second monitor: who is serving them, what they ordered
// and what they pay.
Rectangle {
    id: screen

    required property CustomerDisplayScreenState screenState

    readonly property color deepPurple: "#673AB7"
    readonly property color lightGrey: "#EEEEEE"
    readonly property color lineGrey: "#E0E0E0"
    readonly property color grey: "#9E9E9E"
    readonly property color darkGrey: "#424242"
    readonly property color black54: Qt.rgba(0, 0, 0, 0.54)
    readonly property color red: "#F44336"
    readonly property color green: "#4CAF50"

    color: "white"

    Rectangle {
        id: header
        objectName: "header"

        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: headerRow.implicitHeight + 2 * 18
        color: screen.deepPurple
        z: 1

        RowLayout {
            id: headerRow

            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                      leftMargin: 24; rightMargin: 24 }
            spacing: 16

            Rectangle {
                id: logoBox
                objectName: "logoBox"

                visible: screen.screenState.logoUrl !== ""
                Layout.preferredWidth: 60
                Layout.preferredHeight: 60
                radius: 8
                color: "white"

                Image {
                    id: logo
                    objectName: "logoImage"

                    anchors { fill: parent; margins: 6 }
                    source: screen.screenState.logoUrl
                    sourceSize.height: 96
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    smooth: true
                }
                Text {
                    objectName: "logoFallbackIcon"

                    anchors.centerIn: parent
                    visible: logo.status === Image.Error
                    text: Icons.store
                    font.family: Icons.family
                    font.pixelSize: 40
                    color: screen.deepPurple
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Label {
                    objectName: "businessName"

                    Layout.fillWidth: true
                    text: screen.screenState.businessName
                    elide: Text.ElideRight
                    color: "white"
                    font.pixelSize: 18
                    font.bold: true
                }
                Label {
                    objectName: "welcomeLine"

                    Layout.fillWidth: true
                    text: "Welcome! Serving you with pleasure."
                    elide: Text.ElideRight
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 12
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
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.22) }
            GradientStop { position: 0.35; color: Qt.rgba(0, 0, 0, 0.08) }
            GradientStop { position: 1.0; color: "transparent" }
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
            color: screen.lightGrey

            Label {
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                text: "Order Items"
                color: "black"
                font.pixelSize: 16
                font.bold: true
            }
        }

        Label {
            objectName: "idleText"

            anchors { left: parent.left; right: parent.right; top: orderItemsStrip.bottom; bottom: parent.bottom }
            visible: screen.screenState.orderLines.length === 0
            text: "Welcome!\nPlease order at the counter."
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: screen.grey
            font.pixelSize: 16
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
                columnSpacing: 32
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
                                objectName: "cellPosition"
                                text: (cell.index + 1) + ". "
                                color: screen.grey
                                font.pixelSize: 10
                            }
                            Label {
                                objectName: "cellName"
                                Layout.fillWidth: true
                                text: cell.modelData.displayName
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                color: "black"
                                font.pixelSize: 12
                            }
                            Label {
                                objectName: "cellQuantity"
                                Layout.leftMargin: 8
                                text: "x" + cell.modelData.quantityText
                                color: screen.deepPurple
                                font.pixelSize: 12
                                font.bold: true
                            }
                            Label {
                                objectName: "cellPrice"
                                Layout.leftMargin: 12
                                text: "RM " + cell.modelData.priceText
                                color: screen.black54
                                font.pixelSize: 11
                            }
                        }

                        Rectangle {
                            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                            height: 1
                            color: screen.lightGrey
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
        color: "white"

        Rectangle {
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            width: 1
            color: screen.lineGrey
        }

        ColumnLayout {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom
                      leftMargin: 24; rightMargin: 24; bottomMargin: 24 }
            spacing: 0

            RowLayout {
                objectName: "discountBlock"

                visible: screen.screenState.discount > 0
                Layout.fillWidth: true
                Layout.bottomMargin: 16

                Label {
                    Layout.fillWidth: true
                    text: "Discount"
                    color: screen.red
                    font.pixelSize: 16
                }
                Label {
                    objectName: "discountAmount"
                    text: screen.screenState.discountText
                    color: screen.red
                    font.pixelSize: 16
                }
            }

            Label {
                objectName: "totalToPayLabel"
                text: "Total To Pay"
                color: screen.darkGrey
                font.pixelSize: 16
                font.bold: true
            }
            Label {
                objectName: "amountToPay"

                Layout.fillWidth: true
                Layout.preferredHeight: 54
                text: screen.screenState.amountToPayText
                color: screen.deepPurple
                font.pixelSize: 42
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
                spacing: 8

                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    Layout.bottomMargin: 8
                    height: 1
                    color: screen.lineGrey
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: "Tendered"
                        color: screen.darkGrey
                        font.pixelSize: 18
                        font.bold: true
                    }
                    Label {
                        objectName: "tenderedAmount"
                        text: screen.screenState.tenderedText
                        color: screen.darkGrey
                        font.pixelSize: 18
                        font.bold: true
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: "Change"
                        color: screen.darkGrey
                        font.pixelSize: 18
                        font.bold: true
                    }
                    Label {
                        objectName: "changeAmount"
                        text: screen.screenState.changeText
                        color: screen.green
                        font.pixelSize: 24
                        font.bold: true
                    }
                }
            }

            Label {
                objectName: "thankYou"

                Layout.fillWidth: true
                Layout.topMargin: 28
                text: "Thank you for your visit!"
                horizontalAlignment: Text.AlignHCenter
                color: screen.grey
                font.pixelSize: 14
                font.italic: true
            }
        }
    }
}

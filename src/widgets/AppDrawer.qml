// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The side menu of the main screens: who is signed in, the floor (and a shop terminal's counter),
// the trading day, invoices, the daily consolidated screen, the back-office lists and settings,
// and sign-out, each as the user's permissions allow.
Drawer {
    id: drawer

    objectName: "appDrawer"
    width: Math.min(320, parent ? parent.width * 0.85 : 320)
    edge: Qt.LeftEdge

    // The action runs once the drawer has closed.
    function closeThen(action) {
        drawer.pendingAction = action
        drawer.close()
    }
    property var pendingAction: null
    onClosed: {
        const action = pendingAction
        pendingAction = null
        if (action)
            action()
    }

    AppDrawerState {
        id: drawerState
        onDialogRequested: dialog => confirmation.createObject(drawer.parent, { dialogState: dialog }).open()
        // The close-day dialog is the shell's: it lives over the window, not in this screen.
        onCloseShiftDialogRequested: ShellRequests.closeShiftDialogRequested()
    }

    Component {
        id: confirmation
        ConfirmationDialog {}
    }

    component MenuEntry: ItemDelegate {
        id: entry

        required property string glyph
        property string route: ""
        property color glyphColour: current ? Theme.info : Theme.textSecondary
        property color textColour: current ? Theme.info : Theme.textPrimary
        readonly property bool current: route !== "" && Navigator.currentRoute === route

        // The whole row takes the tap, and a finger fits it.
        Layout.fillWidth: true
        width: drawer.width
        implicitHeight: 52
        leftPadding: 72
        font.bold: current
        Material.foreground: textColour
        background: Rectangle {
            color: entry.current ? Theme.infoSelection : (entry.down ? Theme.divider : Theme.transparent)
        }

        Label {
            textFormat: Text.PlainText
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacingWide
            anchors.verticalCenter: parent.verticalCenter
            font.family: Icons.family
            font.pixelSize: Theme.fontHeadline
            text: entry.glyph
            color: entry.glyphColour
        }

        // Menu entries replace the screen shown, unless it is theirs already.
        onClicked: {
            if (route === "")
                return
            const target = route
            const isCurrent = current
            drawer.closeThen(() => {
                if (!isCurrent)
                    Navigator.replace(target)
            })
        }
    }

    ColumnLayout {
        objectName: "appDrawerContent"
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 176
            clip: true

            // A horizontal gradient turned a quarter: dark blue top left to mid blue bottom right.
            Rectangle {
                anchors.centerIn: parent
                width: Math.hypot(parent.width, parent.height)
                height: width
                rotation: 45
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: Theme.infoDeep }
                    GradientStop { position: 1.0; color: Theme.infoLight }
                }
            }

            Column {
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: Theme.spacingWide
                spacing: Theme.spacingCompact

                Rectangle {
                    width: 64
                    height: 64
                    radius: 32
                    color: Theme.surface
                    Label {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        font.family: Icons.family
                        font.pixelSize: Theme.fontHero
                        text: Icons.person
                        color: Theme.info
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "drawerUserName"
                    text: AuthProvider.userName !== "" ? AuthProvider.userName : "User"
                    color: Theme.textOnPrimary
                    font.pixelSize: Theme.fontTitleSmall
                    font.bold: true
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "drawerUserEmail"
                    text: AuthProvider.userEmail
                    color: Theme.textOnPrimarySoft
                    font.pixelSize: Theme.fontBody
                }
            }
        }

        MenuEntry {
            objectName: "restaurantEntry"
            glyph: Icons.restaurant
            route: "/restaurant"
            text: "Restaurant Cashier POS"
        }

        MenuEntry {
            objectName: "pointOfSaleEntry"
            visible: drawerState.showsPointOfSale
            glyph: Icons.pointOfSale
            route: "/pos"
            text: "Point of Sale"
        }

        MenuSeparator { Layout.fillWidth: true }

        MenuEntry {
            objectName: "shiftEntry"
            visible: drawerState.showsShiftEntry
            glyph: drawerState.isShiftOpen ? Icons.lockClock : Icons.lockOpen
            glyphColour: drawerState.isShiftOpen ? Theme.warning : Theme.success
            text: drawerState.shiftEntryText
            onClicked: drawer.closeThen(() => drawerState.chooseShiftEntry())
        }

        MenuSeparator { Layout.fillWidth: true }

        MenuEntry {
            objectName: "invoicesEntry"
            visible: drawerState.showsInvoices
            glyph: Icons.receiptLong
            route: "/invoices"
            text: "Invoices"
        }

        MenuEntry {
            objectName: "consolidatedEntry"
            visible: drawerState.showsDailyConsolidated
            glyph: Icons.summarize
            route: "/consolidated"
            text: "Daily Consolidated"
        }

        MenuSeparator {
            Layout.fillWidth: true
            visible: drawerState.recordListsShown.length > 0 || drawerState.showsSettings
        }

        // The back office kept from the terminal: a manager's lists and the installation's settings.
        Repeater {
            model: [
                { word: "clients", title: "Clients", glyph: Icons.people },
                { word: "suppliers", title: "Suppliers", glyph: Icons.business },
                { word: "products", title: "Products", glyph: Icons.inventory },
                { word: "quotes", title: "Quotes", glyph: Icons.description }
            ]
            delegate: MenuEntry {
                required property var modelData
                objectName: modelData.word + "Entry"
                visible: drawerState.recordListsShown.includes(modelData.word)
                glyph: modelData.glyph
                route: "/" + modelData.word
                text: modelData.title
            }
        }

        MenuEntry {
            objectName: "settingsEntry"
            visible: drawerState.showsSettings
            glyph: Icons.settings
            route: "/settings"
            text: "Settings"
        }

        MenuSeparator { Layout.fillWidth: true }

        MenuEntry {
            objectName: "logoutEntry"
            glyph: Icons.logout
            glyphColour: Theme.danger
            textColour: Theme.danger
            text: "Logout"
            onClicked: drawerState.logout()
        }

        Item { Layout.fillHeight: true }
    }
}

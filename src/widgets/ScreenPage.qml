// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// A main screen: deep purple app bar with the menu button, its title and actions, and the drawer.
// A screen pushed over another goes back with that button instead.
Page {
    id: page

    property bool backNavigation: false

    // Buttons at the right end of the app bar.
    property alias actions: actionRow.data
    // Shown after the title (a connectivity mark, for instance).
    property alias titleExtras: titleRow.data
    // A row across the app bar under the title (a search field, for instance).
    property alias headerBottom: headerBottomRow.data
    readonly property alias drawer: drawer

    header: ToolBar {
        Material.background: Theme.primary
        Material.foreground: Theme.textOnPrimary

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.rightMargin: Theme.spacingSmall
                spacing: Theme.spacingTiny

                ToolButton {
                    objectName: "menuButton"
                    visible: !page.backNavigation
                    font.family: Icons.family
                    font.pixelSize: Theme.fontHeadline
                    text: Icons.menu
                    Accessible.name: "Open navigation menu"
                    onClicked: drawer.open()
                }
                ToolButton {
                    objectName: "backButton"
                    visible: page.backNavigation
                    font.family: Icons.family
                    font.pixelSize: Theme.fontHeadline
                    text: Icons.arrowBack
                    Accessible.name: "Back"
                    onClicked: Navigator.pop()
                }
                Row {
                    id: titleRow
                    Layout.fillWidth: true
                    spacing: Theme.spacingSmall
                    Label {
                        textFormat: Text.PlainText
                        objectName: "screenTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.title
                        font.pixelSize: Theme.fontTitle
                        font.weight: Font.Medium
                        color: Theme.textOnPrimary
                        elide: Text.ElideRight
                    }
                }
                Row {
                    id: actionRow
                    spacing: 0
                }
            }
            Item {
                id: headerBottomRow
                Layout.fillWidth: true
                Layout.preferredHeight: childrenRect.height
                visible: children.length > 0
            }
            // The till's own storage in trouble: shown on every screen, since an order taken
            // offline then may not be kept.
            Label {
                textFormat: Text.PlainText
                objectName: "storageWarning"
                Layout.fillWidth: true
                visible: text !== ""
                text: StorageStatus.warning
                wrapMode: Text.Wrap
                padding: Theme.spacingSmall
                leftPadding: Theme.spacingSmall + Theme.fontTitle + Theme.spacingSmall
                font.pixelSize: Theme.fontBody
                color: Theme.warningText
                background: Rectangle {
                    color: Theme.warningSurface
                    Label {
                        textFormat: Text.PlainText
                        anchors.left: parent.left
                        anchors.leftMargin: Theme.spacingSmall
                        anchors.verticalCenter: parent.verticalCenter
                        font.family: Icons.family
                        font.pixelSize: Theme.fontTitle
                        text: Icons.warning
                        color: Theme.warningDeep
                    }
                }
            }
        }
    }

    // The drawer belongs to the app bar: with the bar hidden (the open-shift overlay stands in
    // for the screen) it cannot be swiped open either, and an open one closes.
    readonly property bool drawerAvailable: !page.backNavigation && page.header.visible
    onDrawerAvailableChanged: if (!drawerAvailable) drawer.close()

    AppDrawer {
        id: drawer
        interactive: page.drawerAvailable
        height: page.height + (page.header ? page.header.height : 0)
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Tallyvane

// A screen reachable by route but not built out yet: its title and "Coming Soon".
ScreenPage {
    id: screen

    required property string route

    objectName: "placeholderScreen"

    Label {
        textFormat: Text.PlainText
        objectName: "placeholderText"
        anchors.centerIn: parent
        text: screen.title + " - Coming Soon"
        font.pixelSize: Theme.fontTitleSmall
        color: Theme.textSecondary
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Tallyvane

// What a screen shows instead of itself to a user without its permission.
Label {
    textFormat: Text.PlainText
    objectName: "noAccessText"
    anchors.centerIn: parent
    text: "You do not have access to this screen."
    font.pixelSize: Theme.fontSubtitle
    color: Theme.textSecondary
}

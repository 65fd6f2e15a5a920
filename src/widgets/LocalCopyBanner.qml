// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Tallyvane

// Says that what the screen shows is the till's own copy, and since when the server has not
// answered; hidden while the text is empty.
Label {
    textFormat: Text.PlainText
    id: banner

    objectName: "localCopyBanner"
    visible: text !== ""
    wrapMode: Text.Wrap
    padding: Theme.spacingMedium
    leftPadding: 40
    font.pixelSize: Theme.fontBody
    color: Theme.warningText
    background: Rectangle {
        color: Theme.warningSurface
        border.color: Theme.warningOutline
        radius: 6
        Label {
            textFormat: Text.PlainText
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacingMedium
            anchors.verticalCenter: parent.verticalCenter
            font.family: Icons.family
            font.pixelSize: Theme.fontTitle
            text: Icons.cloudOff
            color: Theme.warningDeep
        }
    }
}

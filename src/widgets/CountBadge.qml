// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Tallyvane

// A count that needs staff's attention, as a round badge; hidden at 0.
Rectangle {
    id: badge

    property int count: 0

    visible: count > 0
    implicitWidth: Math.max(implicitHeight, number.implicitWidth + 2 * Theme.spacingSmall)
    implicitHeight: number.implicitHeight + Theme.spacingTiny * 2
    radius: height / 2
    color: Theme.danger
    border.color: Theme.textOnPrimary

    Label {
        textFormat: Text.PlainText
        id: number
        objectName: "badgeCount"
        anchors.centerIn: parent
        text: badge.count
        color: Theme.textOnPrimary
        font.pixelSize: Theme.fontCaption
        font.bold: true
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tallyvane

// The buttons along the bottom of a dialog, right-aligned, in the order they are written.
Item {
    default property alias buttons: row.data

    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 16

    Row {
        id: row
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacingLarge
        anchors.top: parent.top
        spacing: Theme.spacingSmall
    }
}

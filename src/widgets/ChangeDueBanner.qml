// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// The change of the last payment (ChangeDue), large, along the bottom of the window.
Rectangle {
    id: banner

    objectName: "changeDueBanner"
    visible: ChangeDue.shown
    implicitHeight: row.implicitHeight + 2 * Theme.spacingLarge
    color: Theme.successSurface
    border.color: Theme.success

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: Theme.spacingLarge
        spacing: Theme.spacingLarge

        Label {
            textFormat: Text.PlainText
            objectName: "changeDueHeading"
            Layout.fillWidth: true
            text: ChangeDue.heading
            wrapMode: Text.Wrap
            color: Theme.textStrong
            font.pixelSize: Theme.fontSubtitle
        }
        Label {
            textFormat: Text.PlainText
            text: qsTr("Change")
            color: Theme.textStrong
            font.pixelSize: Theme.fontHeadline
            font.bold: true
        }
        Label {
            textFormat: Text.PlainText
            objectName: "changeDueAmount"
            text: ChangeDue.changeText
            color: Theme.success
            font.pixelSize: Theme.fontHeroLarge
            font.bold: true
        }
        Button {
            objectName: "changeDueClose"
            text: qsTr("Close")
            flat: true
            onClicked: ChangeDue.dismiss()
        }
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// One card of a back-office list (a RecordCardModel row): the round badge, the title in bold,
// the lines under it and the figures at the right end. Tapping it opens the record.
ItemDelegate {
    id: card

    required property int index
    required property string title
    required property string badge
    required property string badgeIcon
    required property color badgeColour
    required property var lines
    required property string trailing
    required property string trailingNote

    objectName: "recordCard"
    leftPadding: Theme.spacingLarge
    rightPadding: Theme.spacingLarge
    topPadding: Theme.spacing
    bottomPadding: Theme.spacing
    Accessible.name: title

    background: Rectangle {
        anchors.fill: parent
        anchors.leftMargin: Theme.spacingSmall
        anchors.rightMargin: Theme.spacingSmall
        anchors.topMargin: Theme.spacingTiny
        anchors.bottomMargin: Theme.spacingTiny
        radius: 6
        color: card.down ? Theme.primarySurface : Theme.surface
        border.color: Theme.outline
    }

    contentItem: RowLayout {
        spacing: Theme.spacingLarge

        Rectangle {
            objectName: "recordBadge"
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: card.badgeColour.a > 0 ? card.badgeColour : Theme.primaryContainer
            Label {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: card.badgeIcon !== "" ? Icons[card.badgeIcon] : card.badge
                font.family: card.badgeIcon !== "" ? Icons.family : Qt.application.font.family
                font.pixelSize: card.badgeIcon !== "" ? Theme.fontTitleLarge : Theme.fontSubtitle
                font.bold: true
                color: card.badgeColour.a > 0 ? Theme.textOnPrimary : Theme.primary
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingHair
            Label {
                textFormat: Text.PlainText
                objectName: "recordTitle"
                Layout.fillWidth: true
                text: card.title
                font.bold: true
                font.pixelSize: Theme.fontSubtitle
                elide: Text.ElideRight
            }
            Repeater {
                model: card.lines
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: Theme.spacingCompact
                    Label {
                        textFormat: Text.PlainText
                        visible: modelData.icon !== ""
                        text: modelData.icon !== "" ? Icons[modelData.icon] : ""
                        font.family: Icons.family
                        font.pixelSize: Theme.fontSubtitle
                        color: Theme.textHint
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "recordLine"
                        Layout.fillWidth: true
                        text: modelData.text
                        color: modelData.colour
                        font.bold: modelData.bold
                        elide: Text.ElideRight
                    }
                }
            }
        }
        ColumnLayout {
            visible: card.trailing !== ""
            spacing: Theme.spacingHair
            Label {
                textFormat: Text.PlainText
                objectName: "recordTrailing"
                Layout.alignment: Qt.AlignRight
                text: card.trailing
                font.bold: true
                font.pixelSize: Theme.fontBodyLarge
            }
            Label {
                textFormat: Text.PlainText
                objectName: "recordTrailingNote"
                Layout.alignment: Qt.AlignRight
                visible: card.trailingNote !== ""
                text: card.trailingNote
                color: Theme.danger
                font.pixelSize: Theme.fontCaption
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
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
    leftPadding: 16
    rightPadding: 16
    topPadding: 12
    bottomPadding: 12
    Accessible.name: title

    background: Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        radius: 6
        color: card.down ? "#EDE7F6" : "white"
        border.color: "#E0E0E0"
    }

    contentItem: RowLayout {
        spacing: 16

        Rectangle {
            objectName: "recordBadge"
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: card.badgeColour.a > 0 ? card.badgeColour : "#D1C4E9"
            Label {
                anchors.centerIn: parent
                text: card.badgeIcon !== "" ? Icons[card.badgeIcon] : card.badge
                font.family: card.badgeIcon !== "" ? Icons.family : Qt.application.font.family
                font.pixelSize: card.badgeIcon !== "" ? 22 : 16
                font.bold: true
                color: card.badgeColour.a > 0 ? "white" : Material.color(Material.DeepPurple)
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "recordTitle"
                Layout.fillWidth: true
                text: card.title
                font.bold: true
                font.pixelSize: 16
                elide: Text.ElideRight
            }
            Repeater {
                model: card.lines
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 6
                    Label {
                        visible: modelData.icon !== ""
                        text: modelData.icon !== "" ? Icons[modelData.icon] : ""
                        font.family: Icons.family
                        font.pixelSize: 16
                        color: "#757575"
                    }
                    Label {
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
            spacing: 2
            Label {
                objectName: "recordTrailing"
                Layout.alignment: Qt.AlignRight
                text: card.trailing
                font.bold: true
                font.pixelSize: 15
            }
            Label {
                objectName: "recordTrailingNote"
                Layout.alignment: Qt.AlignRight
                visible: card.trailingNote !== ""
                text: card.trailingNote
                color: "#F44336"
                font.pixelSize: 12
            }
        }
    }
}

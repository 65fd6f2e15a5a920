import QtQuick

// The buttons along the bottom of a dialog, right-aligned, in the order they are written.
Item {
    default property alias buttons: row.data

    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 16

    Row {
        id: row
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.top: parent.top
        spacing: 8
    }
}

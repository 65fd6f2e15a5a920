// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// One tap for the amount a customer hands over: "Exact", then the round amounts above the
// total.
RowLayout {
    id: bar

    // The buttons' texts, in the order chosen(index) names them.
    property var labels: []

    signal chosen(int index)

    objectName: "quickCashBar"
    spacing: Theme.spacingCompact

    Repeater {
        model: bar.labels
        Button {
            required property string modelData
            required property int index

            objectName: "quickCash" + index
            Layout.fillWidth: true
            Layout.minimumHeight: 52
            Layout.minimumWidth: Theme.touchTarget
            topInset: 0
            bottomInset: 0
            focusPolicy: Qt.NoFocus
            text: modelData
            font.pixelSize: Theme.fontSubtitle
            font.bold: true
            onClicked: bar.chosen(index)
        }
    }
}

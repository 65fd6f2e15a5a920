// SPDX-License-Identifier: GPL-3.0-or-later
import QtQml.Models
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// Digits, decimal point, backspace and clear for an amount or count field on a touch screen.
// The keys reach the field as key presses, so its validator and edit signals apply, and they
// never take the focus from it. While the pad is shown its fields leave the on-screen keyboard
// down.
GridLayout {
    id: pad

    // The fields the pad serves. It types into the one that had the focus last, at first the
    // last one listed.
    property list<Item> fields
    property Item target: fields.length > 0 ? fields[fields.length - 1] : null
    // Off for whole numbers (a quantity, a staff ID).
    property bool decimals: true
    property int keySize: Theme.primaryButtonSize
    // Whether its fields leave the on-screen keyboard down: while it is shown, unless told.
    property bool serving: visible

    component PadKey: Button {
        id: padKey

        // What NumberPadKeys is asked to press.
        property string key: text

        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumWidth: Theme.touchTarget
        Layout.minimumHeight: Theme.touchTarget
        Layout.preferredWidth: pad.keySize + 8
        Layout.preferredHeight: pad.keySize
        topInset: 0
        bottomInset: 0
        focusPolicy: Qt.NoFocus
        font.pixelSize: Theme.fontTitleLarge
        font.capitalization: Font.MixedCase
        enabled: pad.target !== null && pad.target.enabled
        onClicked: NumberPadKeys.press(pad.target, padKey.key)
    }

    Instantiator {
        model: pad.fields
        delegate: QtObject {
            id: served

            required property Item modelData
            // A field may also take other typing without the pad.
            readonly property bool serving: pad.serving
            onServingChanged: NumberPadKeys.serve(modelData, serving)
            Component.onCompleted: NumberPadKeys.serve(modelData, serving)

            readonly property Connections focus: Connections {
                target: served.modelData
                function onActiveFocusChanged() {
                    if (served.modelData.activeFocus)
                        pad.target = served.modelData
                }
            }
        }
    }

    objectName: "numberPad"
    // As tall as its keys, also in a taller row of a layout.
    Layout.fillHeight: false
    columns: 4
    rowSpacing: Theme.spacingCompact
    columnSpacing: Theme.spacingCompact

    Repeater {
        model: ["7", "8", "9"]
        PadKey { required property string modelData; text: modelData; objectName: "padKey" + modelData }
    }
    PadKey {
        objectName: "padKeyBackspace"
        Layout.rowSpan: 2
        key: "backspace"
        text: "Backspace"
        contentItem: Label {
            textFormat: Text.PlainText
            text: Icons.backspace
            font.family: Icons.family
            font.pixelSize: Theme.fontHeadlineLarge
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        ToolTip.visible: hovered
        ToolTip.text: text
    }
    Repeater {
        model: ["4", "5", "6"]
        PadKey { required property string modelData; text: modelData; objectName: "padKey" + modelData }
    }
    Repeater {
        model: ["1", "2", "3"]
        PadKey { required property string modelData; text: modelData; objectName: "padKey" + modelData }
    }
    PadKey {
        objectName: "padKeyClear"
        Layout.rowSpan: 2
        key: "clear"
        text: "Clear"
        font.pixelSize: Theme.fontSubtitle
    }
    PadKey {
        objectName: "padKey0"
        Layout.columnSpan: pad.decimals ? 2 : 3
        text: "0"
    }
    PadKey {
        objectName: "padKeyPoint"
        visible: pad.decimals
        text: "."
    }
}

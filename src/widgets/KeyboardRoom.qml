// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tallyvane

// The height a view leaves free at the bottom of the window for the on-screen keyboard. Kept
// once the keyboard has come up, so that a tap which takes the focus from a text field does not
// move its target away under the finger before it is released; given back when a field served
// by a number pad takes the focus, since the keyboard stays down for it.
QtObject {
    id: room

    // The item whose window is watched.
    required property Item item
    property real height: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0

    function keep() {
        if (Qt.inputMethod.visible)
            room.height = Math.max(room.height, Qt.inputMethod.keyboardRectangle.height)
    }

    readonly property Item focusItem: item ? item.Window.activeFocusItem : null
    onFocusItemChanged: if (NumberPadKeys.served(focusItem)) room.height = 0

    readonly property Connections keyboard: Connections {
        target: Qt.inputMethod
        function onKeyboardRectangleChanged() { room.keep() }
        function onVisibleChanged() { room.keep() }
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.VirtualKeyboard

// The on-screen keyboard: it rises from the bottom of the window while a text field takes
// typing. It lives in the overlay so that a modal dialog lets its keys through; given a z above
// the dialogs, it would take their buttons' taps instead. The dialogs stand above it.
InputPanel {
    id: panel

    objectName: "touchKeyboard"
    parent: Overlay.overlay
    // Wider keys would only make it taller and cover more of the screen.
    width: parent ? Math.min(parent.width, 960) : 0
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? (active ? parent.height - height : parent.height) : 0
    visible: active
}

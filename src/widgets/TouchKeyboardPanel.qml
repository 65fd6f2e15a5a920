import QtQuick
import QtQuick.Controls
import QtQuick.VirtualKeyboard

// The on-screen keyboard: above the dialogs, it rises from the bottom of the window while a
// text field takes typing.
InputPanel {
    id: panel

    objectName: "touchKeyboard"
    parent: Overlay.overlay
    z: 1000
    // Wider keys would only make it taller and cover more of the screen.
    width: parent ? Math.min(parent.width, 960) : 0
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? (active ? parent.height - height : parent.height) : 0
    visible: active
}

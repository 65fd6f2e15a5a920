// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

// Shows a dialog an operation waits for (an AwaitedDialogState). A button picks the answer
// with answer(choice); any other way of closing dismisses. The answer reaches the state only
// once the dialog has finished closing, and nothing reads the state after that: the operation
// may let go of it as soon as it has its answer. For the same reason the dialog copies the
// texts it shows when it opens.
Dialog {
    id: dialog

    required property AwaitedDialogState dialogState
    // The width the dialog takes when the window leaves room for it.
    property real preferredWidth: 400
    // Called with the state once the dialog has closed; none dismisses.
    property var pendingAnswer: null

    function answer(choice) {
        pendingAnswer = choice
        close()
    }

    parent: Overlay.overlay
    // Above the on-screen keyboard once it has come up, so the buttons stay in reach.
    readonly property KeyboardRoom keyboardRoom: KeyboardRoom { item: dialog.contentItem }
    readonly property real roomHeight: parent ? parent.height - keyboardRoom.height : 0
    // Centred on whole pixels: a half pixel leaves a seam between the title and the body.
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((roomHeight - height) / 2) : 0
    width: Math.min(preferredWidth, parent ? parent.width - 32 : preferredWidth)
    height: Math.min(implicitHeight, parent ? roomHeight - 32 : implicitHeight)
    modal: true
    // Escape reaches only a popup with the focus.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    font.capitalization: Font.MixedCase
    Material.accent: Theme.primary

    Component.onCompleted: title = dialogState.title
    header: DialogTitle { dialog: dialog }

    // Answered by the state's own call (a price that was accepted), or gone with its
    // operation: there is nothing left to ask.
    Connections {
        target: dialog.dialogState
        function onClosed() { dialog.close() }
    }

    onClosed: {
        const state = dialogState
        if (state) {
            if (pendingAnswer)
                pendingAnswer(state)
            else
                state.dismiss()
        }
        destroy()
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Tallyvane

// Opens the trading-day dialogs over the window.
Item {
    id: dialogs

    objectName: "shiftManagementDialogs"

    // Shows the close-day dialog and returns at once.
    function showCloseShiftDialog() {
        dialogsState.showCloseShiftDialog()
    }

    // The window's overlay as of the last time this item was on screen; the dialog state that
    // asks for the dialog is no item and cannot reach it.
    property Item lastOverlay: null
    readonly property Item currentOverlay: Overlay.overlay
    onCurrentOverlayChanged: if (currentOverlay) lastOverlay = currentOverlay
    Component.onCompleted: if (currentOverlay) lastOverlay = currentOverlay

    ShiftManagementDialogsState {
        id: dialogsState
        onDialogRequested: dialog => {
            dialogs.shownDialog = closeShiftDialog.createObject(dialogs.lastOverlay ? dialogs.lastOverlay : dialogs,
                                                                { dialogState: dialog })
            dialogs.shownDialog.open()
        }
    }

    // The dialog lives over the window, not in a screen: it goes with this item (which the
    // shell makes anew when a session ends), together with the state it shows.
    property var shownDialog: null
    Component.onDestruction: if (shownDialog) shownDialog.destroy()

    Component {
        id: closeShiftDialog
        CloseShiftDialog {}
    }
}

import QtQuick
import QtQuick.Controls
import Tallyvane

// Opens the trading-day dialogs over the window; the app shell holds the one instance.
Item {
    id: dialogs

    objectName: "shiftManagementDialogs"

    // Shows the close-day dialog and returns at once.
    function showCloseShiftDialog() {
        dialogsState.showCloseShiftDialog()
    }

    ShiftManagementDialogsState {
        id: dialogsState
        onDialogRequested: dialog => {
            dialogs.shownDialog = closeShiftDialog.createObject(Overlay.overlay, { dialogState: dialog })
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

import QtQuick
import Tallyvane

// Opens the trading-day dialogs over the window.
Item {
    id: dialogs

    objectName: "shiftManagementDialogs"

    // Shows the close-day dialog and returns at once.
    function showCloseShiftDialog() {
        dialogsState.showCloseShiftDialog()
    }

    ShiftManagementDialogsState {
        id: dialogsState
        onDialogRequested: dialog => closeShiftDialog.createObject(dialogs, { dialogState: dialog }).open()
    }

    Component {
        id: closeShiftDialog
        CloseShiftDialog {}
    }
}

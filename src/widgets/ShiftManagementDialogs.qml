import QtQuick

// Opens the trading-day dialogs: being built.
Item {
    function showCloseShiftDialog() {
    }
}

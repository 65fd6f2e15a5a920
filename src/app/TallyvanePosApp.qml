// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Tallyvane

// The root application: the navigation stack following Navigator's route table, the notice
// bar under it, and the dialogs that live over the window. The screens make room for a notice
// instead of lying under it, so that no notice ever covers an action.
Item {
    id: app

    objectName: "tallyvanePosApp"

    property bool _connectivityStarted: false

    StackView {
        id: stack

        objectName: "navigationStack"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: snackbar.visible ? snackbar.top : changeDue.visible ? changeDue.top : parent.bottom
        Component.onCompleted: {
            const first = Navigator.screenFor(Navigator.currentRoute)
            stack.push(first.source, first.properties, StackView.Immediate)
        }
    }

    Connections {
        target: Navigator
        function onPushed(route, screenArguments) {
            const next = Navigator.screenFor(route, screenArguments)
            stack.push(next.source, next.properties)
        }
        function onReplaced(route) {
            const next = Navigator.screenFor(route)
            stack.replace(next.source, next.properties)
        }
        function onPopped() {
            stack.pop()
        }
        function onWasReset(route) {
            const only = Navigator.screenFor(route)
            stack.replace(null, only.source, only.properties, StackView.Immediate)
        }
    }

    // Under the screens, as the notice is: the change stays readable while the next order starts.
    ChangeDueBanner {
        id: changeDue
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: snackbar.visible ? snackbar.top : parent.bottom
    }

    Snackbar {
        id: snackbar
    }

    Connections {
        target: Notices
        function onShown(text, durationMs, colour) {
            snackbar.show(text, durationMs, colour)
        }
    }

    // The close-day dialog lives over the window: the drawer of whichever screen is shown and
    // the counter's Close Shift button ask for it here. The dialogs are made anew when a session
    // ends, so that an open one goes with the screens, as their own dialogs do.
    Loader {
        id: shiftDialogs
        sourceComponent: ShiftManagementDialogs {}
    }

    Connections {
        target: ShellRequests
        function onCloseShiftDialogRequested() {
            shiftDialogs.item.showCloseShiftDialog()
        }
    }

    Connections {
        target: AuthProvider
        function onChanged() {
            if (!AuthProvider.isLoggedIn) {
                shiftDialogs.active = false
                shiftDialogs.active = true
            }
        }
    }

    // Connectivity monitoring starts once, after the application's first frame.
    Connections {
        target: app.Window.window
        enabled: !app._connectivityStarted
        function onFrameSwapped() {
            app._connectivityStarted = true
            PosProvider.initConnectivity()
        }
    }
}

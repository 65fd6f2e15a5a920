// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tallyvane

// A till's window for view tests: one screen and, where the input method is the on-screen
// keyboard's, its panel, as the main window has them.
Item {
    property alias screen: screenLoader.source

    Loader {
        id: screenLoader
        anchors.fill: parent
    }
    // Once in the window: the panel finds the window's overlay as it is made.
    Loader {
        active: TouchKeyboard.active && Window.window !== null
        source: "qrc:/Tallyvane/widgets/TouchKeyboardPanel.qml"
    }
}

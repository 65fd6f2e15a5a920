// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Tallyvane

ApplicationWindow {
    id: window

    // Tests shorten the splash.
    property alias splashDurationMs: wrapper.splashDurationMs
    // Set at start (--fullscreen, the kiosk start): the till takes the whole screen.
    property bool fullScreen: false

    // The free area of its screen, given at start: the till uses the whole screen and never
    // covers the customer display's. Maximised too, so that a window manager leaves room for
    // the frame; without one the geometry alone places it. Full screen takes the screen's
    // size, for an X session without a window manager, which would otherwise apply it.
    property rect area: Qt.rect(0, 0, Screen.desktopAvailableWidth, Screen.desktopAvailableHeight)

    x: fullScreen ? Screen.virtualX : area.x
    y: fullScreen ? Screen.virtualY : area.y
    width: fullScreen ? Screen.width : area.width
    height: fullScreen ? Screen.height : area.height
    visible: true
    visibility: fullScreen ? Window.FullScreen : Window.Maximized
    title: "Tallyvane POS"

    // Texts show as written: Material would put every button in capitals.
    font.capitalization: Font.MixedCase

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary

    SplashScreenWrapper {
        id: wrapper
        anchors.fill: parent
    }

    // Only where text is typed with the finger: the panel needs the keyboard's input method.
    Loader {
        active: TouchKeyboard.active
        source: "qrc:/Tallyvane/widgets/TouchKeyboardPanel.qml"
    }
}

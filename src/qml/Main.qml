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

    // Never larger than the desktop's free area: on a 1366x768 laptop the bottom of the till
    // must not fall off the screen. Full screen takes the screen's size too, for an X session
    // without a window manager, which would otherwise be the one to apply it.
    width: fullScreen ? Screen.width : Math.min(1280, Screen.desktopAvailableWidth)
    height: fullScreen ? Screen.height : Math.min(800, Screen.desktopAvailableHeight)
    visible: true
    visibility: fullScreen ? Window.FullScreen : Window.AutomaticVisibility
    title: "Tallyvane POS"

    // Texts show as written: Material would put every button in capitals.
    font.capitalization: Font.MixedCase

    Material.theme: Material.Light
    Material.primary: Material.DeepPurple
    Material.accent: Material.DeepPurple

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

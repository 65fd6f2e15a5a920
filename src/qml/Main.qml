import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

ApplicationWindow {
    id: window

    // Tests shorten the splash.
    property alias splashDurationMs: wrapper.splashDurationMs

    width: 1280
    height: 800
    visible: true
    title: "Tallyvane POS"

    Material.theme: Material.Light
    Material.primary: Material.DeepPurple
    Material.accent: Material.DeepPurple

    SplashScreenWrapper {
        id: wrapper
        anchors.fill: parent
    }
}

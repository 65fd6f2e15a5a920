pragma Singleton
import QtQuick

// The Material Design icon font embedded in the app, and the glyphs the screens draw with
// it: Text { font.family: Icons.family; text: Icons.store }
QtObject {
    readonly property FontLoader loader: FontLoader {
        source: "qrc:/Tallyvane/fonts/MaterialIcons-Regular.ttf"
    }
    readonly property string family: loader.font.family

    readonly property string store: "\ue8d1"
}

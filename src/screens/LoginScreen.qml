import QtQuick
import QtQuick.Controls

// Sign-in: being built; shows the product name meanwhile.
Page {
    objectName: "loginScreen"

    Label {
        anchors.centerIn: parent
        text: "Tallyvane POS"
        font.pixelSize: 28
        font.bold: true
    }
}

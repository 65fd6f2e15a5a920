import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A dialog's main action: filled in the accent colour (or `tint`, red for a destructive one),
// so it never looks like the Cancel beside it; finger-sized.
Button {
    property color tint: Material.color(Material.DeepPurple)

    highlighted: true
    Material.accent: tint
    font.capitalization: Font.MixedCase
    implicitHeight: 56
    leftPadding: 20
    rightPadding: 20
}

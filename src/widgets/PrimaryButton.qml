// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

// A dialog's main action: filled in the accent colour (or `tint`, red for a destructive one),
// so it never looks like the Cancel beside it; finger-sized.
Button {
    property color tint: Theme.primary

    highlighted: true
    Material.accent: tint
    font.capitalization: Font.MixedCase
    implicitHeight: Theme.primaryButtonSize
    leftPadding: Theme.spacingWide
    rightPadding: Theme.spacingWide
}

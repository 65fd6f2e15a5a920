// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Tallyvane

// A button drawn as one icon; its tooltip is also its accessible name.
ToolButton {
    id: button

    required property string glyph
    required property string tip
    property int glyphSize: Theme.fontHeadline

    font.family: Icons.family
    font.pixelSize: glyphSize
    text: glyph
    ToolTip.visible: hovered
    ToolTip.text: tip
    Accessible.name: tip
}

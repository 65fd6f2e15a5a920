// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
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
    Accessible.name: tip

    // A tip of its own rather than the shared one, whose text renders markup: tips name
    // products. Made only while the pointer is over the button.
    Loader {
        active: button.hovered && button.tip !== ""
        sourceComponent: ToolTip {
            id: toolTip
            parent: button
            visible: true
            text: button.tip
            contentItem: Label {
                textFormat: Text.PlainText
                text: toolTip.text
                wrapMode: Text.Wrap
                color: toolTip.Material.foreground
            }
        }
    }
}

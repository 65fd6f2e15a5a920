// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

// A dialog's title as the style draws it, but as plain text: a title may carry a table's or a
// record's name from the server, and the style's own title renders markup.
Label {
    textFormat: Text.PlainText
    required property Dialog dialog

    text: dialog.title
    visible: text !== ""
    elide: Label.ElideRight
    padding: Theme.spacingXLarge
    bottomPadding: 0
    font.bold: true
    font.pixelSize: Theme.fontSubtitle
    background: Rectangle {
        color: dialog.Material.dialogColor
    }
}

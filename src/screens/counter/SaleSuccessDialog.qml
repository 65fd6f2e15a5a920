// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// Shows the MessageDialogState of a sale just made: a green check, its title and text, "Close".
AwaitedDialog {
    id: dialog

    property string heading
    property string text

    objectName: "saleSuccessDialog"
    preferredWidth: Theme.compactDialogWidth
    Component.onCompleted: {
        heading = dialogState.title
        text = (dialogState as MessageDialogState).text
    }

    header: Label {
        textFormat: Text.PlainText
        topPadding: Theme.spacingXLarge
        horizontalAlignment: Text.AlignHCenter
        font.family: Icons.family
        font.pixelSize: Theme.iconLarge
        text: Icons.checkCircle
        color: Theme.success
    }

    ColumnLayout {
        width: dialog.availableWidth
        spacing: Theme.spacingSmall

        Label {
            textFormat: Text.PlainText
            objectName: "successHeading"
            Layout.fillWidth: true
            text: dialog.heading
            font.pointSize: Theme.pointHeadline
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
        }
        Label {
            textFormat: Text.PlainText
            objectName: "successText"
            Layout.fillWidth: true
            text: dialog.text
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }

    footer: DialogActions {
        PrimaryButton {
            objectName: "closeButton"
            text: "Close"
            onClicked: dialog.close()
        }
    }
}

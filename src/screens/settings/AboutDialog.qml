// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// About the application: its logo, name and version, what it does, its licence, and "Close".
Dialog {
    id: dialog

    objectName: "aboutDialog"
    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: Math.min(420, parent ? parent.width - 32 : 420)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    font.capitalization: Font.MixedCase
    onClosed: destroy()

    ColumnLayout {
        width: dialog.availableWidth
        spacing: Theme.spacing

        RowLayout {
            spacing: Theme.spacingLarge
            Image {
                Layout.preferredWidth: 56
                Layout.preferredHeight: 56
                source: "qrc:/Tallyvane/assets/logo.png"
                fillMode: Image.PreserveAspectFit
            }
            ColumnLayout {
                spacing: Theme.spacingHair
                Label {
                    textFormat: Text.PlainText
                    objectName: "aboutName"
                    text: "Tallyvane POS"
                    font.pixelSize: Theme.fontTitleLarge
                    font.bold: true
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "aboutVersion"
                    text: "1.0.0"
                    color: Theme.textSecondary
                }
            }
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: "Point of sale for restaurants and shops, with offline orders, kitchen printing and a customer display."
            wrapMode: Text.Wrap
        }
        Label {
            textFormat: Text.PlainText
            objectName: "aboutFeatures"
            Layout.fillWidth: true
            text: "Features:\n• Point of Sale System\n• Invoice Management\n• Client & Product Management\n• WhatsApp Integration\n• Payment Gateway Support"
            lineHeight: 1.2
        }
        Label {
            textFormat: Text.PlainText
            objectName: "aboutLicence"
            Layout.fillWidth: true
            text: qsTr("Free software under the GNU General Public License, version 3 or later (GPL-3.0-or-later), with ABSOLUTELY NO WARRANTY. You may share and change it under that licence.")
            wrapMode: Text.Wrap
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

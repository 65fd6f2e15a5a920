// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The business settings: company, tax, the ToyyibPay gateway, the WhatsApp provider with its
// receipt template, "Save Settings" and the about row. Secret fields never show a stored key:
// typing replaces it.
ScreenPage {
    id: screen

    objectName: "settingsScreen"
    // The two-line title below stands in for the page's own.
    Accessible.name: "Settings"
    background: Rectangle { color: Theme.background }

    SettingsScreenState {
        id: settings
        onNotice: (text, msec, colour) => Notices.show(text, msec, colour)
    }

    Component.onCompleted: settings.open()

    titleExtras: Column {
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        Label {
            textFormat: Text.PlainText
            text: "Settings"
            font.pixelSize: Theme.fontTitle
            font.weight: Font.Medium
            color: Theme.textOnPrimary
        }
        Label {
            textFormat: Text.PlainText
            text: "Build Date: March 8, 2026"
            font.pixelSize: Theme.fontCaption
            color: Theme.primaryContainer
        }
    }

    component SectionHeader: Label {
        textFormat: Text.PlainText
        Layout.topMargin: Theme.spacingLarge
        font.bold: true
        font.pixelSize: Theme.fontTitleSmall
        color: Theme.info
    }

    // One setting's text field with its label and icon; a secret one hides what is typed and
    // never holds a stored value.
    component SettingField: ColumnLayout {
        id: settingField

        required property SettingsScreenState form
        required property string key
        required property string label
        property string glyph: ""
        property bool secret: false
        property int lines: 1
        property string hint: ""
        property int hints: Qt.ImhNone

        Layout.fillWidth: true
        spacing: Theme.spacingHair
        // Nothing is typed over the form before the stored settings are on it.
        enabled: settingField.form.isLoaded

        Label { textFormat: Text.PlainText; text: settingField.label; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
        RowLayout {
            Layout.fillWidth: true
            Label {
                textFormat: Text.PlainText
                visible: settingField.glyph !== ""
                text: settingField.glyph
                font.family: Icons.family
                font.pixelSize: Theme.fontTitleLarge
                color: Theme.textHint
            }
            Loader {
                Layout.fillWidth: true
                sourceComponent: settingField.lines > 1 ? areaInput : lineInput
            }
        }
        Component {
            id: lineInput
            TextField {
                objectName: "setting_" + settingField.key
                text: settingField.form.texts[settingField.key]
                echoMode: settingField.secret ? TextInput.Password : TextInput.Normal
                inputMethodHints: settingField.secret ? (Qt.ImhSensitiveData | Qt.ImhNoPredictiveText)
                                                      : settingField.hints
                placeholderText: settingField.secret && settingField.form.storedSecrets.indexOf(settingField.key) >= 0
                                 ? "Saved - type a new one to replace it" : settingField.hint
                Accessible.name: settingField.label
                onTextEdited: settingField.form.setText(settingField.key, text)
            }
        }
        Component {
            id: areaInput
            TextArea {
                objectName: "setting_" + settingField.key
                text: settingField.form.texts[settingField.key]
                wrapMode: TextEdit.Wrap
                placeholderText: settingField.hint
                Accessible.name: settingField.label
                onTextChanged: settingField.form.setText(settingField.key, text)
            }
        }
    }

    NoAccessNotice { visible: !settings.hasAccess }

    ScrollView {
        id: scroller
        objectName: "settingsScroll"
        anchors.fill: parent
        visible: settings.hasAccess
        // The form takes the page's width, not the other way round.
        implicitWidth: 0
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 32, 760)
            x: (scroller.availableWidth - width) / 2
            spacing: Theme.spacingSmall

            Label {
                textFormat: Text.PlainText
                objectName: "settingsLoadFailure"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingLarge
                visible: settings.loadFailure !== ""
                text: settings.loadFailure
                color: Theme.dangerStrong
                font.bold: true
                wrapMode: Text.Wrap
            }

            SectionHeader { text: "Company Details" }
            SettingField { form: settings; key: "company_name"; label: "Company Name"; glyph: Icons.business }
            SettingField {
                form: settings; key: "admin_notification_email"; label: "Admin Notification Email"; glyph: Icons.mail
                hints: Qt.ImhEmailCharactersOnly
            }
            SettingField {
                form: settings; key: "company_phone"; label: "Company Phone"; glyph: Icons.phone
                hints: Qt.ImhDialableCharactersOnly
            }
            SettingField { form: settings; key: "company_address"; label: "Company Address"; glyph: Icons.store; lines: 3 }

            SectionHeader { text: "Financial Settings" }
            SettingField {
                form: settings; key: "tax_rate"; label: "Default SST Rate (%)"; glyph: Icons.accountBalanceWallet
                hints: Qt.ImhFormattedNumbersOnly
            }

            SectionHeader { text: "Payment Gateway (ToyyibPay)" }
            SettingField { form: settings; key: "toyyibpay_secret_key"; label: "Secret Key"; glyph: Icons.key; secret: true }
            SettingField { form: settings; key: "toyyibpay_category_code"; label: "Category Code"; glyph: Icons.badge }
            CheckBox {
                objectName: "sandboxCheck"
                enabled: settings.isLoaded
                text: "Enable Sandbox Mode"
                checked: settings.sandboxMode
                onToggled: settings.sandboxMode = checked
            }

            SectionHeader { text: "WhatsApp Notification Settings" }
            CheckBox {
                objectName: "whatsappCheck"
                enabled: settings.isLoaded
                text: "Enable WhatsApp Messaging"
                checked: settings.whatsappEnabled
                onToggled: settings.whatsappEnabled = checked
            }
            ColumnLayout {
                objectName: "whatsappPart"
                Layout.fillWidth: true
                visible: settings.whatsappEnabled
                spacing: Theme.spacingSmall

                Label { textFormat: Text.PlainText; text: "Active Provider"; color: Theme.textSecondary; font.pixelSize: Theme.fontCaption }
                ComboBox {
                    objectName: "providerChoice"
                    enabled: settings.isLoaded
                    Layout.fillWidth: true
                    model: settings.providerLabels
                    currentIndex: settings.providerIndex
                    displayText: currentIndex < 0 ? "" : currentText
                    Accessible.name: "Active Provider"
                    onActivated: index => settings.whatsappProvider = settings.providerChoices[index]
                }
                ColumnLayout {
                    objectName: "wasmsPart"
                    Layout.fillWidth: true
                    visible: settings.whatsappProvider === "wasms"
                    Label { textFormat: Text.PlainText; text: settings.defaultGatewayName + " Configuration"; font.bold: true }
                    SettingField { form: settings; key: "wasms_api_key"; label: "API Secret"; glyph: Icons.key; secret: true }
                    SettingField { form: settings; key: "wasms_device_id"; label: "Account Unique ID"; glyph: Icons.badge }
                }
                ColumnLayout {
                    objectName: "threesixtyPart"
                    Layout.fillWidth: true
                    visible: settings.whatsappProvider === "360messenger"
                    Label { textFormat: Text.PlainText; text: "360Messenger Configuration"; font.bold: true }
                    SettingField { form: settings; key: "threesixty_api_key"; label: "API Key (Token)"; glyph: Icons.key; secret: true }
                }
                Label { textFormat: Text.PlainText; text: "Receipt Message Template"; font.bold: true }
                SettingField {
                    form: settings; key: "whatsapp_receipt_template"; label: "Message Template"; lines: 8
                    hint: "Enter your message template..."
                }
                SettingField {
                    form: settings; key: "whatsapp_feedback_url"; label: "Google/Feedback Review URL (Optional)"; glyph: Icons.link
                    hint: "https://g.page/r/your-business/review"; hints: Qt.ImhUrlCharactersOnly
                }
                Label { textFormat: Text.PlainText; text: "Available Placeholders:"; font.bold: true }
                Flow {
                    objectName: "placeholderChips"
                    Layout.fillWidth: true
                    spacing: Theme.spacingCompact
                    Repeater {
                        model: settings.placeholders
                        delegate: Rectangle {
                            required property string modelData
                            objectName: "placeholderChip"
                            width: chipText.implicitWidth + 16
                            height: chipText.implicitHeight + 8
                            radius: height / 2
                            color: Theme.primarySurface
                            Accessible.role: Accessible.StaticText
                            Accessible.name: modelData
                            Label {
                                textFormat: Text.PlainText
                                id: chipText
                                anchors.centerIn: parent
                                text: parent.modelData
                                font.pixelSize: Theme.fontCaption
                            }
                        }
                    }
                }
            }

            Button {
                id: saveButton
                objectName: "saveSettingsButton"
                Layout.fillWidth: true
                Layout.topMargin: Theme.spacingLarge
                text: "Save Settings"
                enabled: settings.canSave
                icon.source: ""
                highlighted: true
                Material.accent: Theme.primary
                contentItem: Row {
                    spacing: Theme.spacingSmall
                    leftPadding: (saveButton.availableWidth - implicitWidth) / 2
                    Label {
                        textFormat: Text.PlainText
                        text: Icons.save
                        font.family: Icons.family
                        font.pixelSize: Theme.fontTitle
                        color: Theme.textOnPrimary
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: saveButton.text
                        color: Theme.textOnPrimary
                        font.bold: true
                    }
                }
                onClicked: settings.save()
            }

            SectionHeader { text: "About" }
            ItemDelegate {
                objectName: "aboutRow"
                Layout.fillWidth: true
                Layout.bottomMargin: Theme.spacingXLarge
                Accessible.name: "Tallyvane POS"
                contentItem: RowLayout {
                    spacing: Theme.spacingLarge
                    Label {
                        textFormat: Text.PlainText
                        text: Icons.info
                        font.family: Icons.family
                        font.pixelSize: Theme.fontHeadline
                        color: Theme.textHint
                    }
                    ColumnLayout {
                        spacing: Theme.spacingHair
                        Label { textFormat: Text.PlainText; text: "Tallyvane POS"; font.pixelSize: Theme.fontSubtitle }
                        Label { textFormat: Text.PlainText; text: "Version 1.0.0"; color: Theme.textSecondary }
                    }
                    Item { Layout.fillWidth: true }
                }
                onClicked: aboutDialog.createObject(screen).open()
            }
        }
    }

    Component { id: aboutDialog; AboutDialog {} }
}

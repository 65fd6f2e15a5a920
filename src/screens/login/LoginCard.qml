// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The sign-in card on a plain background: the client code first, then the sign-in to the
// business's own server. Everything it shows and does comes from screenState.
Page {
    id: screen

    required property LoginScreenState screenState

    Material.primary: Theme.primary
    Material.accent: Theme.primary

    // A text field under its label with a leading icon; the label is also its accessible name.
    component IconField: ColumnLayout {
        id: box

        required property string label
        required property string glyph
        property alias fieldName: input.objectName
        property alias text: input.text
        property alias echoMode: input.echoMode
        property alias inputMethodHints: input.inputMethodHints
        readonly property alias input: input

        signal accepted()

        Layout.fillWidth: true
        spacing: 0

        Label {
            textFormat: Text.PlainText
            text: box.label
            font.pixelSize: Theme.fontCaption
            color: input.activeFocus ? Theme.primary : Theme.textHint
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing

            Label {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignVCenter
                font.family: Icons.family
                font.pixelSize: Theme.fontTitleLarge
                text: box.glyph
                color: input.activeFocus ? Theme.primary : Theme.textHint
            }
            TextField {
                id: input

                Layout.fillWidth: true
                enabled: !screen.screenState.loading
                selectByMouse: true
                Accessible.name: box.label
                // Qt reports no name at all for a password field while a screen reader runs
                // (it will not read out what is typed there): the label reaches it as the
                // field's description.
                Accessible.description: box.label
                onAccepted: box.accepted()
            }
        }
    }

    // A full-width raised button that shows a progress ring instead of its label while busy.
    component BusyButton: Button {
        id: button

        required property bool busy

        Layout.fillWidth: true
        Layout.preferredHeight: 52
        Layout.topMargin: Theme.spacingTiny
        enabled: !busy
        highlighted: true
        Material.background: Theme.primary
        font.bold: true
        font.letterSpacing: 1.2

        contentItem: Item {
            implicitHeight: 24
            Label {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: !button.busy
                text: button.text
                font: button.font
                color: Theme.textOnPrimary
            }
            BusyIndicator {
                objectName: button.objectName + "Progress"
                anchors.centerIn: parent
                width: 30
                height: 30
                visible: button.busy
                running: button.busy
                Material.accent: Theme.primary
            }
        }
    }

    // One of the two sign-in modes.
    component ChoiceChip: AbstractButton {
        id: chip

        required property bool selected

        implicitHeight: Theme.touchTarget
        implicitWidth: Math.max(112, implicitContentWidth + leftPadding + rightPadding)
        leftPadding: selected ? Theme.spacingMedium : Theme.spacingLarge
        rightPadding: Theme.spacingLarge
        hoverEnabled: true
        enabled: !screen.screenState.loading
        Accessible.role: Accessible.RadioButton
        Accessible.checked: selected

        background: Rectangle {
            radius: height / 2
            color: chip.selected ? Theme.primaryContainer : (chip.hovered ? Theme.surfaceMuted : Theme.surface)
            border.width: 1
            border.color: chip.selected ? Theme.primary : Theme.outlineStrong
        }
        contentItem: Row {
            spacing: Theme.spacingCompact
            Label {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                visible: chip.selected
                font.family: Icons.family
                font.pixelSize: Theme.fontTitleSmall
                text: Icons.checkCircle
                color: Theme.primary
            }
            Label {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                font.pixelSize: Theme.fontBody
                font.weight: chip.selected ? Font.Medium : Font.Normal
                color: chip.selected ? Theme.primary : Theme.textStrong
            }
        }
    }

    // The first field of the step on view takes the typing.
    readonly property bool signInStepShown: screenState.codeResolved
    onSignInStepShownChanged: focusStep()
    Component.onCompleted: focusStep()
    function focusStep() {
        (screen.signInStepShown ? loginField : codeField).input.forceActiveFocus()
    }

    background: Rectangle {
        color: Theme.primaryBackground
    }

    readonly property KeyboardRoom keyboardRoom: KeyboardRoom { item: screen }

    Flickable {
        id: scroller

        // The step's own button, kept in view above the on-screen keyboard.
        readonly property Item mainAction: screen.signInStepShown ? loginButton : continueButton
        function keepActionInView() {
            if (screen.keyboardRoom.height <= 0)
                return
            const bottom = mainAction.mapToItem(contentItem, 0, mainAction.height).y + Theme.spacingLarge
            contentY = Math.max(0, Math.min(bottom - height, contentHeight - height))
        }
        onHeightChanged: Qt.callLater(keepActionInView)
        onContentHeightChanged: Qt.callLater(keepActionInView)
        onMainActionChanged: Qt.callLater(keepActionInView)

        anchors.fill: parent
        anchors.bottomMargin: screen.keyboardRoom.height
        contentWidth: width
        contentHeight: Math.max(height, card.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Pane {
            id: card

            objectName: "loginCard"
            anchors.centerIn: parent
            // Beside the staff ID's number pad, the two centred together.
            anchors.horizontalCenterOffset: staffIdPad.visible ? -(staffIdPad.width + 24) / 2 : 0
            width: 400
            padding: Theme.spacingHuge
            Material.elevation: 6
            background: Rectangle {
                radius: 16
                color: Theme.surface
                border.color: Theme.primaryOutline
            }

            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingLarge

                Label {
                    textFormat: Text.PlainText
                    objectName: "loginTitle"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.bottomMargin: Theme.spacingTiny
                    text: "Tallyvane POS"
                    font.pixelSize: Theme.fontDisplaySmall
                    font.bold: true
                    color: Theme.primary
                }

                Label {
                    textFormat: Text.PlainText
                    objectName: "loginMessage"
                    Layout.fillWidth: true
                    visible: screen.screenState.hasMessage
                    text: screen.screenState.message
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.fontLabel
                    color: Theme.danger
                }

                // Step 1: the client code.
                ColumnLayout {
                    objectName: "clientCodeStep"
                    Layout.fillWidth: true
                    visible: !screen.screenState.codeResolved
                    spacing: Theme.spacingLarge

                    IconField {
                        id: codeField

                        label: "Client Code"
                        glyph: Icons.key
                        fieldName: "clientCodeField"
                        text: screen.screenState.clientCode
                        onTextChanged: screen.screenState.clientCode = text
                        onAccepted: screen.screenState.resolveCode()
                    }

                    BusyButton {
                        id: continueButton
                        objectName: "continueButton"
                        text: "CONTINUE"
                        busy: screen.screenState.loading
                        onClicked: screen.screenState.resolveCode()
                    }

                    Label {
                        textFormat: Text.PlainText
                        objectName: "codeHint"
                        Layout.fillWidth: true
                        text: "Enter your setup code to fetch server URL."
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.fontLabel
                        color: Theme.textHint
                    }
                }

                // Step 2: signing in to the business's server.
                ColumnLayout {
                    objectName: "signInStep"
                    Layout.fillWidth: true
                    visible: screen.screenState.codeResolved
                    spacing: Theme.spacingLarge

                    Rectangle {
                        objectName: "connectedPanel"
                        Layout.fillWidth: true
                        implicitHeight: connectedRow.implicitHeight + 24
                        radius: 10
                        color: Theme.primarySurface
                        border.color: Theme.primaryContainer

                        RowLayout {
                            id: connectedRow

                            anchors.fill: parent
                            anchors.margins: Theme.spacing
                            spacing: Theme.spacing

                            Label {
                                textFormat: Text.PlainText
                                font.family: Icons.family
                                font.pixelSize: Theme.fontDisplaySmall
                                text: Icons.checkCircle
                                color: Theme.primary
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: Theme.spacingHair
                                Label {
                                    textFormat: Text.PlainText
                                    objectName: "connectedName"
                                    Layout.fillWidth: true
                                    text: screen.screenState.connectedTitle
                                    font.bold: true
                                    font.pixelSize: Theme.fontSubtitle
                                    elide: Text.ElideRight
                                    color: Theme.primaryDeep
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    objectName: "connectedUrl"
                                    Layout.fillWidth: true
                                    text: screen.screenState.serverUrl
                                    font.pixelSize: Theme.fontCaption
                                    elide: Text.ElideMiddle
                                    color: Theme.textHint
                                }
                            }
                        }
                    }

                    Row {
                        Layout.alignment: Qt.AlignHCenter
                        spacing: Theme.spacing

                        ChoiceChip {
                            objectName: "staffModeChip"
                            text: "Staff ID"
                            selected: screen.screenState.loginMode === "staff"
                            onClicked: screen.screenState.loginMode = "staff"
                        }
                        ChoiceChip {
                            objectName: "emailModeChip"
                            text: "Email"
                            selected: screen.screenState.loginMode === "email"
                            onClicked: screen.screenState.loginMode = "email"
                        }
                    }

                    IconField {
                        id: loginField

                        label: screen.screenState.loginLabel
                        glyph: screen.screenState.emailMode ? Icons.mail : Icons.badge
                        fieldName: "loginField"
                        inputMethodHints: screen.screenState.emailMode ? Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                                                                       : Qt.ImhNoAutoUppercase
                        text: screen.screenState.loginText
                        onTextChanged: screen.screenState.loginText = text
                        onAccepted: screen.screenState.doLogin()
                    }

                    IconField {
                        visible: screen.screenState.emailMode
                        label: "Password"
                        glyph: Icons.lock
                        fieldName: "passwordField"
                        echoMode: TextInput.Password
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                        text: screen.screenState.password
                        onTextChanged: screen.screenState.password = text
                        onAccepted: screen.screenState.doLogin()
                    }
                }

                CheckBox {
                    objectName: "rememberMeCheckBox"
                    Layout.leftMargin: -8
                    text: "Remember me"
                    checked: screen.screenState.rememberMe
                    onToggled: screen.screenState.rememberMe = checked
                }

                BusyButton {
                    id: loginButton
                    objectName: "loginButton"
                    visible: screen.screenState.codeResolved
                    text: "LOGIN"
                    busy: screen.screenState.loading
                    onClicked: screen.screenState.doLogin()
                }

                Button {
                    id: changeCode

                    objectName: "changeCodeButton"
                    Layout.alignment: Qt.AlignHCenter
                    visible: screen.screenState.codeResolved
                    enabled: !screen.screenState.loading
                    flat: true
                    text: "Change Code"
                    onClicked: screen.screenState.changeCode()

                    contentItem: Row {
                        spacing: Theme.spacingSmall
                        Label {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            font.family: Icons.family
                            font.pixelSize: Theme.fontTitleSmall
                            text: Icons.arrowBack
                            color: changeCode.enabled ? Theme.primary : Theme.outlineStrong
                        }
                        Label {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: changeCode.text
                            font.pixelSize: Theme.fontBody
                            font.weight: Font.Medium
                            color: changeCode.enabled ? Theme.primary : Theme.outlineStrong
                        }
                    }
                }
            }
        }

        // A staff ID typed with the finger.
        Pane {
            id: staffIdPad

            objectName: "staffIdPad"
            anchors.left: card.right
            anchors.leftMargin: Theme.spacingXLarge
            anchors.verticalCenter: card.verticalCenter
            visible: screen.screenState.codeResolved && !screen.screenState.emailMode
            padding: Theme.spacingLarge
            Material.elevation: 6
            background: Rectangle {
                radius: 16
                color: Theme.surface
                border.color: Theme.primaryOutline
            }

            NumberPad {
                width: 280
                decimals: false
                fields: [loginField.input]
            }
        }
    }
}

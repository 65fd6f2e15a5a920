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

    Material.primary: Material.DeepPurple
    Material.accent: Material.DeepPurple

    readonly property color deepPurple: Material.color(Material.DeepPurple)
    readonly property color lightPurple: Material.color(Material.DeepPurple, Material.Shade50)
    readonly property color chipPurple: Material.color(Material.DeepPurple, Material.Shade100)
    readonly property color grey: "#757575"
    readonly property color red: Material.color(Material.Red)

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
            text: box.label
            font.pixelSize: 12
            color: input.activeFocus ? screen.deepPurple : screen.grey
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Label {
                Layout.alignment: Qt.AlignVCenter
                font.family: Icons.family
                font.pixelSize: 22
                text: box.glyph
                color: input.activeFocus ? screen.deepPurple : screen.grey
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
        Layout.topMargin: 4
        enabled: !busy
        highlighted: true
        Material.background: screen.deepPurple
        font.bold: true
        font.letterSpacing: 1.2

        contentItem: Item {
            implicitHeight: 24
            Label {
                anchors.centerIn: parent
                visible: !button.busy
                text: button.text
                font: button.font
                color: "white"
            }
            BusyIndicator {
                objectName: button.objectName + "Progress"
                anchors.centerIn: parent
                width: 30
                height: 30
                visible: button.busy
                running: button.busy
                Material.accent: screen.deepPurple
            }
        }
    }

    // One of the two sign-in modes.
    component ChoiceChip: AbstractButton {
        id: chip

        required property bool selected

        implicitHeight: 48
        implicitWidth: Math.max(112, implicitContentWidth + leftPadding + rightPadding)
        leftPadding: selected ? 10 : 16
        rightPadding: 16
        hoverEnabled: true
        enabled: !screen.screenState.loading
        Accessible.role: Accessible.RadioButton
        Accessible.checked: selected

        background: Rectangle {
            radius: height / 2
            color: chip.selected ? screen.chipPurple : (chip.hovered ? "#F5F5F5" : "white")
            border.width: 1
            border.color: chip.selected ? screen.deepPurple : "#BDBDBD"
        }
        contentItem: Row {
            spacing: 6
            Label {
                anchors.verticalCenter: parent.verticalCenter
                visible: chip.selected
                font.family: Icons.family
                font.pixelSize: 18
                text: Icons.checkCircle
                color: screen.deepPurple
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                font.pixelSize: 14
                font.weight: chip.selected ? Font.Medium : Font.Normal
                color: chip.selected ? screen.deepPurple : "#424242"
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
        color: "#F4F1F8"
    }

    Flickable {
        anchors.fill: parent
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
            padding: 32
            Material.elevation: 6
            background: Rectangle {
                radius: 16
                color: "white"
                border.color: "#E8E3EF"
            }

            ColumnLayout {
                width: parent.width
                spacing: 16

                Label {
                    objectName: "loginTitle"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.bottomMargin: 4
                    text: "Tallyvane POS"
                    font.pixelSize: 28
                    font.bold: true
                    color: screen.deepPurple
                }

                Label {
                    objectName: "loginMessage"
                    Layout.fillWidth: true
                    visible: screen.screenState.hasMessage
                    text: screen.screenState.message
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: screen.red
                }

                // Step 1: the client code.
                ColumnLayout {
                    objectName: "clientCodeStep"
                    Layout.fillWidth: true
                    visible: !screen.screenState.codeResolved
                    spacing: 16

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
                        objectName: "continueButton"
                        text: "CONTINUE"
                        busy: screen.screenState.loading
                        onClicked: screen.screenState.resolveCode()
                    }

                    Label {
                        objectName: "codeHint"
                        Layout.fillWidth: true
                        text: "Enter your setup code to fetch server URL."
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: screen.grey
                    }
                }

                // Step 2: signing in to the business's server.
                ColumnLayout {
                    objectName: "signInStep"
                    Layout.fillWidth: true
                    visible: screen.screenState.codeResolved
                    spacing: 16

                    Rectangle {
                        objectName: "connectedPanel"
                        Layout.fillWidth: true
                        implicitHeight: connectedRow.implicitHeight + 24
                        radius: 10
                        color: screen.lightPurple
                        border.color: screen.chipPurple

                        RowLayout {
                            id: connectedRow

                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 12

                            Label {
                                font.family: Icons.family
                                font.pixelSize: 28
                                text: Icons.checkCircle
                                color: screen.deepPurple
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    objectName: "connectedName"
                                    Layout.fillWidth: true
                                    text: screen.screenState.connectedTitle
                                    font.bold: true
                                    font.pixelSize: 16
                                    elide: Text.ElideRight
                                    color: "#311B92"
                                }
                                Label {
                                    objectName: "connectedUrl"
                                    Layout.fillWidth: true
                                    text: screen.screenState.serverUrl
                                    font.pixelSize: 12
                                    elide: Text.ElideMiddle
                                    color: screen.grey
                                }
                            }
                        }
                    }

                    Row {
                        Layout.alignment: Qt.AlignHCenter
                        spacing: 12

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
                        spacing: 8
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            font.family: Icons.family
                            font.pixelSize: 18
                            text: Icons.arrowBack
                            color: changeCode.enabled ? screen.deepPurple : "#BDBDBD"
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: changeCode.text
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            color: changeCode.enabled ? screen.deepPurple : "#BDBDBD"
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
            anchors.leftMargin: 24
            anchors.verticalCenter: card.verticalCenter
            visible: screen.screenState.codeResolved && !screen.screenState.emailMode
            padding: 16
            Material.elevation: 6
            background: Rectangle {
                radius: 16
                color: "white"
                border.color: "#E8E3EF"
            }

            NumberPad {
                width: 280
                decimals: false
                fields: [loginField.input]
            }
        }
    }
}

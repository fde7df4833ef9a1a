pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qiro
import Qiro.Core

// Phone sign-in: the number, then the PIN from the SMS, on one screen. The keyboard starts in the
// field of the step shown and follows the steps: to the PIN field when the SMS is on its way, back
// to the number when it is to be changed. Enter in the number sends it; Enter in the PIN confirms.
Rectangle {
    id: view

    required property PhoneLoginPageState screen
    // 1 the number, 0 while it is checked (the number stays in sight), 2 the PIN.
    readonly property int step: view.screen.pinStepShown ? 2 : view.screen.phoneStepShown ? 1 : 0

    color: Ui.background

    // Within this route's focus scope only: a dialog above keeps the keyboard.
    function placeFocus() {
        if (view.step === 2)
            pinField.input.focus = true
        else
            phoneField.input.focus = true
    }
    onStepChanged: placeFocus()
    Component.onCompleted: placeFocus()

    PageHeader {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: Ui.t("phone_login_header")
        onCloseClicked: view.screen.closeScreen()
    }

    Flickable {
        id: body
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: view.width * 0.2
            y: 24
            width: view.width * 0.6
            spacing: 16

            Text {
                Accessible.name: text
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: view.screen.phoneStepShown
                text: Ui.t("phone_login_title")
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.family: Ui.fontFamily
                font.pixelSize: 18
                color: "#424242"
            }
            Text {
                Accessible.name: text
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: view.screen.pinStepShown
                text: Ui.t("phone_login_sms_title")
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.family: Ui.fontFamily
                font.pixelSize: 18
                color: "#424242"
            }

            // The wave of five bars while the number is checked.
            Row {
                Layout.alignment: Qt.AlignHCenter
                visible: view.screen.checking
                spacing: 6
                Accessible.role: Accessible.ProgressBar
                Accessible.name: Ui.t("progress_dialog_working")
                Repeater {
                    model: 5
                    Rectangle {
                        id: waveBar
                        required property int index
                        width: 6
                        height: 36
                        radius: 3
                        color: Ui.accent
                        transformOrigin: Item.Center
                        SequentialAnimation on scale {
                            running: view.screen.checking
                            loops: Animation.Infinite
                            PauseAnimation { duration: waveBar.index * 100 }
                            NumberAnimation { from: 0.4; to: 1; duration: 300 }
                            NumberAnimation { from: 1; to: 0.4; duration: 300 }
                            PauseAnimation { duration: (4 - waveBar.index) * 100 }
                        }
                    }
                }
            }

            FormField {
                id: phoneField
                Layout.fillWidth: true
                label: Ui.t("phone_login_label_text")
                hint: Ui.t("phone_login_hint_text")
                leftToRight: true
                inputHints: Qt.ImhDialableCharactersOnly
                text: view.screen.storedNumber
                endIcon: "\ue0cd"
                onEdited: (text) => view.screen.setPhoneInput(text)
                onAccepted: view.screen.submitPhone()
            }

            FormField {
                id: pinField
                Layout.fillWidth: true
                visible: view.screen.pinStepShown
                label: Ui.t("phone_login_pin_label_text")
                hint: Ui.t("phone_login_pin_hint_text")
                leftToRight: true
                inputHints: Qt.ImhDigitsOnly
                errorText: Ui.t("phone_login_wrong_pin")
                showError: !view.screen.pinAccepted
                onEdited: (text) => view.screen.setPinInput(text)
                onAccepted: view.screen.confirm()
            }

            RowLayout {
                Layout.fillWidth: true
                visible: view.screen.pinStepShown
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    text: "\ue0b7"
                    font.family: Ui.iconFont
                    font.pixelSize: 22
                    color: "#757575"
                    Accessible.ignored: true
                }
                // With the time left: a screen reader hears the sentence whole.
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: Ui.t("phone_login_pin_send_after")
                    wrapMode: Text.Wrap
                    font.family: Ui.fontFamily
                    font.pixelSize: 14
                    color: "#616161"
                    Accessible.name: text + " " + view.screen.timerString
                }
                // Drawn as a text button that never acts; the sentence before it tells its time.
                Button {
                    flat: true
                    enabled: false
                    text: view.screen.timerString
                    font.family: Ui.fontFamily
                    font.pixelSize: 16
                    Accessible.ignored: true
                }
            }

            Rectangle {
                Layout.fillWidth: true
                visible: view.screen.pinStepShown
                height: 1
                color: Ui.lightGrey
            }

            RowLayout {
                Layout.fillWidth: true
                visible: view.screen.pinStepShown
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    text: "\ue0cd"
                    font.family: Ui.iconFont
                    font.pixelSize: 22
                    color: "#757575"
                    Accessible.ignored: true
                }
                Text {
                    Accessible.name: text
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: Ui.t("phone_login_pin_edit_phone")
                    wrapMode: Text.Wrap
                    font.family: Ui.fontFamily
                    font.pixelSize: 14
                    color: "#616161"
                }
                ActionButton {
                    flat: true
                    text: Ui.t("phone_login_pin_edit_phone_edit")
                    font.family: Ui.fontFamily
                    font.pixelSize: 16
                    Material.foreground: Ui.deepOrangeAccent
                    Accessible.name: text
                    Accessible.description: Ui.t("phone_login_pin_edit_phone")
                    onClicked: view.screen.editPhone()
                }
            }

            SpinnerButton {
                Layout.alignment: Qt.AlignHCenter
                visible: view.screen.phoneStepShown
                label: Ui.t("phone_login_subscribe")
                onClicked: view.screen.submitPhone()
            }
            SpinnerButton {
                Layout.alignment: Qt.AlignHCenter
                visible: view.screen.pinStepShown
                label: Ui.t("phone_login_confirm_phone")
                busy: view.screen.signingIn
                onClicked: view.screen.confirm()
            }

            Image {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 80
                Layout.preferredHeight: 80
                source: "qrc:/assets/images/logo.png"
                sourceSize.width: 160
                fillMode: Image.PreserveAspectFit
                Accessible.ignored: true
            }
        }
    }
    ScrollKeys {
        flickable: body
    }
}

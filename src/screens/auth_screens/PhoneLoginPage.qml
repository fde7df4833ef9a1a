pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qiro
import Qiro.Core

// Phone sign-in: the number, then the PIN from the SMS, on one screen.
Rectangle {
    id: view

    required property PhoneLoginPageState screen

    color: Ui.background

    PageHeader {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: Ui.t("phone_login_header")
        onCloseClicked: view.screen.closeScreen()
    }

    Flickable {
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
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: Ui.t("phone_login_pin_send_after")
                    wrapMode: Text.Wrap
                    font.family: Ui.fontFamily
                    font.pixelSize: 14
                    color: "#616161"
                }
                Button {
                    flat: true
                    enabled: false
                    text: view.screen.timerString
                    font.family: Ui.fontFamily
                    font.pixelSize: 16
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
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: Ui.t("phone_login_pin_edit_phone")
                    wrapMode: Text.Wrap
                    font.family: Ui.fontFamily
                    font.pixelSize: 14
                    color: "#616161"
                }
                Button {
                    flat: true
                    text: Ui.t("phone_login_pin_edit_phone_edit")
                    font.family: Ui.fontFamily
                    font.pixelSize: 16
                    Material.foreground: Ui.deepOrangeAccent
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
            }
        }
    }
}

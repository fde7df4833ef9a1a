import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qiro
import Qiro.Core

// A new account: name, phone, e-mail and the password twice.
AuthBackground {
    id: view

    required property EmailSignUpPageState screen

    onBackClicked: view.screen.closeScreen()

    Flickable {
        id: body
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: parent.width
            y: 24
            spacing: 8

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 300
                height: 150
                source: "qrc:/assets/images/logo.png"
                sourceSize.width: 600
                fillMode: Image.PreserveAspectFit
                Accessible.ignored: true
            }

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 325
                height: Math.max(520, card.implicitHeight + 48)
                radius: 15
                color: "white"

                ColumnLayout {
                    id: card
                    anchors.top: parent.top
                    anchors.topMargin: 24
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 260
                    spacing: 12

                    Text {
                        Accessible.name: text
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: Ui.t("email_signup_signup_header")
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        font.family: Ui.fontFamily
                        font.pixelSize: 28
                        font.bold: true
                        color: "#212121"
                    }
                    Text {
                        Accessible.name: text
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: Ui.t("email_signup_signup_sub_header")
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        font.family: Ui.fontFamily
                        font.pixelSize: 15
                        color: Ui.grey
                    }
                    FormField {
                        Layout.fillWidth: true
                        filled: false
                        label: Ui.t("email_signup_signup_email_full_name")
                        // The form's first field has the keyboard when the screen opens.
                        input.focus: true
                        endIcon: "\ue7fd"
                        errorText: Ui.t("email_signup_signup_email_full_name_validate")
                        showError: !view.screen.fullNameAccepted
                        onEdited: (text) => view.screen.setFullNameInput(text)
                    }
                    FormField {
                        Layout.fillWidth: true
                        filled: false
                        leftToRight: true
                        label: Ui.t("email_signup_signup_email_phone")
                        endText: "249 "
                        inputHints: Qt.ImhDialableCharactersOnly
                        errorText: Ui.t("email_signup_signup_email_phone_validate")
                        showError: !view.screen.phoneAccepted
                        onEdited: (text) => view.screen.setPhoneInput(text)
                    }
                    FormField {
                        Layout.fillWidth: true
                        filled: false
                        leftToRight: true
                        label: Ui.t("email_signup_signup_email_address")
                        endIcon: "\ue0be"
                        inputHints: Qt.ImhEmailCharactersOnly
                        errorText: Ui.t("email_signup_signup_email_address_validate")
                        showError: !view.screen.emailAccepted
                        onEdited: (text) => view.screen.setEmailInput(text)
                    }
                    FormField {
                        Layout.fillWidth: true
                        filled: false
                        leftToRight: true
                        password: true
                        label: Ui.t("email_signup_signup_email_password")
                        endIcon: "\ue8f5"
                        errorText: Ui.t("email_signup_signup_email_password_validate")
                        showError: !view.screen.passwordAccepted
                        onEdited: (text) => view.screen.setPasswordInput(text)
                    }
                    FormField {
                        Layout.fillWidth: true
                        filled: false
                        leftToRight: true
                        password: true
                        label: Ui.t("email_signup_signup_email_password_again")
                        endIcon: "\ue8f5"
                        errorText: Ui.t("email_signup_signup_email_password_again_validate")
                        showError: !view.screen.confirmationAccepted
                        onEdited: (text) => view.screen.setConfirmationInput(text)
                        onAccepted: view.screen.submit()
                    }
                    SpinnerButton {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 8
                        label: Ui.t("email_signup_signup_button")
                        busy: view.screen.signingUp
                        onClicked: view.screen.submit()
                    }
                }
            }
        }
    }
    ScrollKeys {
        flickable: body
    }
}

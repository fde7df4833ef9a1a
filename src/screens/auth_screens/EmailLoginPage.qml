import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qiro
import Qiro.Core

// E-mail sign-in: address and password, and the way to create an account.
AuthBackground {
    id: view

    required property EmailLoginPageState screen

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
                height: Math.max(500, card.implicitHeight + 48)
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
                        text: Ui.t("email_login_login_header")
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
                        text: Ui.t("email_login_login_sub_header")
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        font.family: Ui.fontFamily
                        font.pixelSize: 15
                        color: Ui.grey
                    }
                    FormField {
                        Layout.fillWidth: true
                        filled: false
                        leftToRight: true
                        label: Ui.t("email_login_login_email_address")
                        // The form's first field has the keyboard when the screen opens.
                        input.focus: true
                        endIcon: "\ue0be"
                        inputHints: Qt.ImhEmailCharactersOnly
                        errorText: Ui.t("email_login_login_email_address_validate")
                        showError: !view.screen.emailAccepted
                        onEdited: (text) => view.screen.setEmailInput(text)
                    }
                    FormField {
                        Layout.fillWidth: true
                        filled: false
                        leftToRight: true
                        password: true
                        label: Ui.t("email_login_login_email_password")
                        endIcon: "\ue8f5"
                        errorText: Ui.t("email_login_login_email_password_validate")
                        showError: !view.screen.passwordAccepted
                        onEdited: (text) => view.screen.setPasswordInput(text)
                        onAccepted: view.screen.submit()
                    }
                    // It has no action yet, for the keyboard and screen readers as for the mouse.
                    ActionButton {
                        Layout.alignment: Qt.AlignHCenter
                        flat: true
                        text: Ui.t("email_login_login_forget_password")
                        font.family: Ui.fontFamily
                        Material.foreground: Ui.deepOrangeAccent
                        Accessible.name: text
                    }
                    SpinnerButton {
                        Layout.alignment: Qt.AlignHCenter
                        label: Ui.t("email_login_login_button")
                        busy: view.screen.signingIn
                        onClicked: view.screen.submit()
                    }
                    Text {
                        Accessible.name: text
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: Ui.t("email_login_or_create_account")
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        font.family: Ui.fontFamily
                        font.pixelSize: 14
                        font.bold: true
                        color: "#424242"
                    }
                    SpinnerButton {
                        Layout.alignment: Qt.AlignHCenter
                        label: Ui.t("email_login_sign_up_button")
                        fill: "white"
                        textColor: Ui.deepOrangeAccent
                        borderColor: Ui.deepOrangeAccent
                        onClicked: view.screen.openSignUp()
                    }
                }
            }
        }
    }
    ScrollKeys {
        flickable: body
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qiro
import Qiro.Core

// Old password, new password, new password again.
Rectangle {
    id: view

    required property ChangePasswordScreenState screen

    color: Ui.background

    PageHeader {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: Ui.t("change_password_header")
        onCloseClicked: view.screen.closeScreen()
    }

    Flickable {
        id: body
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: divider.top
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            anchors.horizontalCenter: parent.horizontalCenter
            y: 24
            width: Math.min(480, view.width - 48)
            spacing: 16

            FormField {
                Layout.fillWidth: true
                password: true
                label: Ui.t("change_password_old_label_text")
                // The form's first field has the keyboard when the screen opens.
                input.focus: true
                hint: Ui.t("change_password_old_hint_text")
                errorText: Ui.t("email_signup_signup_email_password_validate")
                showError: !view.screen.oldAccepted
                onEdited: (text) => view.screen.setOldPasswordInput(text)
            }
            FormField {
                Layout.fillWidth: true
                password: true
                label: Ui.t("change_password_new_label_text")
                hint: Ui.t("change_password_new_hint_text")
                errorText: Ui.t("email_signup_signup_email_password_validate")
                showError: !view.screen.newAccepted
                onEdited: (text) => view.screen.setNewPasswordInput(text)
            }
            FormField {
                Layout.fillWidth: true
                password: true
                label: Ui.t("change_password_confirm_new_label_text")
                hint: Ui.t("change_password_confirm_new_hint_text")
                errorText: Ui.t("email_signup_signup_email_password_again_validate")
                showError: !view.screen.confirmationAccepted
                onEdited: (text) => view.screen.setConfirmationInput(text)
                onAccepted: view.screen.submit()
            }
            SpinnerButton {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                label: Ui.t("change_password_confirm")
                busy: view.screen.updating
                onClicked: view.screen.submit()
            }
        }
    }

    ScrollKeys {
        flickable: body
    }

    Rectangle {
        id: divider
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Ui.lightGrey
    }
}

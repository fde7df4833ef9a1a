import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qiro
import Qiro.Core

// "Do you want to sign out?" No / Yes. "No" has the keyboard when it opens.
Rectangle {
    id: view

    required property SignOutDialogState screen

    Accessible.role: Accessible.Dialog
    Accessible.name: Ui.t("my_account_sign_out_msg")

    width: Math.min(420, (Window.window ? Window.window.width : 800) - 48)
    height: content.implicitHeight + 48
    radius: 12
    color: "white"

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: 16

        Text {
            Accessible.name: text
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: Ui.t("my_account_sign_out_msg")
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            font.family: Ui.fontFamily
            font.pixelSize: 17
            color: "#212121"
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            ActionButton {
                focus: true
                flat: true
                text: Ui.t("my_account_sign_out_no")
                font.family: Ui.fontFamily
                Accessible.name: text
                onClicked: view.screen.no()
            }
            ActionButton {
                flat: true
                text: Ui.t("my_account_sign_out_yes")
                font.family: Ui.fontFamily
                Material.foreground: Ui.error
                Accessible.name: text
                onClicked: view.screen.yes()
            }
        }
    }
}

import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qiro
import Qiro.Core

// "Do you want to sign out?" No / Yes.
Rectangle {
    id: view

    required property SignOutDialogState screen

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
            Button {
                flat: true
                text: Ui.t("my_account_sign_out_no")
                font.family: Ui.fontFamily
                onClicked: view.screen.no()
            }
            Button {
                flat: true
                text: Ui.t("my_account_sign_out_yes")
                font.family: Ui.fontFamily
                Material.foreground: Ui.error
                onClicked: view.screen.yes()
            }
        }
    }
}

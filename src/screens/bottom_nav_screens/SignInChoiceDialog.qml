import QtQuick
import QtQuick.Window
import QtQuick.Layouts
import Qiro
import Qiro.Core

// Sign in by phone or by e-mail. The dialog itself takes the keyboard when it opens; Tab goes on
// to the two ways.
Rectangle {
    id: view

    required property SignInChoiceDialogState screen
    readonly property real windowWidth: Window.window ? Window.window.width : 800
    readonly property string prefix: view.screen.keyPrefix

    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: Ui.t(view.prefix + "_make_account")

    width: Math.max(360, windowWidth * 0.4)
    height: content.implicitHeight + 56
    radius: 16
    color: "white"

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 28
        spacing: 14

        Text {
            Accessible.name: text
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: Ui.t(view.prefix + "_make_account")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Ui.fontFamily
            font.pixelSize: 24
            color: "#212121"
        }
        Text {
            Accessible.name: text
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: Ui.t(view.prefix + "_make_account_first")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: "#616161"
        }
        SpinnerButton {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.max(300, view.windowWidth * 0.3)
            fill: "#43A047"
            glyph: "\ue0cd"
            label: Ui.t(view.prefix + "_make_account_phone")
            onClicked: view.screen.openPhoneLogin()
        }
        Text {
            Accessible.name: text
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: Ui.t(view.prefix + "_make_account_or")
            horizontalAlignment: Text.AlignHCenter
            font.family: Ui.fontFamily
            font.pixelSize: 18
            font.bold: true
            color: "#424242"
        }
        SpinnerButton {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.max(300, view.windowWidth * 0.3)
            fill: Ui.deepOrangeAccent
            glyph: "\ue0e6"
            label: Ui.t(view.prefix + "_make_account_email")
            onClicked: view.screen.openEmailLogin()
        }
    }
}

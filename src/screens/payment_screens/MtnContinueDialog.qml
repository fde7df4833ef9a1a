import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import Qiro
import Qiro.Core

// The number is confirmed: the button that opens MTN's page in the browser, and once it is
// open, a way to close this. "Continue" has the keyboard when it opens.
Rectangle {
    id: view

    required property MtnContinueDialogState screen

    Accessible.role: Accessible.Dialog
    Accessible.name: Ui.t("mtn_phone_number_confirm")

    width: Math.min(460, (Window.window ? Window.window.width : 800) - 48)
    height: content.implicitHeight + 48
    radius: 12
    color: "white"

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: 12

        Text {
            Accessible.name: text
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: Ui.t("mtn_phone_number_confirm")
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: "#212121"
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            ActionButton {
                objectName: "mtnContinueClose"
                visible: view.screen.handedOver
                flat: true
                text: Ui.t("progress_dialog_close")
                font.family: Ui.fontFamily
                font.pixelSize: 16
                Accessible.name: text
                onClicked: view.screen.dismiss()
            }
            ActionButton {
                objectName: "mtnContinue"
                focus: true
                flat: true
                text: Ui.t("mtn_phone_number_confirm_continue")
                font.family: Ui.fontFamily
                font.pixelSize: 16
                font.bold: true
                Accessible.name: text
                onClicked: view.screen.proceed()
            }
        }
    }
}

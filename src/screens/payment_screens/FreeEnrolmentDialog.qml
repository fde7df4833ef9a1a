import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import Qiro
import Qiro.Core

// Free enrolment, confirmed: its length, and a thin progress bar while it is sent. "Cancel" has the
// keyboard when it opens.
Rectangle {
    id: view

    required property FreeEnrolmentDialogState screen
    readonly property string message: Ui.t("free_subscription_msg") + " " + view.screen.days + " " + Ui.t("day")

    Accessible.role: Accessible.Dialog
    Accessible.name: view.message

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
        spacing: 14

        ProgressBar {
            Layout.fillWidth: true
            visible: view.screen.enrolling
            indeterminate: true
            Accessible.name: Ui.t("progress_dialog_working")
        }
        Text {
            Accessible.name: text
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: view.message
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: "#212121"
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            ActionButton {
                focus: true
                flat: true
                text: Ui.t("cancel")
                font.family: Ui.fontFamily
                font.pixelSize: 16
                Accessible.name: text
                onClicked: view.screen.cancel()
            }
            ActionButton {
                flat: true
                text: Ui.t("confirm_subscription")
                font.family: Ui.fontFamily
                font.pixelSize: 16
                Accessible.name: text
                onClicked: view.screen.confirm()
            }
        }
    }
}

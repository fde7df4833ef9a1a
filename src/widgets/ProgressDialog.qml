pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import Qiro
import Qiro.Core

// Four fading dots while the work runs; the failure and a close button if it stops unanswered.
Rectangle {
    id: view

    required property ProgressDialogState screen

    width: view.screen.failed ? Math.min(420, (Window.window ? Window.window.width : 800) - 48) : 120
    height: view.screen.failed ? failure.implicitHeight + 48 : 60 + 24
    radius: 12
    color: "white"

    // The dialog holds the focus while the work runs; its close button once it has failed.
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: view.screen.failed ? Ui.t("connection_error_msg1") : Ui.t("progress_dialog_working")

    FadingDots {
        anchors.centerIn: parent
        visible: !view.screen.failed
        size: 50
    }

    ColumnLayout {
        id: failure
        visible: view.screen.failed
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: 12

        Text {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: "\ue000"
            font.family: Ui.iconFont
            font.pixelSize: 40
            color: Ui.error
            Accessible.ignored: true
        }
        SpokenText {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: Ui.t("connection_error_msg1")
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: "#212121"
        }
        ActionButton {
            objectName: "progressClose"
            Layout.alignment: Qt.AlignHCenter
            flat: true
            focus: view.screen.failed
            text: Ui.t("progress_dialog_close")
            font.family: Ui.fontFamily
            font.pixelSize: 16
            Accessible.name: text
            onClicked: view.screen.dismiss()
        }
    }
}

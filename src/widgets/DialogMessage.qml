pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import Qiro
import Qiro.Core

// A message, or a list of complaints, and usually one "ok" button.
Rectangle {
    id: view

    required property DialogMessageState screen

    width: Math.min(460, (Window.window ? Window.window.width : 800) - 48)
    height: content.implicitHeight + 48
    radius: 12
    color: "white"

    // A screen reader hears the dialog and its message as the focus enters it; the focus starts
    // on "ok", so that Enter or Space closes it.
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: {
        let message = ""
        for (let i = 0; i < view.screen.textKeys.length; ++i)
            message += (i > 0 ? " " : "") + Ui.t(view.screen.textKeys[i])
        return message
    }
    Component.onCompleted: if (view.screen.hasOkButton) okButton.focus = true

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: 12

        Repeater {
            model: view.screen.textKeys
            SpokenText {
                textFormat: Text.PlainText
                required property string modelData
                Layout.fillWidth: true
                text: (view.screen.listStyle ? "- " : "") + Ui.t(modelData)
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.family: Ui.fontFamily
                font.pixelSize: 16
                color: view.screen.listStyle || view.screen.alertStyle ? Ui.error : "#212121"
            }
        }
        ActionButton {
            id: okButton
            objectName: "dialogOk"
            Layout.alignment: Qt.AlignRight
            visible: view.screen.hasOkButton
            flat: true
            text: Ui.t("ok")
            font.family: Ui.fontFamily
            font.pixelSize: 16
            Accessible.name: text
            onClicked: view.screen.ok()
        }
    }
}

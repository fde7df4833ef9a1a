import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import Qiro
import Qiro.Core

// The question before a cancellation: the red "yes" above the green "no". The dialog itself takes
// the keyboard when it opens, not "yes": an Enter pressed at once cancels nothing.
Rectangle {
    id: view

    required property UnsubscribeConfirmDialogState screen

    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: Ui.t("my_subscription_un_subscribe_msg")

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
            Layout.bottomMargin: 8
            text: Ui.t("my_subscription_un_subscribe_msg")
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Ui.fontFamily
            font.pixelSize: 24
            font.italic: true
            color: "#212121"
        }
        Repeater {
            model: [
                { key: "my_subscription_un_subscribe_yes", colour: Ui.error, yes: true },
                { key: "my_subscription_un_subscribe_no", colour: "#2E7D32", yes: false }
            ]
            ActionButton {
                id: choice
                required property var modelData
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredHeight: 48
                Layout.minimumWidth: 60
                Layout.preferredWidth: Math.max(implicitWidth, 200)
                text: Ui.t(modelData.key)
                font.family: Ui.fontFamily
                font.pixelSize: 16
                palette.button: modelData.colour
                palette.buttonText: "white"
                background: Rectangle {
                    radius: 8
                    color: choice.down ? Qt.darker(choice.modelData.colour, 1.2) : choice.modelData.colour
                }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: choice.text
                    font: choice.font
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                Accessible.name: text
                onClicked: choice.activate()
                function activate() {
                    if (choice.modelData.yes)
                        view.screen.yes()
                    else
                        view.screen.no()
                }
            }
        }
    }
}

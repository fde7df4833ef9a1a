import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import Qiro
import Qiro.Core

// "A newer version exists": a card under a round logo.
Item {
    id: view

    required property PopupUpdateAppWidgetState screen

    width: Math.max(320, (Window.window ? Window.window.width : 800) * 0.5)
    height: card.y + card.height

    // Heard as a dialog about the new version; the focus starts on "update_now".
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: Ui.t("new_version")
    Component.onCompleted: updateButton.focus = true

    Rectangle {
        id: shadow
        x: card.x
        y: card.y + 10
        width: card.width
        height: card.height
        radius: 15
        color: "#33000000"
    }

    Rectangle {
        id: card
        y: 100
        width: parent.width
        height: content.implicitHeight + 120 + 24
        radius: 15
        color: "white"

        ColumnLayout {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 24
            anchors.topMargin: 120
            spacing: 16

            SpokenText {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                text: Ui.t("new_version")
                font.family: Ui.fontFamily
                font.pixelSize: 22
                font.weight: Font.DemiBold
                color: "#212121"
            }
            SpokenText {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: view.screen.versionDescription
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.family: Ui.fontFamily
                font.pixelSize: 14
                color: "#424242"
            }
            Rectangle {
                Layout.alignment: Qt.AlignLeft
                Layout.minimumWidth: 88
                Layout.preferredWidth: Math.max(88, updateLabel.implicitWidth + 32)
                Layout.preferredHeight: 36
                radius: 4
                color: updateButton.pressed ? Qt.darker(Ui.deepOrangeAccent, 1.1) : Ui.deepOrangeAccent
                border.color: "#22000000"

                Text {
                    id: updateLabel
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: Ui.t("update_now")
                    color: "white"
                    font.family: Ui.fontFamily
                    font.pixelSize: 18
                    Accessible.ignored: true
                }
                Pressable {
                    id: updateButton
                    objectName: "updateNow"
                    anchors.fill: parent
                    text: updateLabel.text
                    focusRadius: 4
                    onClicked: view.screen.updateNow()

                    HoverHandler {
                        cursorShape: Qt.PointingHandCursor
                    }
                }
            }
        }
    }

    // The logo over the top of the card, clipped to a circle.
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0
        width: 200
        height: 200
        radius: 100
        color: "white"
        clip: true
        Image {
            anchors.fill: parent
            anchors.margins: 12
            source: "qrc:/assets/images/logo.png"
            sourceSize.width: 400
            sourceSize.height: 400
            fillMode: Image.PreserveAspectFit
        }
    }
}

import QtQuick
import QtQuick.Window
import QtQuick.Layouts
import Qiro
import Qiro.Core

// One advertisement: a picture over a white card with the title, the text and "Call_Now".
Item {
    id: view

    required property PopupAdsWidgetState screen

    width: Math.min(520, Math.max(340, (Window.window ? Window.window.width : 800) * 0.4))
    height: card.y + card.height + 12

    // The dialog takes the focus; Tab goes on to "Call_Now" and the close button.
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: view.screen && view.screen.title !== "" ? view.screen.title
                                                             : (view.screen ? view.screen.body : "")

    Rectangle {
        id: shadow
        x: card.x
        y: card.y + 10
        width: card.width
        height: card.height
        radius: 15
        color: "#22000000"
    }

    Rectangle {
        id: card
        y: 100
        width: parent.width
        height: content.implicitHeight + content.anchors.topMargin + 16
        radius: 15
        color: "white"

        ColumnLayout {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.topMargin: picture.height - 100 + 24
            spacing: 14

            // Each paragraph is laid out in the direction of its own first letter: an English line
            // under an Arabic one keeps its full stop at its end.
            Column {
                objectName: "adsTitle"
                Layout.fillWidth: true
                Repeater {
                    model: view.screen ? view.screen.titleParagraphs : []
                    SpokenText {
                        required property string modelData
                        width: parent.width
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: modelData
                        font.family: Ui.fontFamily
                        font.pixelSize: 22
                        font.weight: 600
                        color: "#212121"
                    }
                }
            }
            Column {
                objectName: "adsBody"
                Layout.fillWidth: true
                Repeater {
                    model: view.screen ? view.screen.bodyParagraphs : []
                    SpokenText {
                        required property string modelData
                        width: parent.width
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: modelData
                        font.family: Ui.fontFamily
                        font.pixelSize: 14
                        color: "#424242"
                    }
                }
            }
            Item {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: callLabel.implicitWidth + 32
                implicitHeight: 44

                Rectangle {
                    anchors.fill: parent
                    radius: 4
                    color: callButton.hovered ? "#14FF7000" : "transparent"
                }
                Row {
                    id: callLabel
                    anchors.centerIn: parent
                    spacing: 8
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\ue0b0"
                        font.family: Ui.iconFont
                        font.pixelSize: 20
                        color: Ui.primary
                        Accessible.ignored: true
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: Ui.t("Call_Now")
                        font.family: Ui.fontFamily
                        font.pixelSize: 18
                        color: Ui.primary
                        Accessible.ignored: true
                    }
                }
                Pressable {
                    id: callButton
                    objectName: "adsCallNow"
                    anchors.fill: parent
                    text: Ui.t("Call_Now")
                    focusRadius: 4
                    onClicked: if (view.screen) view.screen.callNow()

                    HoverHandler {
                        cursorShape: Qt.PointingHandCursor
                    }
                }
            }
        }
    }

    // The picture over the top of the card, 15 units in from either side.
    Rectangle {
        id: picture
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 15
        anchors.rightMargin: 15
        y: 0
        height: 200
        radius: 20
        color: image.status === Image.Ready ? "transparent" : "#F5F5F5"
        visible: (view.screen ? view.screen.imageUrl : "") !== ""

        Image {
            id: image
            anchors.fill: parent
            anchors.margins: 0
            source: (view.screen ? view.screen.imageUrl : "")
            sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            cache: true
        }
    }

    // The close button, raised, at the top corner.
    Rectangle {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: -6
        anchors.rightMargin: -6
        width: 36
        height: 36
        radius: 18
        color: "white"
        border.color: "#1F000000"

        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 5
            anchors.bottomMargin: -5
            radius: 18
            color: "#26000000"
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: "\ue14c"
            font.family: Ui.iconFont
            font.pixelSize: 20
            color: "#424242"
            Accessible.ignored: true
        }
        Pressable {
            objectName: "adsClose"
            anchors.fill: parent
            text: Ui.t("progress_dialog_close")
            focusRadius: width / 2
            onClicked: if (view.screen) view.screen.dismiss()

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
        }
    }
}

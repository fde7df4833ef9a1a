import QtQuick
import Qiro

// The primary-coloured title bar of the account pages: a white back arrow at the start and the
// title in the middle.
Rectangle {
    id: bar

    property string title: ""
    signal backClicked()

    implicitHeight: 56
    color: Ui.primary

    Text {
        id: back
        textFormat: Text.PlainText
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        // The arrow points towards the start side in either direction.
        text: Ui.rightToLeft ? "\ue5c8" : "\ue5c4"
        font.family: Ui.iconFont
        font.pixelSize: 26
        color: "white"
        Accessible.ignored: true

        Pressable {
            objectName: "titleBarBack"
            anchors.fill: parent
            anchors.margins: -10
            text: Ui.t("back_button")
            focusRadius: width / 2
            onClicked: bar.backClicked()

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
        }
    }
    SpokenText {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: parent.width - 140
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: bar.title
        font.family: Ui.fontFamily
        font.pixelSize: 20
        font.weight: Font.Medium
        color: "white"
    }
}

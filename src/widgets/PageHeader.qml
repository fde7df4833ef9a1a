import QtQuick
import QtQuick.Layouts
import Qiro

// The header row of the form screens: the title at the start, a close icon at the end.
Item {
    id: header

    property string title: ""
    signal closeClicked()

    implicitHeight: 64

    SpokenText {
        textFormat: Text.PlainText
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.right: closeIcon.left
        anchors.verticalCenter: parent.verticalCenter
        text: header.title
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
        font.family: Ui.fontFamily
        font.pixelSize: 20
        color: "#212121"
    }
    Text {
        id: closeIcon
        textFormat: Text.PlainText
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: "\ue5cd"
        font.family: Ui.iconFont
        font.pixelSize: 28
        color: "#424242"
        Accessible.ignored: true

        Pressable {
            objectName: "pageHeaderClose"
            anchors.fill: parent
            anchors.margins: -8
            text: Ui.t("progress_dialog_close")
            focusRadius: width / 2
            onClicked: header.closeClicked()

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
        }
    }
}

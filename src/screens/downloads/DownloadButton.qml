import QtQuick
import Qiro

// The small "download" press on a lesson's or worksheet's row. A screen reader hears it as a
// button named by what it downloads. The keyboard reaches it with Tab from its own row only
// (`tabStop`), so a long list does not become a long walk through its buttons.
Pressable {
    id: button

    // What is downloaded, spoken after the action.
    property string subject: ""
    property bool tabStop: false

    objectName: "downloadButton"
    width: 40
    height: 40
    activeFocusOnTab: button.tabStop
    focusRadius: 20
    text: Ui.t("download_button") + " " + button.subject

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: "\ue2c4"
        font.family: Ui.iconFont
        font.pixelSize: 24
        color: button.hovered ? Ui.deepOrangeAccent : Ui.primary
        Accessible.ignored: true
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}

import QtQuick
import Qiro

// The title bar of the lesson, worksheet and document screens: a back arrow at the start, the
// course name centred and the section (or worksheet) name under it.
Rectangle {
    id: bar

    property string title: ""
    property string subtitle: ""
    // The back arrow, which a screen gives its first focus.
    readonly property alias backButton: back
    signal backClicked()

    height: 64
    color: Ui.primary

    RoundIconButton {
        id: back
        objectName: "titleBarBack"
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        text: Ui.t("back_button")
        glyph: Ui.rightToLeft ? "\ue5c8" : "\ue5c4"
        glyphColor: "white"
        onClicked: bar.backClicked()
    }
    Column {
        anchors.centerIn: parent
        width: parent.width - 2 * (back.width + 16)
        spacing: 2
        SpokenText {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: bar.title
            color: "white"
            font.family: Ui.fontFamily
            font.pixelSize: 20
            font.weight: Font.Medium
        }
        SpokenText {
            textFormat: Text.PlainText
            width: parent.width
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: bar.subtitle
            color: "white"
            font.family: Ui.fontFamily
            font.pixelSize: 14
        }
    }
}

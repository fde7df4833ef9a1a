import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Qiro

// A rounded button of the forms: its label, or a small spinner while its request runs (then it
// ignores clicks, and a screen reader hears that it is busy).
Rectangle {
    id: button

    property string label: ""
    property bool busy: false
    property color fill: Ui.deepOrangeAccent
    property color textColor: "white"
    property color borderColor: "transparent"
    // A Material Icons glyph before the label, or none.
    property string glyph: ""
    signal clicked()

    implicitWidth: 250
    implicitHeight: 48
    radius: 10
    color: press.pressed ? Qt.darker(fill, 1.1) : fill
    border.width: borderColor === Qt.color("transparent") ? 0 : 2
    border.color: borderColor
    // The press area below speaks for the whole button.
    activeFocusOnTab: false

    Row {
        anchors.centerIn: parent
        visible: !button.busy
        spacing: 8
        Text {
            textFormat: Text.PlainText
            visible: button.glyph !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: button.glyph
            font.family: Ui.iconFont
            font.pixelSize: 22
            color: button.textColor
            Accessible.ignored: true
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            font.family: Ui.fontFamily
            font.pixelSize: 18
            font.bold: true
            color: button.textColor
            Accessible.ignored: true
        }
    }
    BusySpinner {
        anchors.centerIn: parent
        visible: button.busy
        running: visible
        width: 28
        height: 28
        Material.accent: button.textColor
    }
    Pressable {
        id: press
        anchors.fill: parent
        text: button.label
        Accessible.description: button.busy ? Ui.t("progress_dialog_working") : ""
        focusRadius: button.radius
        onClicked: if (!button.busy) button.clicked()

        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Qiro

// A rounded button of the forms: its label, or a small spinner while its request runs (then it
// ignores clicks).
Rectangle {
    id: button

    property string label: ""
    property bool busy: false
    property color fill: Ui.deepOrangeAccent
    property color textColor: "white"
    property color borderColor: "transparent"
    property string icon: ""
    signal clicked()

    implicitWidth: 250
    implicitHeight: 48
    radius: 10
    color: area.pressed ? Qt.darker(fill, 1.1) : fill
    border.width: borderColor === Qt.color("transparent") ? 0 : 2
    border.color: borderColor

    Row {
        anchors.centerIn: parent
        visible: !button.busy
        spacing: 8
        Text {
            textFormat: Text.PlainText
            visible: button.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: button.icon
            font.family: Ui.iconFont
            font.pixelSize: 22
            color: button.textColor
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            font.family: Ui.fontFamily
            font.pixelSize: 18
            font.bold: true
            color: button.textColor
        }
    }
    BusyIndicator {
        anchors.centerIn: parent
        visible: button.busy
        running: visible
        width: 28
        height: 28
        Material.accent: button.textColor
    }
    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: if (!button.busy) button.clicked()
    }
}

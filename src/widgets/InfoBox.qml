import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Qiro

// A small card: an icon, a value and a label.
Item {
    id: box

    property string value: ""
    property string label: ""
    // A Material Icons glyph.
    property string icon: ""

    width: (Window.window ? Window.window.width : 800) * 0.1
    implicitHeight: column.implicitHeight + 24

    Rectangle {
        x: 0
        y: 4
        width: parent.width
        height: parent.height
        radius: 16
        color: "#263A5160"
    }
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: "white"
    }

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: parent.width - 12
        spacing: 4

        Text {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: box.icon
            font.family: Ui.iconFont
            font.pixelSize: 24
            color: Ui.primary
            Accessible.ignored: true
        }
        SpokenText {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: box.value
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Ui.primary
            font.family: Ui.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
            font.letterSpacing: 0.27
        }
        SpokenText {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: box.label
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Ui.darkGreyBlue
            font.family: Ui.fontFamily
            font.pixelSize: 14
            font.weight: Font.ExtraLight
            font.letterSpacing: 0.27
        }
    }
}

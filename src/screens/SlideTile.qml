import QtQuick
import QtQuick.Layouts
import Qiro

// One introduction slide: title, picture, description, as one centred column.
Item {
    id: tile

    required property url imagePath
    required property string title
    required property string description

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(tile.width - 48, 560)
        spacing: 24

        SpokenText {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: tile.title
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Ui.fontFamily
            font.pixelSize: 20
            font.weight: Font.Medium
            color: "#212121"
        }

        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 200
            Layout.preferredHeight: 200
            source: tile.imagePath
            sourceSize.width: 400
            sourceSize.height: 400
            fillMode: Image.PreserveAspectFit
        }

        SpokenText {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.maximumHeight: tile.height - 300
            text: tile.description
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            font.family: Ui.fontFamily
            font.pixelSize: 14
            font.weight: Font.Medium
            color: "#424242"
            lineHeight: 1.3
        }
    }
}

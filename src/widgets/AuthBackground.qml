import QtQuick
import Qiro

// The e-mail screens' page: white at the top fading to the accent colour at the bottom, and a
// back arrow 20 units from the top right corner.
Rectangle {
    id: page

    signal backClicked()
    default property alias content: holder.data

    gradient: Gradient {
        GradientStop { position: 0.0; color: "white" }
        GradientStop { position: 0.45; color: "#F2FFFFFF" }
        GradientStop { position: 1.0; color: Ui.deepOrangeAccent }
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    Text {
        textFormat: Text.PlainText
        anchors.top: parent.top
        anchors.topMargin: 20
        anchors.right: parent.right
        anchors.rightMargin: 20
        LayoutMirroring.enabled: false
        text: Ui.rightToLeft ? "\ue5c8" : "\ue5c4"
        font.family: Ui.iconFont
        font.pixelSize: 40
        color: "#424242"
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: page.backClicked()
        }
    }
}

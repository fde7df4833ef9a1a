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

    // First in the item tree, so that Tab meets it before the form, as one reads the page; drawn
    // above the form all the same.
    Text {
        textFormat: Text.PlainText
        z: 1
        anchors.top: parent.top
        anchors.topMargin: 20
        anchors.right: parent.right
        anchors.rightMargin: 20
        LayoutMirroring.enabled: false
        text: Ui.rightToLeft ? "\ue5c8" : "\ue5c4"
        font.family: Ui.iconFont
        font.pixelSize: 40
        color: "#424242"
        Accessible.ignored: true
        Pressable {
            anchors.fill: parent
            text: Ui.t("back_button")
            focusRadius: width / 2
            onClicked: page.backClicked()
            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
        }
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}

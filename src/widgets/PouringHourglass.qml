import QtQuick
import Qiro

// The busy sign of the lesson and worksheet lists: an hourglass that turns over, one cycle
// (two turns with a pause after each) every 2400 ms.
Item {
    id: glass

    property color color: Ui.primary
    property int size: 50
    property bool running: visible

    width: size
    height: size
    // What a screen reader hears: the student has to wait.
    Accessible.role: Accessible.ProgressBar
    Accessible.name: Ui.t("progress_dialog_working")

    Text {
        id: icon
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: rotation % 360 === 0 ? "\ue88b" : "\ue88c"
        font.family: Ui.iconFont
        font.pixelSize: glass.size
        color: glass.color
        Accessible.ignored: true

        SequentialAnimation on rotation {
            running: glass.running
            loops: Animation.Infinite
            PauseAnimation { duration: 600 }
            NumberAnimation { from: 0; to: 180; duration: 600; easing.type: Easing.InOutQuad }
            PauseAnimation { duration: 600 }
            NumberAnimation { from: 180; to: 360; duration: 600; easing.type: Easing.InOutQuad }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import Qiro

// Five bars rising and falling one after the other, one wave every 1.2 seconds.
Item {
    id: spinner

    property color color: Ui.primary
    property int size: 40
    property bool running: visible
    property real phase

    width: size
    height: size
    // What a screen reader hears: the student has to wait.
    Accessible.role: Accessible.ProgressBar
    Accessible.name: Ui.t("progress_dialog_working")

    NumberAnimation on phase {
        from: 0
        to: 1
        duration: 1200
        loops: Animation.Infinite
        running: spinner.running
    }

    Row {
        anchors.centerIn: parent
        spacing: spinner.size / 20
        Repeater {
            model: 5
            Rectangle {
                required property int index
                // How far along its own rise this bar is, 0 to 1 and back.
                readonly property real lift: 0.5 - 0.5 * Math.cos(2 * Math.PI * ((spinner.phase - index / 10 + 1) % 1))
                anchors.verticalCenter: parent.verticalCenter
                width: spinner.size / 7
                height: spinner.size * (0.4 + 0.6 * lift)
                radius: width / 3
                color: spinner.color
            }
        }
    }
}

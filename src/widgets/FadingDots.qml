pragma ComponentBehavior: Bound
import QtQuick
import Qiro

// Four dots round a circle, each lighting up in turn and fading, one round every 1.2 seconds.
Item {
    id: spinner

    property color color: Ui.primary
    property int size: 50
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

    Repeater {
        model: 4
        Rectangle {
            required property int index
            readonly property real angle: index * Math.PI / 2 - Math.PI / 2
            // How long ago, in rounds, this dot lit up.
            readonly property real age: (spinner.phase - index / 4 + 1) % 1
            width: spinner.size / 4
            height: width
            radius: width / 2
            color: spinner.color
            x: (spinner.size - width) / 2 + Math.cos(angle) * (spinner.size - width) / 2
            y: (spinner.size - height) / 2 + Math.sin(angle) * (spinner.size - height) / 2
            opacity: 0.15 + 0.85 * Math.max(0, 1 - 1.5 * age)
        }
    }
}

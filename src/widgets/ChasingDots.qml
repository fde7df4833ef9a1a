pragma ComponentBehavior: Bound
import QtQuick
import Qiro

// Two dots chasing each other round a circle, one cycle every two seconds.
Item {
    id: spinner

    property color color: Ui.primary
    property int size: 50
    property bool running: visible

    width: size
    height: size
    // What a screen reader hears: the student has to wait.
    Accessible.role: Accessible.ProgressBar
    Accessible.name: Ui.t("progress_dialog_working")

    Item {
        id: orbit
        anchors.fill: parent

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 2000
            loops: Animation.Infinite
            running: spinner.running
        }

        Repeater {
            model: 2
            Rectangle {
                id: dot
                required property int index
                width: spinner.size * 0.6
                height: width
                radius: width / 2
                color: spinner.color
                x: (spinner.size - width) / 2
                y: index === 0 ? 0 : spinner.size - height
                scale: index === 0 ? 1 : 0

                SequentialAnimation on scale {
                    running: spinner.running
                    loops: Animation.Infinite
                    PauseAnimation { duration: dot.index === 0 ? 0 : 1000 }
                    NumberAnimation { from: 0; to: 1; duration: 1000; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 1; to: 0; duration: 1000; easing.type: Easing.InOutQuad }
                    PauseAnimation { duration: dot.index === 0 ? 1000 : 0 }
                }
            }
        }
    }
}

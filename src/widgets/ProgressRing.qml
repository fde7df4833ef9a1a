import QtQuick
import QtQuick.Shapes
import Qiro

// A determinate circular progress indicator on a grey track.
Item {
    id: ring

    property real value: 0
    property color color: Ui.primary
    property color trackColor: Ui.lightGrey
    property real lineWidth: 4

    implicitWidth: 48
    implicitHeight: 48
    // Whoever shows it may say more (how far a download has come).
    Accessible.role: Accessible.ProgressBar
    Accessible.name: Ui.t("progress_dialog_working")

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: ring.trackColor
            strokeWidth: ring.lineWidth
            fillColor: "transparent"
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.width / 2 - ring.lineWidth
                radiusY: ring.height / 2 - ring.lineWidth
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: ring.color
            strokeWidth: ring.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.width / 2 - ring.lineWidth
                radiusY: ring.height / 2 - ring.lineWidth
                startAngle: -90
                sweepAngle: 360 * Math.max(0, Math.min(1, ring.value))
            }
        }
    }
}

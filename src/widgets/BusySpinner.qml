import QtQuick
import QtQuick.Controls
import Qiro

// The style's busy indicator as a screen reader hears it: a progress bar that says "please wait".
// This Qt gives its own controls back their usual role whenever a screen reader starts, so the
// role sits on this item and the indicator inside keeps out of the reader's way.
Item {
    id: spinner

    property alias running: indicator.running

    implicitWidth: indicator.implicitWidth
    implicitHeight: indicator.implicitHeight
    Accessible.role: Accessible.ProgressBar
    Accessible.name: Ui.t("progress_dialog_working")

    BusyIndicator {
        id: indicator
        anchors.fill: parent
        Accessible.ignored: true
    }
}

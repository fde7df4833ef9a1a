import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Qiro

// The pull-to-refresh indicator, shown for the whole hold of a refresh.
Rectangle {
    width: 40
    height: 40
    radius: 20
    color: "white"
    border.color: "#1F000000"
    BusySpinner {
        anchors.centerIn: parent
        width: 32
        height: 32
        running: parent.visible
        Material.accent: Ui.primary
    }
}

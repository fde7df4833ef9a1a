import QtQuick
import Qiro

// A transient message at the bottom of the window, for four seconds.
Rectangle {
    id: bar

    function show(text) {
        label.text = text
        visible = true
        hideTimer.restart()
        ScreenReader.announce(bar)
    }

    visible: false
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 24
    width: Math.min(parent.width - 48, Math.max(label.implicitWidth + 48, 280))
    height: label.implicitHeight + 28
    radius: 4
    color: "#323232"
    // Heard at once as it shows.
    Accessible.role: Accessible.AlertMessage
    Accessible.name: label.text

    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: "white"
        font.family: Ui.fontFamily
        font.pixelSize: 14
    }

    Timer {
        id: hideTimer
        interval: 4000
        onTriggered: bar.visible = false
    }
}

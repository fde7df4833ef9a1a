import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qiro
import Qiro.Core

// Playback controls for a lesson player, meant to sit over the bottom of the video area: play and
// pause, a seek bar with the elapsed and total time, mute and volume. Icons only, so nothing to
// translate. A timeline runs left to right in every language, so the bar is never mirrored.
Rectangle {
    id: controls

    property LessonPlayer player: null

    readonly property bool running: player !== null && (player.state === LessonPlayer.Opening
                                                        || player.state === LessonPlayer.Buffering
                                                        || player.state === LessonPlayer.Playing)
    readonly property real length: player ? player.length : 0

    function clock(ms) {
        const total = Math.max(0, Math.floor(ms / 1000))
        const hours = Math.floor(total / 3600)
        const minutes = Math.floor(total / 60) % 60
        const seconds = total % 60
        const two = n => (n < 10 ? "0" : "") + n
        return (hours > 0 ? hours + ":" + two(minutes) : minutes) + ":" + two(seconds)
    }

    implicitHeight: 44
    color: "#B3000000"
    enabled: player !== null
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    Material.theme: Material.Dark
    Material.accent: Ui.deepOrangeAccent

    component IconButton: Item {
        id: button

        property string glyph: ""
        signal clicked()

        implicitWidth: 36
        implicitHeight: 36
        opacity: enabled ? 1 : 0.4

        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: button.glyph
            font.family: Ui.iconFont
            font.pixelSize: 26
            color: area.containsMouse ? Ui.deepOrangeAccent : "white"
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.clicked()
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 10
        spacing: 6

        IconButton {
            objectName: "playPauseButton"
            // play_arrow, pause, replay
            glyph: controls.running ? "\ue034"
                                    : (controls.player && controls.player.state === LessonPlayer.Ended ? "\ue042"
                                                                                                         : "\ue037")
            onClicked: controls.player.togglePause()
        }

        Text {
            textFormat: Text.PlainText
            objectName: "elapsedText"
            text: controls.clock(controls.player ? controls.player.position : 0)
            color: "white"
            font.family: Ui.fontFamily
            font.pixelSize: 12
        }

        Slider {
            id: seekBar
            objectName: "seekBar"
            Layout.fillWidth: true
            from: 0
            to: Math.max(1, controls.length)
            enabled: controls.length > 0 && controls.player.seekable
            // Seeks once, where the thumb is let go.
            onPressedChanged: {
                if (!pressed && controls.player)
                    controls.player.seek(value)
            }
            Binding on value {
                when: !seekBar.pressed
                value: controls.player ? controls.player.position : 0
                restoreMode: Binding.RestoreNone
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "lengthText"
            text: controls.clock(controls.length)
            color: "white"
            font.family: Ui.fontFamily
            font.pixelSize: 12
        }

        IconButton {
            objectName: "muteButton"
            // volume_off, volume_mute, volume_down, volume_up
            glyph: !controls.player || controls.player.muted ? "\ue04f"
                                                               : controls.player.volume === 0 ? "\ue04e"
                                                               : controls.player.volume < 50 ? "\ue04d" : "\ue050"
            onClicked: controls.player.muted = !controls.player.muted
        }

        Slider {
            id: volumeBar
            objectName: "volumeBar"
            Layout.preferredWidth: 90
            from: 0
            to: 100
            stepSize: 1
            onMoved: {
                if (controls.player)
                    controls.player.volume = Math.round(value)
            }
            Binding on value {
                when: !volumeBar.pressed
                value: controls.player ? controls.player.volume : 100
                restoreMode: Binding.RestoreNone
            }
        }
    }
}

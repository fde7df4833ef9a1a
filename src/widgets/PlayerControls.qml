pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qiro
import Qiro.Core

// Playback controls for a lesson player, meant to sit over the bottom of the video area: play and
// pause, a seek bar with the elapsed and total time, mute and volume. Icons only on screen; each
// control says what it does to a screen reader. A timeline runs left to right in every language,
// so the bar is never mirrored, and its arrow keys (like the video area's, see handleKey) go
// back in time to the left and forward to the right in Arabic too.
Rectangle {
    id: controls

    property LessonPlayer player: null
    // The playback speeds offered (1 the video's own), in order; none: no speed button.
    property var speeds: []

    readonly property bool running: player !== null && (player.state === LessonPlayer.Opening
                                                        || player.state === LessonPlayer.Buffering
                                                        || player.state === LessonPlayer.Playing)
    readonly property real length: player ? player.length : 0
    // How far one arrow key moves the lesson, and the volume.
    readonly property int seekStepMs: 5000
    readonly property int volumeStep: 5

    function seekBy(ms) {
        if (!player || !player.seekable || length <= 0)
            return
        player.seek(Math.max(0, Math.min(length, player.position + ms)))
    }
    function changeVolume(step) {
        if (player)
            player.volume = Math.max(0, Math.min(100, player.volume + step))
    }
    // The keys of the video area: Space plays or pauses, Left and Right go back or forward,
    // Up and Down turn the volume up or down. True when the key was one of them.
    function handleKey(event) {
        if (!player || event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            return false
        switch (event.key) {
        case Qt.Key_Space: player.togglePause(); return true
        case Qt.Key_Left: seekBy(-seekStepMs); return true
        case Qt.Key_Right: seekBy(seekStepMs); return true
        case Qt.Key_Up: changeVolume(volumeStep); return true
        case Qt.Key_Down: changeVolume(-volumeStep); return true
        }
        return false
    }

    // A speed as the student reads it: 0.75×, 1×, 1.5×.
    function speedText(rate) {
        return String(Math.round(rate * 100) / 100) + "\u00d7"
    }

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

    component IconButton: Pressable {
        id: button

        property string glyph: ""

        implicitWidth: 36
        implicitHeight: 36
        opacity: enabled ? 1 : 0.4
        focusRadius: width / 2

        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: button.glyph
            font.family: Ui.iconFont
            font.pixelSize: 26
            color: button.hovered ? Ui.deepOrangeAccent : "white"
            Accessible.ignored: true
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 10
        spacing: 6

        IconButton {
            readonly property bool ended: controls.player !== null && controls.player.state === LessonPlayer.Ended
            objectName: "playPauseButton"
            // play_arrow, pause, replay
            glyph: controls.running ? "\ue034" : (ended ? "\ue042" : "\ue037")
            text: controls.running ? Ui.t("lesson_player_pause")
                                   : (ended ? Ui.t("lesson_player_replay") : Ui.t("lesson_player_play"))
            onClicked: controls.player.togglePause()
        }

        SpokenText {
            id: elapsed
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
            // The arrow keys move by this much; a drag goes anywhere.
            stepSize: controls.seekStepMs
            enabled: controls.length > 0 && controls.player.seekable
            Accessible.name: Ui.t("lesson_player_seek")
            // Its value is milliseconds; the student hears the clock.
            Accessible.description: elapsed.text + " / " + total.text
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
            FocusRing {
                target: seekBar
                shown: seekBar.visualFocus
                radius: 4
            }
        }

        SpokenText {
            id: total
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
            text: controls.player && controls.player.muted ? Ui.t("lesson_player_unmute") : Ui.t("lesson_player_mute")
            onClicked: controls.player.muted = !controls.player.muted
        }

        Slider {
            id: volumeBar
            objectName: "volumeBar"
            Layout.preferredWidth: 90
            from: 0
            to: 100
            stepSize: controls.volumeStep
            Accessible.name: Ui.t("lesson_player_volume")
            onMoved: {
                if (controls.player)
                    controls.player.volume = Math.round(value)
            }
            Binding on value {
                when: !volumeBar.pressed
                value: controls.player ? controls.player.volume : 100
                restoreMode: Binding.RestoreNone
            }
            FocusRing {
                target: volumeBar
                shown: volumeBar.visualFocus
                radius: 4
            }
        }

        // The speed, chosen from a menu as the quality is: the button shows the one playing,
        // the menu (above the controls) marks it.
        Pressable {
            id: speedButton
            objectName: "speedButton"
            readonly property real rate: controls.player ? controls.player.rate : 1
            visible: controls.speeds.length > 0
            implicitWidth: Math.max(44, speedLabel.implicitWidth + 14)
            implicitHeight: 36
            focusRadius: 4
            text: Ui.t("lesson_player_speed")
            Accessible.description: controls.speedText(rate)
            onClicked: speedMenu.open()

            Text {
                id: speedLabel
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: controls.speedText(speedButton.rate)
                color: speedButton.hovered ? Ui.deepOrangeAccent : "white"
                font.family: Ui.fontFamily
                font.pixelSize: 14
                font.bold: true
                Accessible.ignored: true
            }
            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }

            // Drawn as the quality menu is, light on the dark controls, its end at the button's.
            Menu {
                id: speedMenu
                objectName: "speedMenu"
                Material.theme: Material.Light
                x: speedButton.width - width
                y: -height - 4
                background: Rectangle {
                    implicitWidth: 160
                    color: "white"
                    radius: 4
                    border.color: "#E0E0E0"
                }
                Repeater {
                    model: controls.speeds
                    MenuItem {
                        id: speedItem
                        required property int index
                        required property real modelData
                        readonly property bool chosen: Math.abs(speedItem.modelData - speedButton.rate) < 0.001
                        objectName: "speedItem"
                        Accessible.name: controls.speedText(speedItem.modelData)
                        Accessible.checkable: true
                        Accessible.checked: chosen
                        Accessible.onPressAction: if (enabled) speedItem.triggered()
                        contentItem: RowLayout {
                            spacing: 12
                            Text {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: controls.speedText(speedItem.modelData)
                                font.family: Ui.fontFamily
                                font.pixelSize: 16
                                color: Ui.primary
                                Accessible.ignored: true
                            }
                            Text {
                                textFormat: Text.PlainText
                                visible: speedItem.chosen
                                text: "\ue5ca"
                                font.family: Ui.iconFont
                                font.pixelSize: 20
                                color: Ui.primary
                                Accessible.ignored: true
                            }
                        }
                        onTriggered: if (controls.player) controls.player.rate = speedItem.modelData
                    }
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Qiro
import Qiro.Core

// A kept lesson, played from the disk: its title, the video and the player's controls.
Rectangle {
    id: view

    required property DownloadedLessonPageState screen

    color: "#F5F5F5"
    focus: true
    Component.onCompleted: titleBar.backButton.focus = true

    ContentTitleBar {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        title: view.screen.courseName
        subtitle: view.screen.title
        onBackClicked: view.screen.goBack()
    }

    Rectangle {
        id: videoFrame
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        color: "black"

        VideoView {
            anchors.fill: parent
            player: view.screen.player
        }
        PlayerControls {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            player: view.screen.player
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Qiro
import Qiro.Core

Rectangle {
    id: view

    required property IntroductionPageState screen

    color: Ui.background

    // The keyboard starts on "next_fb", and on "get_started_now" once the last slide shows.
    focus: true
    Component.onCompleted: view.focusBottomBar()
    Connections {
        target: view.screen
        function onCurrentIndexChanged() { view.focusBottomBar() }
    }
    function focusBottomBar() {
        if (view.screen.currentIndex === 2)
            startButton.focus = true
        else if (!skipButton.activeFocus)
            nextButton.focus = true
    }

    ListView {
        id: pager
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: parent.height - 100
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        preferredHighlightBegin: 0
        preferredHighlightEnd: width
        highlightMoveVelocity: -1
        highlightMoveDuration: 500
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        currentIndex: view.screen.currentIndex
        onCurrentIndexChanged: view.screen.currentIndex = currentIndex

        model: [
            { image: "qrc:/assets/slider_image/intro_1.png", title: "slider1_title", desc: "slider1_desc" },
            { image: "qrc:/assets/slider_image/intro_2.png", title: "slider2_title", desc: "slider2_desc" },
            { image: "qrc:/assets/slider_image/intro_3.png", title: "slider3_title", desc: "slider3_desc" }
        ]
        delegate: SlideTile {
            required property var modelData
            width: pager.width
            height: pager.height
            // A slide beside the pager's window is out of sight, and out of a screen reader's reach.
            visible: x + width > pager.contentX && x < pager.contentX + pager.width
            imagePath: modelData.image
            title: Ui.t(modelData.title)
            description: Ui.t(modelData.desc)
        }

        function moveTo(index, duration) {
            highlightMoveDuration = duration
            currentIndex = index
        }
    }

    // Slides 0 and 1: skip, the dots, next.
    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 100
        visible: view.screen.currentIndex < 2

        ActionButton {
            id: skipButton
            objectName: "introSkip"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            text: Ui.t("previous_fb")
            Accessible.name: text
            font.family: Ui.fontFamily
            font.weight: Font.DemiBold
            font.capitalization: Font.MixedCase
            Material.foreground: Ui.primary
            onClicked: pager.moveTo(2, 400)
        }

        Row {
            anchors.centerIn: parent
            spacing: 8
            Repeater {
                model: 3
                Rectangle {
                    required property int index
                    readonly property bool current: index === view.screen.currentIndex
                    anchors.verticalCenter: parent.verticalCenter
                    width: current ? 10 : 6
                    height: width
                    radius: width / 2
                    color: current ? Ui.grey : Ui.lightGrey
                }
            }
        }

        ActionButton {
            id: nextButton
            objectName: "introNext"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            text: Ui.t("next_fb")
            Accessible.name: text
            font.family: Ui.fontFamily
            font.weight: Font.DemiBold
            font.capitalization: Font.MixedCase
            Material.foreground: Ui.primary
            onClicked: pager.moveTo(Math.min(view.screen.currentIndex + 1, 2), 500)
        }
    }

    // Slide 2: one full-width bar.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 60
        visible: view.screen.currentIndex === 2
        color: Ui.primary

        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: Ui.t("get_started_now")
            color: "white"
            font.family: Ui.fontFamily
            font.pixelSize: 16
            font.weight: Font.DemiBold
            Accessible.ignored: true
        }

        Pressable {
            id: startButton
            objectName: "introGetStarted"
            // Inset by the ring's width, so the ring shows inside the window's edges.
            anchors.fill: parent
            anchors.margins: 3
            text: Ui.t("get_started_now")
            focusRadius: 0
            onClicked: view.screen.getStarted()

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import Qiro
import Qiro.Core

// How to top up the wallet with mBok: four illustrated steps and the guide video. The page holds
// the keyboard when it opens: the arrow and page keys scroll it, and Tab leads to the video.
Rectangle {
    id: view

    required property MbokSubscriptionGuidePageState screen

    color: Ui.background

    TitleBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: Ui.t("mbok_guide_header")
        onBackClicked: view.screen.closeScreen()
    }

    // Before the body in the item tree: Tab meets the page before what lies on it.
    ScrollKeys {
        flickable: body
        stop: true
        focus: true
        name: Ui.t("mbok_guide_header")
    }

    Flickable {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AlwaysOn
            interactive: true
            contentItem: Rectangle { implicitWidth: 10; radius: 5; color: "#9E9E9E" }
            background: Rectangle { implicitWidth: 10; radius: 5; color: "#EEEEEE" }
        }

        Column {
            id: column
            anchors.horizontalCenter: parent.horizontalCenter
            y: 24
            width: Math.min(720, view.width - 48)
            spacing: 16

            Text {
                Accessible.name: text
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: Ui.t("mbok_guide_step_header")
                font.family: Ui.fontFamily
                font.pixelSize: 26
                font.bold: true
                color: "#212121"
            }
            Repeater {
                model: [
                    { key: "mbok_guide_step1", image: "mbok1.jpg" },
                    { key: "mbok_guide_step2", image: "mbok2.jpg" },
                    { key: "mbok_guide_step3", image: "mbok3.jpg" },
                    { key: "mbok_guide_step4", image: "mbok4.jpg" }
                ]
                Column {
                    id: step
                    required property var modelData
                    width: column.width
                    spacing: 10
                    Text {
                        Accessible.name: text
                        textFormat: Text.PlainText
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: Ui.t(step.modelData.key)
                        font.family: Ui.fontFamily
                        font.pixelSize: 17
                        color: "#424242"
                    }
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 300
                        height: 450
                        color: "transparent"
                        border.color: "black"
                        border.width: 1
                        // Each step's text tells what its picture shows.
                        Image {
                            Accessible.ignored: true
                            anchors.fill: parent
                            anchors.margins: 1
                            source: "qrc:/assets/subscription_guide_images/mbok_guide_images/" + step.modelData.image
                            sourceSize.width: 600
                            sourceSize.height: 900
                            fillMode: Image.PreserveAspectFit
                        }
                    }
                }
            }
            Text {
                Accessible.name: text
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: Ui.t("mbok_guide_video_header")
                font.family: Ui.fontFamily
                font.pixelSize: 26
                font.bold: true
                color: "#212121"
            }
            SpinnerButton {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.max(260, (Window.window ? Window.window.width : 800) * 0.5)
                fill: Ui.deepOrangeAccent
                glyph: "\ue04b"
                label: Ui.t("mbok_guide_video_watch")
                onClicked: view.screen.watchVideo()
            }
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qiro
import Qiro.Core

// The lessons of a video section beside the player of the chosen lesson.
Rectangle {
    id: view

    required property CourseSectionContentPageState screen

    color: Ui.pageBackground

    readonly property bool large: screen.largeDisplay(Screen.devicePixelRatio,
                                                      width * Screen.devicePixelRatio,
                                                      height * Screen.devicePixelRatio)
    readonly property bool fullScreen: screen.fullScreen
    readonly property int playingIndex: screen.lessonIndex

    ContentTitleBar {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        z: 2
        title: view.screen.courseName
        subtitle: view.screen.sectionName
        onBackClicked: view.screen.goBack()
    }

    // Start column: the lesson list and its bars.
    Item {
        id: listColumn
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: view.width / 2
        visible: !view.fullScreen

        Rectangle {
            id: listArea
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: bars.top
            color: Ui.lightGrey
            clip: true

            PouringHourglass {
                anchors.centerIn: parent
                visible: view.screen.lessons.status === LoadStatus.Waiting
            }

            ConnectionError {
                anchors.fill: parent
                visible: view.screen.lessons.status === LoadStatus.Failed
                firstMessage: Ui.t("connection_error_msg1")
                secondMessage: Ui.t("connection_error_msg2")
                onDragEnded: if (contentY - originY < -90) view.screen.lessons.refresh()
            }

            ListView {
                id: list
                anchors.fill: parent
                visible: view.screen.lessons.status === LoadStatus.Loaded
                boundsBehavior: Flickable.DragOverBounds
                model: view.screen.lessons
                rightMargin: 14
                leftMargin: 4

                ScrollBar.vertical: ScrollBar {
                    id: scrollBar
                    policy: ScrollBar.AlwaysOn
                    interactive: true
                    width: 10
                    contentItem: Rectangle {
                        implicitWidth: 10
                        radius: 5
                        color: scrollBar.pressed ? "#616161" : "#9E9E9E"
                    }
                    background: Rectangle {
                        implicitWidth: 10
                        radius: 5
                        color: "#F5F5F5"
                    }
                }

                readonly property real maxY: originY + contentHeight - height
                onContentYChanged: {
                    if (!visible || contentHeight <= height)
                        return
                    const atEnd = contentY >= maxY - 1
                    const outOfRange = contentY > maxY + 1 || contentY < originY - 1
                    view.screen.lessons.scrollListener(atEnd, outOfRange)
                }
                onDragEnded: if (contentY - originY < -90) view.screen.lessons.refresh()

                delegate: LessonItem {
                    width: list.width - list.leftMargin - list.rightMargin
                    playing: index === view.playingIndex
                    onClicked: view.screen.openLesson(index)
                }
            }

            Connections {
                target: view.screen
                // Only a list on screen is brought to the playing lesson.
                function onScrollToLessonRequested(offset) {
                    if (!list.visible || !listColumn.visible || list.contentHeight <= list.height)
                        return
                    list.contentY = list.originY + Math.min(offset, list.contentHeight - list.height)
                }
            }
        }

        PagingBars {
            id: bars
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spinnerShown: view.screen.lessons.loadingMore
            errorShown: view.screen.lessons.pageFailed
            onTryAgain: view.screen.lessons.loadPageContents()
        }

        RefreshBadge {
            z: 3
            visible: view.screen.lessons.refreshing
            anchors.horizontalCenter: parent.horizontalCenter
            y: 12
        }
    }

    // End column: the video area and, under it, the title-and-quality row.
    Item {
        id: videoColumn
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: view.fullScreen ? view.width : view.width / 2

        Rectangle {
            id: videoArea
            anchors.top: parent.top
            anchors.topMargin: view.fullScreen ? 0 : 12
            anchors.horizontalCenter: parent.horizontalCenter
            width: view.fullScreen ? view.width : view.width / 2 - 24
            height: view.fullScreen ? videoColumn.height * 0.9 : view.height * 0.5
            color: view.screen.lessonChosen ? "black" : "#37474F"
            clip: true

            // No lesson chosen yet.
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: !view.screen.lessonChosen
                text: "\ue63a"
                font.family: Ui.iconFont
                font.pixelSize: 72
                color: "#607D8B"
            }

            // A lesson without a video.
            Column {
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 12
                visible: view.screen.lessonChosen && !view.screen.hasVideo && !view.screen.videoLoading
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "\ue04c"
                    font.family: Ui.iconFont
                    font.pixelSize: 56
                    color: "#B0BEC5"
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Ui.t("lesson_no_video")
                    font.family: Ui.fontFamily
                    font.pixelSize: 16
                    color: "#ECEFF1"
                }
            }

            Item {
                id: videoFrame
                anchors.centerIn: parent
                visible: view.screen.hasVideo
                width: view.fullScreen ? parent.width
                                       : Math.min(parent.width, view.large ? 640 : 320)
                height: view.fullScreen ? parent.height
                                        : Math.min(parent.height, view.large ? 360 : 180)

                VideoView {
                    anchors.fill: parent
                    player: view.screen.player
                }
                PlayerControls {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    visible: view.large
                    player: view.screen.player
                }
            }

            // Full-screen toggle, over the top-left corner.
            Item {
                id: fullScreenButton
                LayoutMirroring.enabled: false
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.margins: 6
                width: 40
                height: 40
                visible: view.screen.hasVideo

                Repeater {
                    model: ["\ue5d0", "\ue5d1"]
                    Text {
                        textFormat: Text.PlainText
                        required property int index
                        required property string modelData
                        readonly property bool shown: (index === 1) === view.fullScreen
                        anchors.centerIn: parent
                        text: modelData
                        font.family: Ui.iconFont
                        font.pixelSize: 30
                        color: fullScreenArea.containsMouse ? Ui.deepOrangeAccent : "white"
                        opacity: shown ? 1 : 0
                        rotation: shown ? 0 : 90
                        Behavior on opacity { NumberAnimation { duration: 300 } }
                        Behavior on rotation { NumberAnimation { duration: 300 } }
                    }
                }
                MouseArea {
                    id: fullScreenArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: view.screen.toggleFullScreen()
                }
            }
        }

        // The lesson's title and its quality menu.
        Rectangle {
            id: titleRow
            anchors.top: videoArea.bottom
            anchors.topMargin: 12
            anchors.horizontalCenter: parent.horizontalCenter
            width: view.width * 0.45
            height: Math.max(56, view.height * 0.1)
            visible: view.screen.lessonChosen && !view.fullScreen
            color: "white"
            border.color: Ui.grey
            border.width: 2
            radius: 4

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 12
                spacing: 12

                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    text: view.screen.lessonTitle
                    font.family: Ui.fontFamily
                    font.pixelSize: 18
                    font.bold: true
                    color: "#212121"
                }

                Item {
                    id: qualityMenuButton
                    Layout.preferredWidth: qualityRow.implicitWidth
                    Layout.preferredHeight: 36
                    visible: view.screen.qualityItems.length > 0

                    Row {
                        id: qualityRow
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: view.screen.chosenQuality >= 0
                                  ? view.screen.qualityItems[view.screen.chosenQuality].publicName : ""
                            font.family: Ui.fontFamily
                            font.pixelSize: 16
                            color: Ui.primary
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: "\ue8b8"
                            font.family: Ui.iconFont
                            font.pixelSize: 22
                            color: Ui.primary
                        }
                    }
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 2
                        color: Ui.primary
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: qualityMenu.popup(qualityMenuButton, 0, qualityMenuButton.height)
                    }

                    Menu {
                        id: qualityMenu
                        Repeater {
                            model: view.screen.qualityItems
                            MenuItem {
                                id: qualityItem
                                required property int index
                                required property var modelData
                                contentItem: RowLayout {
                                    spacing: 12
                                    Text {
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                        text: qualityItem.modelData.publicName
                                        font.family: Ui.fontFamily
                                        font.pixelSize: 16
                                        color: Ui.primary
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        visible: qualityItem.modelData.checked
                                        text: "\ue5ca"
                                        font.family: Ui.iconFont
                                        font.pixelSize: 20
                                        color: Ui.primary
                                    }
                                }
                                onTriggered: view.screen.chooseQuality(qualityItem.index)
                            }
                        }
                    }
                }
            }
        }
    }
}

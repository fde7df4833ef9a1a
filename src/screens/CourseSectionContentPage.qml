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

    // The keyboard starts on the back arrow. Escape, the back action everywhere else, first
    // leaves full screen here: the window's back shortcut does not see it then.
    focus: true
    Component.onCompleted: titleBar.backButton.focus = true
    Keys.onShortcutOverride: (event) => {
        if (event.key === Qt.Key_Escape && view.fullScreen)
            event.accepted = true
    }
    Keys.onEscapePressed: (event) => {
        if (view.fullScreen)
            view.screen.toggleFullScreen()
        else
            event.accepted = false
    }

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

            // Tab reaches the list on the playing lesson, or the first one in sight; Up and Down go
            // from lesson to lesson.
            ListView {
                id: list
                objectName: "lessonList"
                anchors.fill: parent
                visible: view.screen.lessons.status === LoadStatus.Loaded
                activeFocusOnTab: count > 0
                Accessible.name: view.screen.sectionName
                onActiveFocusChanged: {
                    if (!activeFocus)
                        return
                    const inSight = index => {
                        const row = itemAtIndex(index)
                        return row !== null && row.y + row.height / 2 >= contentY
                                && row.y + row.height / 2 <= contentY + height
                    }
                    if (view.playingIndex >= 0 && view.playingIndex < count && inSight(view.playingIndex))
                        currentIndex = view.playingIndex
                    else if (!inSight(currentIndex))
                        currentIndex = Math.max(0, indexAt(width / 2, contentY + 1))
                }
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
                    downloadable: view.screen.canDownload
                    onDownloadClicked: view.screen.downloadLesson(index)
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
                Accessible.ignored: true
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
                    Accessible.ignored: true
                }
                SpokenText {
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

            // Where the student left this lesson before, offered over the top of the video for a few
            // seconds (and as long as the keyboard or the pointer is on it): one press goes there.
            // Tab meets it before the video; a screen reader hears it as it shows.
            Pressable {
                id: resumeBar
                objectName: "resumeBar"
                z: 3
                anchors.top: parent.top
                anchors.topMargin: 12
                anchors.horizontalCenter: parent.horizontalCenter
                implicitWidth: resumeRow.implicitWidth + 36
                implicitHeight: 44
                visible: view.screen.resumeOffered && view.screen.hasVideo
                text: Ui.t("lesson_resume_at") + " " + view.screen.resumeClock
                focusRadius: height / 2
                onClicked: view.screen.resume()
                onActiveFocusChanged: view.screen.holdResumeOffer(activeFocus || hovered)
                onHoveredChanged: view.screen.holdResumeOffer(activeFocus || hovered)
                onVisibleChanged: {
                    if (visible)
                        ScreenReader.announce(resumeBar)
                    else if (activeFocus)
                        videoFrame.forceActiveFocus()
                }
                Component.onCompleted: if (visible) ScreenReader.announce(resumeBar)

                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    color: resumeBar.hovered ? "#F2303030" : "#E6212121"
                    border.color: Ui.primary
                    border.width: 2
                }
                Row {
                    id: resumeRow
                    anchors.centerIn: parent
                    spacing: 8
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        // play_arrow
                        text: "\ue037"
                        font.family: Ui.iconFont
                        font.pixelSize: 22
                        color: Ui.primary
                        Accessible.ignored: true
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: resumeBar.text
                        font.family: Ui.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.Medium
                        color: "white"
                        Accessible.ignored: true
                    }
                }
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }

            // The video takes the keyboard too: Space plays or pauses, Left and Right go 5 seconds
            // back or forward (as the seek bar runs, left to right, in Arabic too), Up and Down
            // turn the volume, F switches full screen.
            Item {
                id: videoFrame
                objectName: "videoArea"
                anchors.centerIn: parent
                visible: view.screen.hasVideo
                activeFocusOnTab: true
                Accessible.role: Accessible.Grouping
                Accessible.name: Ui.t("lesson_player_video")
                Accessible.description: Ui.t("lesson_player_keys")
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_F && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier))) {
                        view.screen.toggleFullScreen()
                        event.accepted = true
                    } else {
                        event.accepted = controls.handleKey(event)
                    }
                }
                width: view.fullScreen ? parent.width
                                       : Math.min(parent.width, view.large ? 640 : 320)
                height: view.fullScreen ? parent.height
                                        : Math.min(parent.height, view.large ? 360 : 180)

                VideoView {
                    anchors.fill: parent
                    player: view.screen.player
                }
                PlayerControls {
                    id: controls
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    visible: view.large
                    player: view.screen.player
                    speeds: view.screen.speeds
                }
                FocusRing {
                    target: videoFrame
                    shown: videoFrame.activeFocus && KeyboardFocus.active
                    radius: 0
                    anchors.margins: 3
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
                        color: fullScreenArea.hovered ? Ui.deepOrangeAccent : "white"
                        opacity: shown ? 1 : 0
                        rotation: shown ? 0 : 90
                        Behavior on opacity { NumberAnimation { duration: 300 } }
                        Behavior on rotation { NumberAnimation { duration: 300 } }
                        Accessible.ignored: true
                    }
                }
                Pressable {
                    id: fullScreenArea
                    objectName: "fullScreenButton"
                    anchors.fill: parent
                    text: view.fullScreen ? Ui.t("lesson_player_leave_full_screen") : Ui.t("lesson_player_full_screen")
                    focusRadius: 6
                    onClicked: view.screen.toggleFullScreen()

                    HoverHandler {
                        cursorShape: Qt.PointingHandCursor
                    }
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

                SpokenText {
                    objectName: "lessonTitle"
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
                    readonly property string chosenName: view.screen.chosenQuality >= 0
                                                         ? view.screen.qualityItems[view.screen.chosenQuality].publicName : ""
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
                            text: qualityMenuButton.chosenName
                            font.family: Ui.fontFamily
                            font.pixelSize: 16
                            color: Ui.primary
                            Accessible.ignored: true
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: "\ue8b8"
                            font.family: Ui.iconFont
                            font.pixelSize: 22
                            color: Ui.primary
                            Accessible.ignored: true
                        }
                    }
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 2
                        color: Ui.primary
                    }
                    Pressable {
                        objectName: "qualityButton"
                        anchors.fill: parent
                        text: Ui.t("lesson_quality")
                        focusRadius: 4
                        Accessible.description: qualityMenuButton.chosenName
                        onClicked: qualityMenu.popup(qualityMenuButton, 0, qualityMenuButton.height)

                        HoverHandler {
                            cursorShape: Qt.PointingHandCursor
                        }
                    }

                    Menu {
                        id: qualityMenu
                        // A card of its own: this Qt's Material menu draws its card through an
                        // elevation effect, which some software renderers leave out.
                        background: Rectangle {
                            implicitWidth: 200
                            color: "white"
                            radius: 4
                            border.color: "#E0E0E0"
                        }
                        // The sizes are asked for as the menu opens; entries fill in as they come.
                        onAboutToShow: view.screen.measureQualitySizes()
                        Repeater {
                            model: view.screen.qualityItems
                            MenuItem {
                                id: qualityItem
                                required property int index
                                required property var modelData
                                readonly property string label: view.screen.qualityLabels[index] ?? modelData.publicName
                                Accessible.name: qualityItem.label
                                Accessible.checkable: true
                                Accessible.checked: qualityItem.modelData.checked
                                Accessible.onPressAction: if (enabled) qualityItem.triggered()
                                contentItem: RowLayout {
                                    spacing: 12
                                    Text {
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                        text: qualityItem.label
                                        font.family: Ui.fontFamily
                                        font.pixelSize: 16
                                        color: Ui.primary
                                        Accessible.ignored: true
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        visible: qualityItem.modelData.checked
                                        text: "\ue5ca"
                                        font.family: Ui.iconFont
                                        font.pixelSize: 20
                                        color: Ui.primary
                                        Accessible.ignored: true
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

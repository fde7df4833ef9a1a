pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Qiro
import Qiro.Core

// A course's details; a shimmering skeleton while they load; a failure view with a retry button.
Rectangle {
    id: view

    required property CourseInfoPageState screen

    readonly property bool waiting: screen.viewState === LoadStatus.Waiting
    readonly property bool failed: screen.viewState === LoadStatus.Failed
    readonly property real winW: Window.window ? Window.window.width : width
    readonly property real winH: Window.window ? Window.window.height : height

    color: "white"

    // The keyboard starts on the back button, or on the retry button of the failure view.
    focus: true
    Component.onCompleted: view.focusFirst()
    onFailedChanged: view.focusFirst()
    function focusFirst() {
        if (view.failed)
            retryButton.focus = true
        else
            backButton.focus = true
    }

    // The shimmer: a sweep of light across the grey bars while loading.
    property real shimmer
    NumberAnimation on shimmer {
        from: 0
        to: 1
        duration: 1200
        loops: Animation.Infinite
        running: view.waiting
    }

    component Bar: Rectangle {
        radius: 4
        color: "#33FFFFFF"
        clip: true
        Rectangle {
            width: parent.width * 0.4
            height: parent.height
            x: -width + (parent.width + width) * view.shimmer
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "#00FFFFFF" }
                GradientStop { position: 0.5; color: "#55FFFFFF" }
                GradientStop { position: 1; color: "#00FFFFFF" }
            }
        }
    }

    // Details and skeleton share one layout.
    Item {
        id: details
        anchors.fill: parent
        visible: !view.failed

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: view.winH * 0.4
            color: Ui.deepOrangeAccent
        }

        ActionButton {
            id: backButton
            objectName: "courseInfoBack"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.margins: 8
            flat: true
            Accessible.name: Ui.t("back_button")
            contentItem: Row {
                spacing: 6
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: Ui.rightToLeft ? "\ue5c8" : "\ue5c4"
                    font.family: Ui.iconFont
                    font.pixelSize: 20
                    color: "white"
                    Accessible.ignored: true
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: Ui.t("back_button")
                    font.family: Ui.fontFamily
                    font.pixelSize: 14
                    color: "white"
                    Accessible.ignored: true
                }
            }
            onClicked: view.screen.goBack()
        }

        RowLayout {
            anchors.top: backButton.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.topMargin: 4
            spacing: 0

            Item { Layout.fillWidth: true }

            // Start block: breadcrumb, title, description, teacher card.
            ColumnLayout {
                Layout.preferredWidth: view.winW * 0.5
                Layout.maximumWidth: view.winW * 0.5
                Layout.alignment: Qt.AlignTop
                spacing: 12

                SpokenText {
                    objectName: "breadcrumb"
                    visible: !view.waiting
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    textFormat: Text.PlainText
                    text: view.screen.breadcrumb
                    font.family: Ui.fontFamily
                    font.pixelSize: 14
                    color: "white"
                }
                Bar {
                    visible: view.waiting
                    Layout.preferredWidth: view.winW * 0.3
                    Layout.preferredHeight: 14
                    // The skeleton tells a screen reader that the details are on their way.
                }
                SpokenText {
                    textFormat: Text.PlainText
                    visible: !view.waiting
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    text: view.screen.courseName
                    font.family: Ui.fontFamily
                    font.pixelSize: 28
                    font.bold: true
                    color: "white"
                }
                Bar { visible: view.waiting; Layout.preferredWidth: view.winW * 0.35; Layout.preferredHeight: 30 }
                // One text per paragraph: a description may hold an Arabic and an English
                // paragraph, and each reads and aligns in its own direction. It stays on the
                // orange band and scrolls when longer.
                Flickable {
                    id: description
                    objectName: "description"
                    visible: !view.waiting
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(paragraphs.implicitHeight, view.winH * 0.4 - 150)
                    contentHeight: paragraphs.implicitHeight
                    interactive: contentHeight > height
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    // A description longer than its place scrolls with the arrow and page keys too.
                    activeFocusOnTab: interactive
                    Accessible.name: Ui.t("course_info_description")
                    function scrollBy(dy) {
                        contentY = Math.max(0, Math.min(contentHeight - height, contentY + dy))
                    }
                    Keys.onUpPressed: scrollBy(-40)
                    Keys.onDownPressed: scrollBy(40)
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown) {
                            scrollBy((event.key === Qt.Key_PageUp ? -1 : 1) * (height - 20))
                            event.accepted = true
                        }
                    }
                    FocusRing {
                        target: description
                        shown: description.activeFocus && KeyboardFocus.active
                        radius: 4
                    }
                    ScrollBar.vertical: ScrollBar {
                        policy: description.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                    }

                    Column {
                        id: paragraphs
                        width: description.width
                        spacing: 6
                        Repeater {
                            model: view.screen.detailParagraphs
                            SpokenText {
                                required property string modelData
                                objectName: "descriptionParagraph"
                                width: paragraphs.width
                                wrapMode: Text.Wrap
                                textFormat: Text.PlainText
                                text: modelData
                                font.family: Ui.fontFamily
                                font.pixelSize: 14
                                color: "white"
                            }
                        }
                    }
                }
                Repeater {
                    model: view.waiting ? 3 : 0
                    Bar {
                        required property int index
                        Layout.preferredWidth: view.winW * (0.45 - index * 0.08)
                        Layout.preferredHeight: 12
                    }
                }

                Rectangle {
                    Layout.topMargin: 12
                    Layout.preferredWidth: view.winW * 0.5
                    Layout.preferredHeight: view.winH * 0.3
                    radius: 16
                    color: view.waiting ? "#EEEEEE" : "white"
                    border.color: "#14000000"

                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 16
                        visible: !view.waiting

                        Rectangle {
                            Layout.preferredWidth: Math.min(view.winW * 0.15, parent.height * 1.2)
                            Layout.fillHeight: true
                            radius: 12
                            color: "#EEEEEE"
                            clip: true
                            Image {
                                anchors.fill: parent
                                source: view.screen.teacherImage !== "" ? view.screen.teacherImage
                                                                       : "qrc:/assets/images/userImage.jpg"
                                sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                                cache: true
                            }
                        }
                        SpokenText {
                            objectName: "teacherLine"
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignLeft
                            textFormat: Text.PlainText
                            text: view.screen.teacherLine
                            font.family: Ui.fontFamily
                            font.pixelSize: 24
                            color: "#212121"
                        }
                    }
                }
            }

            Item { Layout.fillWidth: true }

            // End block: the course picture, the three boxes and "join_to_course".
            Item {
                Layout.preferredWidth: view.winW * 0.4
                Layout.fillHeight: true
                Layout.margins: 10

                Rectangle {
                    anchors.fill: parent
                    anchors.topMargin: 4
                    anchors.bottomMargin: -4
                    radius: 16
                    color: "#22000000"
                }
                Rectangle {
                    id: endCard
                    anchors.fill: parent
                    radius: 16
                    color: "white"

                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 16

                        Rectangle {
                            Layout.fillWidth: true
                            Layout.preferredHeight: Math.min(view.winH * 0.4, endCard.height * 0.5)
                            radius: 12
                            color: "#EEEEEE"
                            clip: true
                            Image {
                                id: coursePicture
                                objectName: "coursePicture"
                                // The tile's picture flies here once this place is laid out.
                                property bool landingAsked: false
                                function askForLanding() {
                                    if (landingAsked || width <= 0 || height <= 0)
                                        return
                                    landingAsked = true
                                    // This Qt's qmllint takes Qt.callLater, a method, for a property.
                                    // qmllint disable type
                                    Qt.callLater(Ui.landHero, coursePicture)
                                    // qmllint enable type
                                }
                                anchors.fill: parent
                                source: view.screen.courseImage
                                sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
                                sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
                                fillMode: Image.Stretch
                                asynchronous: true
                                cache: true
                                onWidthChanged: askForLanding()
                                onHeightChanged: askForLanding()
                                Component.onCompleted: askForLanding()
                            }
                        }

                        RowLayout {
                            Layout.alignment: Qt.AlignHCenter
                            spacing: 12
                            InfoBox {
                                id: videoBox
                                value: view.waiting ? "" : String(view.screen.sectionContentCount)
                                label: Ui.t("course_video_section")
                                icon: "\ue04a"
                                Pressable {
                                    objectName: "videoBox"
                                    anchors.fill: parent
                                    enabled: !view.waiting
                                    text: (videoBox.value + " " + videoBox.label).trim()
                                    focusRadius: 16
                                    onClicked: view.screen.openSections(CourseSectionPageState.VideoTab)
                                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                                }
                            }
                            InfoBox {
                                id: worksheetBox
                                value: view.waiting ? "" : String(view.screen.worksheetContentCount)
                                label: Ui.t("course_worksheet_section")
                                icon: "\ue873"
                                Pressable {
                                    objectName: "worksheetBox"
                                    anchors.fill: parent
                                    enabled: !view.waiting
                                    text: (worksheetBox.value + " " + worksheetBox.label).trim()
                                    focusRadius: 16
                                    onClicked: view.screen.openSections(CourseSectionPageState.WorksheetTab)
                                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                                }
                            }
                            InfoBox {
                                value: "1"
                                label: Ui.t("teacher2")
                                icon: "\ue7fd"
                            }
                        }

                        Item { Layout.fillHeight: true }

                        Rectangle {
                            Layout.alignment: Qt.AlignHCenter
                            Layout.bottomMargin: 38
                            Layout.preferredWidth: Math.max(200, joinText.implicitWidth + 48)
                            Layout.preferredHeight: 48
                            radius: 8
                            color: joinArea.hovered && !view.waiting ? Ui.accent : Ui.primary
                            Text {
                                id: joinText
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: Ui.t("join_to_course")
                                color: "white"
                                font.family: Ui.fontFamily
                                font.pixelSize: 18
                                Accessible.ignored: true
                            }
                            Pressable {
                                id: joinArea
                                objectName: "joinButton"
                                anchors.fill: parent
                                enabled: !view.waiting
                                text: Ui.t("join_to_course")
                                focusRadius: 8
                                onClicked: view.screen.openSections(CourseSectionPageState.VideoTab)
                                HoverHandler { cursorShape: Qt.PointingHandCursor }
                            }
                        }
                    }
                }
            }

            Item { Layout.fillWidth: true }
        }
    }

    // Failure: no back button, an error icon, the message and the retry button.
    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        spacing: 20
        visible: view.failed
        // A screen reader reads the failure out as it shows.
        onVisibleChanged: if (visible) ScreenReader.announce(failureMessage)

        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\ue000"
            font.family: Ui.iconFont
            font.pixelSize: 40
            color: Ui.error
            Accessible.ignored: true
        }
        SpokenText {
            id: failureMessage
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            text: Ui.t("connection_error_msg1")
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: "#424242"
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(60, retryLabel.implicitWidth + 40)
            height: 48
            radius: 8
            color: Ui.lightGreen
            Text {
                id: retryLabel
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: view.screen.retryState === RetryState.Idle
                text: Ui.t("try_again")
                color: "white"
                font.family: Ui.fontFamily
                font.pixelSize: 16
                Accessible.ignored: true
            }
            BusySpinner {
                anchors.centerIn: parent
                width: 32
                height: 32
                visible: view.screen.retryState === RetryState.Busy
                running: visible
                Material.accent: "white"
            }
            Pressable {
                id: retryButton
                objectName: "courseInfoRetry"
                anchors.fill: parent
                text: Ui.t("try_again")
                focusRadius: 8
                onClicked: view.screen.animateButton()
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Qiro
import Qiro.Core

// One lesson of the list: its picture on the start side, its name and duration beside it.
// The lesson being played is drawn faded. For the keyboard and screen readers it is one row of
// the list, named by the lesson, selected while it plays; the list's arrow keys bring the focus
// to it and Enter, Return or Space choose it as a click does.
FocusScope {
    id: item

    required property int index
    required property string thumbnailImage
    required property string contentName
    required property string vimeoVideoDuration
    // How far the student got in it: a CourseSectionContentPageState.WatchMark and the share seen.
    required property int watchMark
    required property real watchedShare
    property bool playing: false
    readonly property string markText: watchMark === CourseSectionContentPageState.Watched
                                       ? Ui.t("lesson_watched")
                                       : watchMark === CourseSectionContentPageState.PartWatched
                                         ? Ui.t("lesson_part_watched") : ""
    property bool downloadable: false
    signal clicked()
    signal downloadClicked()

    // One item takes 218 units, which the scroll to the playing lesson counts on.
    height: 218

    // A red-tinted shadow; the faded card of the playing lesson shows the list through it.
    Rectangle {
        visible: !item.playing
        anchors.fill: card
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        radius: 8
        color: "#33E53935"
    }
    Rectangle {
        id: card
        anchors.fill: parent
        anchors.margins: 8
        anchors.bottomMargin: 10
        radius: 8
        color: "white"
        opacity: item.playing ? 0.5 : 1
        clip: true

        RowLayout {
            anchors.fill: parent
            spacing: 0

            Rectangle {
                Layout.preferredWidth: card.width * 2 / 5
                Layout.fillHeight: true
                color: Ui.grey
                Image {
                    anchors.fill: parent
                    source: item.thumbnailImage
                    sourceSize.width: Math.ceil(card.width * 2 / 5)
                    sourceSize.height: 200
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    cache: true
                }
                // How much of it was seen, along the picture's foot from the start side.
                Rectangle {
                    objectName: "watchedBar"
                    visible: item.watchMark !== CourseSectionContentPageState.Unwatched
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 6
                    color: "#99000000"
                    Rectangle {
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.bottom: parent.bottom
                        width: parent.width * Math.max(0, Math.min(1, item.watchedShare))
                        color: item.watchMark === CourseSectionContentPageState.Watched ? "#43A047" : Ui.primary
                    }
                }
            }
            // The lesson's description.
            Column {
                Layout.preferredWidth: card.width * 3 / 5 - 40
                Layout.alignment: Qt.AlignVCenter
                Layout.leftMargin: 14
                spacing: 0
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    text: item.contentName
                    Accessible.ignored: true
                    font.family: Ui.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: "#212121"
                }
                Item { width: 1; height: 14 }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: item.vimeoVideoDuration
                    Accessible.ignored: true
                    font.family: Ui.fontFamily
                    font.pixelSize: 10
                    color: "#757575"
                }
                Item { width: 1; height: 8; visible: item.markText !== "" }
                Row {
                    objectName: "watchMark"
                    anchors.left: parent.left
                    visible: item.markText !== ""
                    spacing: 4
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        // check_circle, or timelapse for a lesson begun
                        text: item.watchMark === CourseSectionContentPageState.Watched ? "\ue86c" : "\ue422"
                        font.family: Ui.iconFont
                        font.pixelSize: 14
                        color: item.watchMark === CourseSectionContentPageState.Watched ? "#43A047" : Ui.primary
                        Accessible.ignored: true
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: item.markText
                        font.family: Ui.fontFamily
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: item.watchMark === CourseSectionContentPageState.Watched ? "#2E7D32" : "#E65100"
                        Accessible.ignored: true
                    }
                }
            }
            Text {
                textFormat: Text.PlainText
                Layout.preferredWidth: 26
                Layout.alignment: Qt.AlignVCenter
                text: item.downloadable ? "" : "\ue5d4"
                font.family: Ui.iconFont
                font.pixelSize: 20
                color: "#9E9E9E"
                Accessible.ignored: true
            }
        }

        // Deep orange at 10 % while the pointer is over it.
        Rectangle {
            anchors.fill: parent
            color: Ui.deepOrangeAccent
            opacity: area.hovered ? 0.1 : 0
        }
    }
    // Over the card rather than in it, so that its ring is not faded with the playing lesson.
    // It speaks for the lesson's texts, which a reader therefore passes by.
    ListRow {
        id: area
        objectName: "lessonItem"
        anchors.fill: card
        focus: true
        text: item.contentName
        focusRadius: 8
        Accessible.selectable: true
        Accessible.selected: item.playing
        Accessible.description: item.markText === "" ? item.vimeoVideoDuration
                                                     : item.vimeoVideoDuration + (Ui.rightToLeft ? "، " : ", ") + item.markText
        onClicked: item.clicked()
    }
    // In the chevron's place, over the row, so that it is not faded with the playing lesson.
    DownloadButton {
        anchors.right: card.right
        anchors.verticalCenter: card.verticalCenter
        anchors.rightMargin: 2
        visible: item.downloadable
        subject: item.contentName
        tabStop: item.ListView.isCurrentItem
        onClicked: item.downloadClicked()
    }
}

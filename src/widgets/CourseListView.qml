pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import QtQuick.Window
import Qiro

// One course tile of the catalogue: picture, name, class, the teacher on wide windows, and the
// subscription badge. It grows a little while the pointer is over it. For the keyboard and screen
// readers the card is one row of the catalogue, named by the course; the grid's arrow keys bring
// the focus to it, and Enter, Return or Space open the course as a click does.
FocusScope {
    id: tile

    required property int index
    required property int identifier
    required property string courseImage
    required property string courseName
    required property string className
    required property string teacherName
    required property string teacherImage
    required property bool hasTeacherImage
    required property bool isUserSubscribe

    // 0 to 1: how far the tile's entrance has come (1: in place).
    property real entrance: 1
    // The window is wider than 1000 units: the teacher row shows.
    property bool wide: false

    // The course picture, where a flight to the course screen starts.
    property alias picture: picture

    signal clicked()

    readonly property bool hovered: hover.hovered

    opacity: 0.1 + 0.9 * entrance
    transform: Translate { y: 50 * (1 - tile.entrance) }

    HoverHandler {
        id: hover
    }

    Item {
        id: card
        anchors.fill: parent
        anchors.margins: tile.hovered ? 0 : 8
        Behavior on anchors.margins {
            NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }

        // A soft grey shadow under the card.
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            radius: 16
            color: "#1A000000"
        }
        Rectangle {
            id: face
            anchors.fill: parent
            radius: 16
            color: "white"
            border.color: "#0F000000"

            // Above the picture and the texts, so that its ring shows over them; below the badge.
            // It speaks for the tile's texts, which a reader therefore passes by.
            ListRow {
                objectName: "courseTile"
                anchors.fill: parent
                z: 1
                focus: true
                text: tile.courseName
                focusRadius: 16
                Accessible.description: (tile.className !== "" ? tile.className + ", " : "")
                                        + (tile.isUserSubscribe ? Ui.t("subscribe") : Ui.t("not_subscribe"))
                                        + (tile.wide ? ", " + Ui.t("teacher") + ": " + tile.teacherName : "")
                onClicked: tile.clicked()
            }

            // The picture: cropped to fill a 3:2 box on grey, its top corners rounded with the card.
            Rectangle {
                id: pictureBox
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 1
                height: Math.min(width * 2 / 3, parent.height - texts.implicitHeight - 8)
                color: "#EEEEEE"
                radius: 15

                Image {
                    id: picture
                    anchors.fill: parent
                    // Decoded at the largest size a tile takes (a quarter of a wide window), fixed
                    // so that a change of layout while it loads never fetches it again.
                    source: width > 0 ? tile.courseImage : ""
                    sourceSize.width: Math.ceil(480 * Screen.devicePixelRatio)
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    cache: true
                    clip: true
                }
                // The card's white shows through the corners so the picture follows the rounding.
                Repeater {
                    model: 2
                    Shape {
                        id: corner
                        required property int index
                        width: 16
                        height: 16
                        x: index === 0 ? 0 : pictureBox.width - 16
                        y: 0
                        transform: Scale { origin.x: 8; xScale: corner.index === 0 ? 1 : -1 }
                        ShapePath {
                            fillColor: "white"
                            strokeColor: "transparent"
                            startX: 0; startY: 0
                            PathLine { x: 16; y: 0 }
                            PathArc { x: 0; y: 16; radiusX: 16; radiusY: 16; direction: PathArc.Counterclockwise }
                            PathLine { x: 0; y: 0 }
                        }
                    }
                }
            }

            Column {
                id: texts
                anchors.top: pictureBox.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.topMargin: 6
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 3

                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: tile.courseName
                    Accessible.ignored: true
                    font.family: Ui.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: "#212121"
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: tile.className
                    Accessible.ignored: true
                    font.family: Ui.fontFamily
                    font.pixelSize: 14
                    color: Ui.grey
                }
                Rectangle {
                    width: parent.width * 0.8
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: 1
                    color: "#E0E0E0"
                }
                Row {
                    visible: tile.wide
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 6
                    topPadding: 2

                    Item {
                        id: teacherPicture
                        width: Math.min((Window.window ? Window.window.width : 1280) * 0.05,
                                        (Window.window ? Window.window.height : 720) * 0.07, 40)
                        height: width
                        // The ring below only has to cover the picture's corners.
                        clip: true

                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: "#EEEEEE"
                        }
                        Image {
                            anchors.fill: parent
                            source: !tile.wide ? "" : tile.hasTeacherImage ? tile.teacherImage
                                                                          : "qrc:/assets/images/userImage.jpg"
                            sourceSize.width: 80
                            sourceSize.height: 80
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                            cache: true
                        }
                        // Rounds the picture without an offscreen layer: a ring in the card's
                        // colour whose inner edge is the circle covers the picture's corners.
                        Rectangle {
                            readonly property real ring: Math.ceil(teacherPicture.width * 0.21) + 1
                            anchors.centerIn: parent
                            width: parent.width + 2 * ring
                            height: width
                            radius: width / 2
                            color: "transparent"
                            border.width: ring
                            border.color: face.color
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: teacherPicture.verticalCenter
                        width: Math.min(implicitWidth, texts.width - teacherPicture.width - 6)
                        elide: Text.ElideRight
                        text: Ui.t("teacher") + ": " + tile.teacherName
                        Accessible.ignored: true
                        font.family: Ui.fontFamily
                        font.pixelSize: 14
                        color: "#424242"
                    }
                }
            }

            // The subscription badge; a click on it opens nothing.
            Rectangle {
                z: 2
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.topMargin: 8
                anchors.rightMargin: 8
                height: 20
                width: badgeText.implicitWidth + 16
                radius: 10
                color: "white"
                border.color: "#1FFF7000"

                Text {
                    id: badgeText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: tile.isUserSubscribe ? Ui.t("subscribe") : Ui.t("not_subscribe")
                    Accessible.ignored: true
                    font.family: Ui.fontFamily
                    font.pixelSize: 13
                    color: Ui.primary
                }
                // Takes the clicks on the badge, which open nothing: not a control for a screen reader.
                MouseArea {
                    anchors.fill: parent
                    Accessible.ignored: true
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import Qiro
import Qiro.Core

// The frame of the information pages: the title bar and a scrolling, centred body laid out in
// the page's own language direction. The body holds the keyboard when the page opens, so that
// the arrow and page keys scroll it at once.
Rectangle {
    id: scaffold

    // The page's state, which each page hands to its frame.
    property InfoPageState infoPage: null
    property string title: ""
    property bool alwaysShowScrollBar: false
    default property alias body: column.data

    color: Ui.background
    LayoutMirroring.enabled: infoPage && infoPage.languageCode !== "" ? infoPage.languageCode === "ar" : Ui.rightToLeft
    LayoutMirroring.childrenInherit: true

    TitleBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: scaffold.title
        onBackClicked: scaffold.infoPage.closeScreen()
    }

    // Before the body in the item tree: Tab meets the page before what lies on it.
    ScrollKeys {
        flickable: body
        stop: true
        focus: true
        name: scaffold.title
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
            policy: scaffold.alwaysShowScrollBar ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        Column {
            id: column
            anchors.horizontalCenter: parent.horizontalCenter
            y: 24
            width: Math.min(720, scaffold.width - 48)
            spacing: 14
        }
    }
}

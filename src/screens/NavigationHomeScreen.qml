pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qiro
import Qiro.Core

Rectangle {
    id: view

    required property NavigationHomeScreenState screen
    // Until both the tab bar and the pages exist, their index changes are their own set-up
    // (each starts at 0 while its children arrive) and must not move the selected tab.
    property bool ready: false
    Component.onCompleted: {
        pages.setCurrentIndex(view.screen.currentTab)
        view.settlePages()
        tabBar.setCurrentIndex(view.screen.currentTab)
        ready = true
        // The keyboard starts on the selected tab; the arrow keys choose another.
        Ui.focusWithin(tabBar.itemAt(tabBar.currentIndex), view)
    }
    focus: true
    Connections {
        target: view.screen
        function onCurrentTabChanged() {
            pages.setCurrentIndex(view.screen.currentTab)
            tabBar.setCurrentIndex(view.screen.currentTab)
        }
    }

    color: "#FAFAFA"

    // Right to left, this Qt's pager scrolls to a wrong place when it is set up on a page other
    // than the first, or resized (a blank page, or another tab's); placing its list at the page
    // itself holds.
    function settlePages() {
        (pages.contentItem as ListView).positionViewAtIndex(pages.currentIndex, ListView.Beginning)
    }

    // Whether a page of the pager overlaps its window.
    function onScreen(page) {
        const list = pages.contentItem as ListView
        return !list || (page.x + page.width > list.contentX && page.x < list.contentX + list.width)
    }

    Rectangle {
        id: appBar
        objectName: "appBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56 + tabBar.height
        color: Ui.primary
        z: 1

        // The logo, 8 units from the top and from the trailing edge of its square.
        Item {
            id: leading
            anchors.left: parent.left
            anchors.top: parent.top
            width: 56
            height: 56

            Rectangle {
                anchors.top: parent.top
                anchors.topMargin: 8
                anchors.right: parent.right
                anchors.rightMargin: 8
                width: 48
                height: 48
                radius: 8
                color: "transparent"
                clip: true

                Image {
                    anchors.fill: parent
                    source: "qrc:/assets/images/white_logo.png"
                    sourceSize.width: 96
                    sourceSize.height: 96
                    fillMode: Image.PreserveAspectFit
                }
                // Tapping the logo changes nothing a student could want; a screen reader and the
                // keyboard pass it by.
                MouseArea {
                    anchors.fill: parent
                    Accessible.ignored: true
                    onClicked: view.screen.logoTapped()
                }
            }
        }

        SpokenText {
            textFormat: Text.PlainText
            anchors.left: leading.right
            anchors.right: parent.right
            anchors.rightMargin: 72
            height: 56
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignHCenter
            text: "QIRO"
            color: "white"
            font.family: Ui.fontFamily
            font.pixelSize: 20
            font.weight: Font.Medium
            font.letterSpacing: 1.5
        }

        TabBar {
            id: tabBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            currentIndex: pages.currentIndex
            onCurrentIndexChanged: if (view.ready) view.screen.currentTab = currentIndex
            Material.background: Ui.primary
            Material.accent: "white"
            Material.foreground: "white"

            Repeater {
                model: [
                    { icon: "\ue88a", label: "courses" },
                    { icon: "\ue870", label: "bottom_navigation_wallet" },
                    { icon: "\ue7fd", label: "bottom_navigation_my_account" }
                ]
                TabButton {
                    id: tabButton
                    required property var modelData
                    // Only an implicit height: the bar sizes itself from it and then gives every
                    // button its own height, so the selected tab's line lies on the bar's bottom
                    // edge. A fixed height taller than the bar (as with Latin labels) drew the
                    // line below the bar, white on the near-white page.
                    implicitHeight: Math.max(72, implicitContentHeight + topPadding + bottomPadding)
                    Accessible.name: Ui.t(tabButton.modelData.label)
                    Accessible.selectable: true
                    Accessible.selected: tabButton.checked
                    Accessible.onPressAction: if (enabled) tabBar.setCurrentIndex(tabButton.TabBar.index)
                    Keys.onReturnPressed: tabBar.setCurrentIndex(tabButton.TabBar.index)
                    Keys.onEnterPressed: tabBar.setCurrentIndex(tabButton.TabBar.index)
                    FocusRing {
                        target: tabButton
                        shown: tabButton.visualFocus
                    }
                    contentItem: Column {
                        spacing: 4
                        Text {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tabButton.modelData.icon
                            font.family: Ui.iconFont
                            font.pixelSize: 24
                            color: "white"
                            Accessible.ignored: true
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: Ui.t(tabButton.modelData.label)
                            font.family: Ui.fontFamily
                            font.pixelSize: 14
                            color: "white"
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }
    }

    SwipeView {
        id: pages
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        currentIndex: tabBar.currentIndex
        onCurrentIndexChanged: if (view.ready) view.screen.currentTab = currentIndex
        onWidthChanged: view.settlePages()
        clip: true
        // The tab bar chooses the page; Tab goes from it into the page's own controls (this Qt
        // makes the page view itself a stop of Tab, whose focus lands on no control).
        activeFocusOnTab: false

        // A page beside the one shown is out of sight, and out of reach of Tab and screen readers;
        // both show while the pages slide.
        TabHost { page: view.screen.catalogueTab; visible: view.onScreen(this) }
        TabHost { page: view.screen.walletTab; visible: view.onScreen(this) }
        TabHost { page: view.screen.accountTab; visible: view.onScreen(this) }
    }
}

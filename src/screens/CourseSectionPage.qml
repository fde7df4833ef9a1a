pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Qiro
import Qiro.Core

// A course's sections in two tabs: video sections and worksheet sections.
Rectangle {
    id: view

    required property CourseSectionPageState screen

    color: Ui.pageBackground

    // The keyboard starts on the back button; Tab goes on to the tabs (whose arrow keys switch
    // them) and into the shown tab's sections.
    focus: true
    // Until both the tab bar and the pages exist, their index changes are their own set-up (each
    // starts at 0 while its children arrive) and must not move the first tab away.
    property bool ready: false
    Component.onCompleted: {
        pages.setCurrentIndex(view.screen.currentTab)
        view.settlePages()
        tabBar.setCurrentIndex(view.screen.currentTab)
        ready = true
        backButton.focus = true
    }
    Connections {
        target: view.screen
        function onCurrentTabChanged() {
            pages.setCurrentIndex(view.screen.currentTab)
            tabBar.setCurrentIndex(view.screen.currentTab)
        }
    }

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

    property real shimmer
    NumberAnimation on shimmer {
        from: 0
        to: 1
        duration: 1200
        loops: Animation.Infinite
        running: view.screen.videoState === LoadStatus.Waiting || view.screen.worksheetState === LoadStatus.Waiting
    }

    Rectangle {
        id: appBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56 + tabBar.height
        color: Ui.primary
        z: 1

        RoundIconButton {
            id: backButton
            objectName: "sectionsBack"
            anchors.left: parent.left
            anchors.leftMargin: 4
            y: 4
            text: Ui.t("back_button")
            glyph: Ui.rightToLeft ? "\ue5c8" : "\ue5c4"
            glyphColor: "white"
            onClicked: view.screen.goBack()
        }
        SpokenText {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width - 140)
            elide: Text.ElideRight
            height: 56
            verticalAlignment: Text.AlignVCenter
            text: view.screen.courseName
            color: "white"
            font.family: Ui.fontFamily
            font.pixelSize: 20
            font.weight: Font.Medium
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

            Repeater {
                model: [
                    { icon: "\ue04a", label: "course_video_section" },
                    { icon: "\uef42", label: "course_worksheet_section" }
                ]
                TabButton {
                    id: tabButton
                    required property var modelData
                    height: 72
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
                        spacing: 2
                        bottomPadding: 6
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

    component SectionTab: Item {
        id: tab
        property int tabState: LoadStatus.Waiting
        property var sections: []
        property int placeholders: 0
        property string icon: ""
        property string emptyText: ""
        // The tab's name, for the grid of its sections.
        property string title: ""
        signal opened(int index)

        // Request failed.
        ConnectionError {
            anchors.fill: parent
            visible: tab.tabState === LoadStatus.Failed
            firstMessage: Ui.t("connection_error_msg1")
            secondMessage: Ui.t("connection_error_msg2")
            onDragEnded: if (contentY < -90) view.screen.refresh()
        }
        // Answered, empty.
        Flickable {
            anchors.fill: parent
            visible: tab.tabState === LoadStatus.Loaded && tab.sections.length === 0
            contentHeight: height
            boundsBehavior: Flickable.DragOverBounds
            onDragEnded: if (contentY < -90) view.screen.refresh()
            SpokenText {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: tab.emptyText
                font.family: Ui.fontFamily
                font.pixelSize: 18
                color: "#616161"
            }
        }
        // Waiting, or the sections.
        Rectangle {
            anchors.fill: parent
            anchors.margins: 8
            radius: 8
            color: "white"
            visible: tab.tabState === LoadStatus.Waiting || (tab.tabState === LoadStatus.Loaded && tab.sections.length > 0)

            // Tab reaches the grid on a section in sight; the arrow keys go from section to section
            // (mirrored in Arabic); Enter, Return or Space open it. Placeholders take no focus.
            GridView {
                id: grid
                objectName: "sectionGrid"
                anchors.fill: parent
                anchors.margins: 4
                clip: true
                activeFocusOnTab: tab.tabState === LoadStatus.Loaded && count > 0
                Accessible.name: tab.title
                Accessible.description: tab.tabState === LoadStatus.Waiting ? Ui.t("progress_dialog_working") : ""
                onActiveFocusChanged: {
                    if (!activeFocus)
                        return
                    const current = currentItem
                    if (current && current.y + current.height / 2 >= contentY
                            && current.y + current.height / 2 <= contentY + height)
                        return
                    let start = -1
                    for (let x = contentX + cellWidth / 2; x < contentX + width; x += cellWidth) {
                        const index = indexAt(x, contentY + cellHeight / 2)
                        if (index >= 0 && (start < 0 || index < start))
                            start = index
                    }
                    if (start >= 0)
                        currentIndex = start
                }
                cellWidth: Math.floor(width / 6)
                cellHeight: cellWidth
                boundsBehavior: Flickable.DragOverBounds
                onDragEnded: if (contentY - originY < -90) view.screen.refresh()
                model: tab.tabState === LoadStatus.Waiting ? tab.placeholders : tab.sections
                ScrollBar.vertical: ScrollBar {}

                delegate: FocusScope {
                    id: cell
                    required property int index
                    required property var modelData
                    readonly property bool placeholder: tab.tabState === LoadStatus.Waiting
                    width: grid.cellWidth
                    height: grid.cellHeight

                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 6
                        anchors.topMargin: 8
                        anchors.bottomMargin: 4
                        radius: 15
                        color: "#24000000"
                    }
                    Rectangle {
                        id: card
                        anchors.fill: parent
                        anchors.margins: 6
                        radius: 15
                        color: !cell.placeholder && cellArea.hovered ? "#FFE0CC" : "white"
                        border.color: "#14000000"

                        Column {
                            anchors.centerIn: parent
                            width: parent.width - 12
                            spacing: 8

                            Row {
                                anchors.horizontalCenter: parent.horizontalCenter
                                spacing: 6
                                Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 16; height: 1; color: "#90A4AE" }
                                Text {
                                    textFormat: Text.PlainText
                                    text: tab.icon
                                    font.family: Ui.iconFont
                                    font.pixelSize: 30
                                    color: cell.placeholder ? "#BDBDBD" : "#E53935"
                                    Accessible.ignored: true
                                }
                                Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 16; height: 1; color: "#90A4AE" }
                            }
                            Item { width: 1; height: 7 }
                            Text {
                                textFormat: Text.PlainText
                                visible: !cell.placeholder
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                maximumLineCount: 2
                                wrapMode: Text.Wrap
                                text: cell.placeholder ? "" : cell.modelData.sectionName
                                Accessible.ignored: true
                                font.family: Ui.fontFamily
                                font.pixelSize: Math.min(20, Math.max(14, grid.cellWidth / 9))
                                color: "#212121"
                            }
                            Text {
                                textFormat: Text.PlainText
                                visible: !cell.placeholder
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: cell.placeholder ? "" : cell.modelData.sectionContent + " " + Ui.t("lesson")
                                Accessible.ignored: true
                                font.family: Ui.fontFamily
                                font.pixelSize: 14
                                color: "#616161"
                            }
                            // The shimmering bars where the name and the count will be.
                            Repeater {
                                model: cell.placeholder ? [Math.min(150, card.width - 24), 50] : []
                                Rectangle {
                                    required property var modelData
                                    required property int index
                                    // The repeater takes its bars out of the column before they go.
                                    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                                    width: modelData
                                    height: index === 0 ? 30 : 20
                                    radius: 4
                                    color: "#E0E0E0"
                                    clip: true
                                    Rectangle {
                                        width: parent.width * 0.5
                                        height: parent.height
                                        x: -width + (parent.width + width) * view.shimmer
                                        gradient: Gradient {
                                            orientation: Gradient.Horizontal
                                            GradientStop { position: 0; color: "#00FFFFFF" }
                                            GradientStop { position: 0.5; color: "#AAFFFFFF" }
                                            GradientStop { position: 1; color: "#00FFFFFF" }
                                        }
                                    }
                                }
                            }
                        }
                        // It speaks for the section's texts, which a reader therefore passes by.
                        ListRow {
                            id: cellArea
                            objectName: "sectionCard"
                            anchors.fill: parent
                            visible: !cell.placeholder
                            focus: true
                            text: cell.placeholder ? "" : cell.modelData.sectionName
                            focusRadius: 15
                            Accessible.description: cell.placeholder ? ""
                                                    : cell.modelData.sectionContent + " " + Ui.t("lesson")
                            onClicked: tab.opened(cell.index)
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

        // A page beside the one shown is out of sight, and out of reach of Tab and screen readers.
        SectionTab {
            visible: view.onScreen(this)
            title: Ui.t("course_video_section")
            tabState: view.screen.videoState
            sections: view.screen.videoSections
            placeholders: view.screen.videoPlaceholders
            icon: "\ue04b"
            emptyText: Ui.t("empty_course")
            onOpened: (index) => view.screen.openVideoSection(index)
        }
        SectionTab {
            visible: view.onScreen(this)
            title: Ui.t("course_worksheet_section")
            tabState: view.screen.worksheetState
            sections: view.screen.worksheetSections
            placeholders: view.screen.worksheetPlaceholders
            icon: "\ue415"
            emptyText: Ui.t("worksheet_empty")
            onOpened: (index) => view.screen.openWorksheetSection(index)
        }
    }

    // The refresh indicator: it stays for its whole hold.
    Rectangle {
        z: 3
        visible: view.screen.refreshing
        anchors.horizontalCenter: parent.horizontalCenter
        y: appBar.height + 12
        width: 40
        height: 40
        radius: 20
        color: "white"
        border.color: "#1F000000"
        BusySpinner {
            anchors.centerIn: parent
            width: 32
            height: 32
            running: parent.visible
            Material.accent: Ui.primary
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Qiro
import Qiro.Core

// The course catalogue: title, search, class chips, the pinned filter bar and the grid.
Rectangle {
    id: view

    required property AllCoursePageState page

    // 0 to 1: the tiles' entrance, played once per page.
    property real entrance: 0
    readonly property bool wide: (Window.window ? Window.window.width : width) > 1000

    color: Ui.pageBackground

    NumberAnimation {
        id: entranceAnimation
        target: view
        property: "entrance"
        from: 0
        to: 1
        duration: 1500
    }

    function startEntrance() {
        if (view.page.entranceStarted)
            return
        view.page.markEntranceStarted()
        entranceAnimation.start()
    }

    // The fast-out-slow-in curve (cubic Bézier 0.4, 0, 0.2, 1).
    function fastOutSlowIn(t) {
        if (t <= 0) return 0
        if (t >= 1) return 1
        let u = t
        for (let i = 0; i < 8; ++i) {
            const x = 3 * (1 - u) * (1 - u) * u * 0.4 + 3 * (1 - u) * u * u * 0.2 + u * u * u - t
            const dx = 3 * (1 - u) * (1 - u) * 0.4 + 6 * (1 - u) * u * (0.2 - 0.4) + 3 * u * u * (1 - 0.2)
            if (Math.abs(dx) < 1e-6) break
            u = Math.max(0, Math.min(1, u - x / dx))
        }
        return 3 * (1 - u) * u * u + u * u * u
    }

    function tileEntrance(index, count) {
        const start = view.page.entranceStart(index, count)
        if (start < 0)
            return 1
        return fastOutSlowIn((view.entrance - start) / (1 - start))
    }

    Component.onCompleted: {
        if (view.page.entranceStarted)
            view.entrance = 1
        view.page.viewShown()
    }

    // A click that no control takes moves the focus away from the search field. It is no control
    // itself: a screen reader passes it by.
    MouseArea {
        anchors.fill: parent
        Accessible.ignored: true
        onPressed: (mouse) => { focusSink.forceActiveFocus(); mouse.accepted = false }
    }
    Item {
        id: focusSink
        focus: true
    }
    // Searching and the filters take the focus from the search field; a button the keyboard
    // pressed keeps it, so the student goes on from there.
    function releaseSearchField() {
        if (grid.searchFieldFocused)
            focusSink.forceActiveFocus()
    }

    // Title bar.
    Item {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        z: 2

        Item {
            id: startSquare
            anchors.left: parent.left
            width: 56
            height: 56
        }
        SpokenText {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: Ui.t("courses")
            font.family: Ui.fontFamily
            font.pixelSize: 22
            font.bold: true
            color: "#8A000000"
        }
        Rectangle {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
            radius: 8
            color: "transparent"
            clip: true
            Image {
                anchors.fill: parent
                source: "qrc:/assets/images/black_white_logo.png"
                sourceSize.width: 96
                sourceSize.height: 96
                fillMode: Image.PreserveAspectFit
            }
        }
    }

    // The grid's header comes from a file of its own (see CatalogueHeader.qml).
    readonly property Component headerComponent: Qt.createComponent("CatalogueHeader.qml")

    // For the keyboard the tiles come after the filter bar, as they read: the grid's entry (below
    // the filter bar) hands Tab on to the grid's current tile, the arrow keys go from tile to tile
    // (mirrored in Arabic), Tab leaves the grid onwards and Shift+Tab back to the filter button.
    CatalogueGrid {
        id: grid
        objectName: "courseGrid"
        page: view.page
        onReleaseFocus: view.releaseSearchField()
        Accessible.name: Ui.t("courses")
        Accessible.focusable: count > 0
        Keys.onTabPressed: (event) => {
            inTiles = false
            const next = gridEntry.nextItemInFocusChain(true)
            if (next)
                next.forceActiveFocus(Qt.TabFocusReason)
            event.accepted = true
        }
        Keys.onBacktabPressed: (event) => {
            inTiles = false
            filterButton.forceActiveFocus(Qt.BacktabFocusReason)
            event.accepted = true
        }
        // A new list of courses (a chip, a search, the filters) gives the focus to the grid's
        // first tile; while the keyboard is in the header it goes back there.
        // This Qt's qmllint takes Qt.callLater, a method, for a property.
        // qmllint disable type
        onCurrentItemChanged: Qt.callLater(grid.keepHeaderFocus)
        // qmllint enable type
        function keepHeaderFocus() {
            if (!inTiles && headerFocus && currentItem && currentItem.activeFocus)
                headerFocus.forceActiveFocus()
        }
        // The keyboard comes in on a tile the student can see: the current one, or else the first
        // in sight under the filter bar.
        function enter() {
            inTiles = true
            const top = contentY + filterBar.height
            const bottom = contentY + height
            const current = currentItem
            if (current && current.y + current.height / 2 >= top && current.y + current.height / 2 <= bottom)
                return
            let first = -1
            for (let y = top + cellHeight / 4; y < bottom && first < 0; y += cellHeight / 4) {
                for (let x = contentX + cellWidth / 2; x < contentX + width; x += cellWidth) {
                    const index = indexAt(x, y)
                    if (index >= 0 && (first < 0 || index < first))
                        first = index
                }
            }
            if (first >= 0)
                currentIndex = first
        }
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 12
        clip: true
        model: view.page.courses
        cellWidth: Math.floor(width / 4)
        cellHeight: cellWidth
        cacheBuffer: cellHeight
        boundsBehavior: Flickable.DragOverBounds
        reuseItems: true

        // Dragging the grid down past its top reloads the catalogue.
        onDragEnded: {
            if (contentY - originY < -90 && !view.page.refreshing)
                view.page.refresh()
        }

        ScrollBar.vertical: ScrollBar {
            id: scrollBar
            parent: view
            x: view.width - width - 1
            y: grid.y
            height: grid.height
            width: 10
            policy: ScrollBar.AlwaysOn
            interactive: true
            padding: 0
            contentItem: Rectangle {
                implicitWidth: 10
                radius: 5
                color: scrollBar.pressed ? "#757575" : "#9E9E9E"
            }
            background: Rectangle {
                implicitWidth: 10
                radius: 5
                color: "#1F000000"
            }
        }

        header: view.headerComponent

        delegate: CourseListView {
            id: tileDelegate
            width: grid.cellWidth
            height: grid.cellHeight
            wide: view.wide
            entrance: view.tileEntrance(index, grid.count)
            onClicked: {
                Ui.launchHero(courseImage, picture)
                view.page.openCourse(index)
            }
            Component.onCompleted: view.startEntrance()
        }
    }

    // The filter bar: under the chips while they show, then pinned to the top of the grid.
    Rectangle {
        id: filterBar
        z: 1
        anchors.left: parent.left
        anchors.right: grid.right
        height: 52
        y: grid.y + Math.max(0, (grid.headerItem ? grid.headerItem.height - 52 : 0) - (grid.contentY - grid.originY))
        color: Ui.pageBackground

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: "#14000000"
        }
        SpokenText {
            textFormat: Text.PlainText
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: view.page.courseCount + " " + Ui.t("course_found")
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: "#424242"
        }
        Rectangle {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            height: 36
            width: filterRow.implicitWidth + 20
            radius: 4
            color: filterButton.hovered ? "#14FF7000" : "transparent"
            Row {
                id: filterRow
                anchors.centerIn: parent
                spacing: 6
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: Ui.t("filter")
                    font.family: Ui.fontFamily
                    font.pixelSize: 16
                    color: "#424242"
                    Accessible.ignored: true
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\ue164"
                    font.family: Ui.iconFont
                    font.pixelSize: 22
                    color: Ui.primary
                    Accessible.ignored: true
                }
            }
            Pressable {
                id: filterButton
                objectName: "filterButton"
                anchors.fill: parent
                text: Ui.t("filter")
                focusRadius: 4
                onClicked: {
                    view.releaseSearchField()
                    view.page.openFilters()
                }

                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }
    }

    // Where Tab enters the grid (see the grid above); never holds the focus itself.
    Item {
        id: gridEntry
        objectName: "courseGridEntry"
        activeFocusOnTab: grid.count > 0
        onActiveFocusChanged: {
            if (!activeFocus)
                return
            grid.enter()
            // The tile itself: the grid's own focus may still lie in its header.
            if (grid.currentItem)
                grid.currentItem.forceActiveFocus()
        }
    }

    // The refresh indicator.
    Rectangle {
        z: 3
        visible: view.page.refreshing || grid.contentY - grid.originY < -10
        anchors.horizontalCenter: grid.horizontalCenter
        y: grid.y + 12
        width: 40
        height: 40
        radius: 20
        color: "white"
        border.color: "#1F000000"
        BusySpinner {
            anchors.centerIn: parent
            width: 32
            height: 32
            running: view.page.refreshing
            Material.accent: Ui.primary
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: !view.page.refreshing
            text: "\ue5d5"
            font.family: Ui.iconFont
            font.pixelSize: 22
            color: Ui.primary
            rotation: Math.min(360, -(grid.contentY - grid.originY) * 3)
            Accessible.ignored: true
        }
    }
}

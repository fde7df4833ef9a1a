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

    // A click that no control takes moves the focus away from the search field.
    MouseArea {
        anchors.fill: parent
        onPressed: (mouse) => { focusSink.forceActiveFocus(); mouse.accepted = false }
    }
    Item {
        id: focusSink
        focus: true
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
        Text {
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

    CatalogueGrid {
        id: grid
        page: view.page
        onReleaseFocus: focusSink.forceActiveFocus()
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
        Text {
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
            color: filterArea.containsMouse ? "#14FF7000" : "transparent"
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
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\ue164"
                    font.family: Ui.iconFont
                    font.pixelSize: 22
                    color: Ui.primary
                }
            }
            MouseArea {
                id: filterArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    focusSink.forceActiveFocus()
                    view.page.openFilters()
                }
            }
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
        BusyIndicator {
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
        }
    }
}

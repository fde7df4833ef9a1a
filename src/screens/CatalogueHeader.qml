pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Qiro
import Qiro.Core

// The top of the catalogue's grid, which scrolls with it: the search row, the class chips and room
// for the filter bar. The grid makes it from this file and the header reads the page from the grid:
// this Qt makes a view's header in a context of its own, where no component of a file bound to its
// context (as the catalogue's is, for its delegates) may be made.
Column {
    id: header

    // The grid that made this header, and the page it shows.
    readonly property CatalogueGrid grid: GridView.view as CatalogueGrid
    readonly property AllCoursePageState page: grid ? grid.page : null

    width: grid ? grid.width : 0

    // One of the header's controls took the keyboard: the grid remembers it (see CatalogueGrid).
    function keyboardHere(control) {
        if (grid && control.activeFocus) {
            grid.headerFocus = control
            grid.inTiles = false
        }
    }

    // Search row.
    Row {
        width: parent.width
        height: 72
        leftPadding: 16
        rightPadding: 16
        spacing: 12

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 32 - 12 - searchButton.width
            height: 48
            radius: 24
            color: "white"
            border.color: searchField.activeFocus ? Ui.primary : "#E0E0E0"

            TextField {
                id: searchField
                objectName: "searchField"
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                background: null
                placeholderText: Ui.t("course_search")
                font.family: Ui.fontFamily
                font.pixelSize: 18
                verticalAlignment: TextInput.AlignVCenter
                selectByMouse: true
                text: header.page ? header.page.searchText : ""
                onTextEdited: header.page.searchText = text
                onActiveFocusChanged: {
                    if (!header.grid)
                        return
                    header.grid.searchFieldFocused = activeFocus
                    header.keyboardHere(searchField)
                }
                Accessible.name: Ui.t("course_search")

                // The usual editing menu, from the right button or the keyboard's menu key
                // (Shift+F10). Its edits count as typing, so the search text follows them.
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: (eventPoint) => searchMenu.popup(searchField, eventPoint.position.x, eventPoint.position.y)
                }
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Menu
                            || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
                        searchMenu.popup(searchField, searchField.cursorRectangle.x, searchField.height)
                        event.accepted = true
                    }
                }
                Menu {
                    id: searchMenu
                    objectName: "searchFieldMenu"
                    MenuItem {
                        id: copyEntry
                        objectName: "searchFieldCopy"
                        text: Ui.t("course_search_copy")
                        Accessible.name: text
                        Accessible.onPressAction: if (enabled) copyEntry.triggered()
                        enabled: searchField.selectedText !== ""
                        onTriggered: searchField.copy()
                    }
                    MenuItem {
                        id: cutEntry
                        objectName: "searchFieldCut"
                        text: Ui.t("course_search_cut")
                        Accessible.name: text
                        Accessible.onPressAction: if (enabled) cutEntry.triggered()
                        enabled: searchField.selectedText !== ""
                        onTriggered: searchField.cut()
                    }
                    MenuItem {
                        id: pasteEntry
                        objectName: "searchFieldPaste"
                        text: Ui.t("course_search_paste")
                        Accessible.name: text
                        Accessible.onPressAction: if (enabled) pasteEntry.triggered()
                        enabled: searchField.canPaste
                        onTriggered: searchField.paste()
                    }
                    MenuItem {
                        id: selectAllEntry
                        objectName: "searchFieldSelectAll"
                        text: Ui.t("course_search_select_all")
                        Accessible.name: text
                        Accessible.onPressAction: if (enabled) selectAllEntry.triggered()
                        enabled: searchField.text !== ""
                        onTriggered: searchField.selectAll()
                    }
                }
            }
        }
        Rectangle {
            id: searchButton
            anchors.verticalCenter: parent.verticalCenter
            width: 52
            height: 52
            radius: 26
            color: searchArea.pressed ? Qt.darker(Ui.primary, 1.15) : Ui.primary
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: "\ue8b6"
                font.family: Ui.iconFont
                font.pixelSize: 26
                color: "white"
                Accessible.ignored: true
            }
            Pressable {
                id: searchArea
                objectName: "searchButton"
                anchors.fill: parent
                text: Ui.t("course_search_button")
                focusRadius: width / 2
                onActiveFocusChanged: header.keyboardHere(searchArea)
                onClicked: {
                    header.grid.releaseFocus()
                    header.page.search()
                }

                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }
    }

    // Class chips. Tab reaches the row, on the chosen chip; the arrow keys go from chip to chip
    // (mirrored in Arabic) and Enter, Return or Space chooses one.
    ListView {
        id: chips
        objectName: "classChips"
        width: parent.width
        activeFocusOnTab: count > 0
        Accessible.name: Ui.t("select_class")
        onActiveFocusChanged: {
            if (!activeFocus || !header.page)
                return
            header.keyboardHere(chips)
            for (let i = 0; i < count; ++i) {
                if (header.page.classChips[i].identifier === header.page.selectedClass) {
                    currentIndex = i
                    break
                }
            }
        }
        height: Math.max(48, (Window.window ? Window.window.height : 720) * 0.1)
        orientation: ListView.Horizontal
        spacing: 8
        leftMargin: 16
        rightMargin: 16
        clip: true
        model: header.page ? header.page.classChips : []
        boundsBehavior: Flickable.StopAtBounds

        delegate: Pressable {
            id: chip
            required property var modelData
            readonly property bool selected: header.page !== null && modelData.identifier === header.page.selectedClass
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            height: 36
            width: chipRow.implicitWidth + 20
            // The row hands the focus from chip to chip.
            focusPolicy: Qt.NoFocus
            text: chip.modelData.className
            focusRadius: 18
            Accessible.checkable: true
            Accessible.checked: chip.selected
            Accessible.focusable: true
            onClicked: header.page.selectClass(chip.modelData.identifier)

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
            Rectangle {
                anchors.fill: parent
                radius: 18
                color: chip.selected ? "#BDBDBD" : (chip.hovered ? "#E8E8E8" : "#EEEEEE")
            }

            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 8
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    radius: 12
                    color: Ui.primary
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: "E"
                        rotation: 30
                        color: "white"
                        font.family: Ui.fontFamily
                        font.pixelSize: 13
                        font.bold: true
                        Accessible.ignored: true
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.modelData.className
                    font.family: Ui.fontFamily
                    font.pixelSize: 14
                    color: "#212121"
                    Accessible.ignored: true
                }
            }
        }
    }

    // Room for the filter bar, which floats above the grid (below) so that it can stay.
    Item {
        width: parent.width
        height: 52
    }
}

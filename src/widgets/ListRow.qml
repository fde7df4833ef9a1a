import QtQuick
import Qiro

// One row of a list or grid, for the keyboard and for screen readers: a list item named by
// `text` (more in Accessible.description) whose reader press, click, Enter, Return and Space all
// do the same. It takes no Tab stop of its own: its list takes the focus and moves it from row to
// row with the arrow keys, and the ring shows while the keyboard is on it. (Not a button of the
// style: this Qt gives those back their button role whenever a screen reader starts.)
Item {
    id: row

    property string text: ""
    // The corners of the focus ring, to follow the row's own.
    property real focusRadius: 6
    readonly property bool hovered: area.containsMouse
    readonly property bool pressed: area.pressed
    signal clicked()

    Accessible.role: Accessible.ListItem
    Accessible.name: row.text
    Accessible.focusable: true
    Accessible.onPressAction: if (enabled) row.clicked()
    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()
    Keys.onSpacePressed: row.clicked()

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.clicked()
    }
    FocusRing {
        target: row
        shown: row.activeFocus && KeyboardFocus.active
        radius: row.focusRadius
    }
}

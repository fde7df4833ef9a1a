import QtQuick
import QtQuick.Window
import QtQuick.Templates as T
import Qiro

// A scrolling page for a student without a mouse. Whatever Tab or Shift+Tab brings the keyboard
// to inside `flickable` is scrolled into sight. With `stop` set, the page is itself a place Tab
// reaches: there the arrow keys, Page Up, Page Down, Home and End scroll it, and a ring shows
// around it once the keyboard is used (not for the focus the page is given when it opens).
// Place it beside the flickable, under the same parent.
Item {
    id: keys

    required property Flickable flickable
    // Whether the page is a stop of its own for Tab and takes the scrolling keys.
    property bool stop: false
    // Room kept between a revealed item and the page's edges.
    property real margin: 16
    // What a screen reader calls the page when Tab stops on it.
    property string name: ""
    // The focus was given when the page opened and no key was pressed since.
    property bool untouched: true

    // Above the page, for its ring; it takes no clicks.
    z: 1
    x: flickable.x
    y: flickable.y
    width: flickable.width
    height: flickable.height
    activeFocusOnTab: stop
    Accessible.role: Accessible.Pane
    Accessible.name: keys.name
    Accessible.ignored: !stop

    onActiveFocusChanged: if (!activeFocus) untouched = false

    function scrollBy(dy) {
        const bottom = Math.max(0, flickable.contentHeight - flickable.height)
        flickable.contentY = Math.max(0, Math.min(bottom, flickable.contentY + dy))
    }

    Keys.onPressed: (event) => {
        keys.untouched = false
        const page = Math.max(40, flickable.height - 40)
        switch (event.key) {
        case Qt.Key_Down: keys.scrollBy(40); break
        case Qt.Key_Up: keys.scrollBy(-40); break
        case Qt.Key_PageDown: keys.scrollBy(page); break
        case Qt.Key_PageUp: keys.scrollBy(-page); break
        case Qt.Key_Home: flickable.contentY = 0; break
        case Qt.Key_End: keys.scrollBy(flickable.contentHeight); break
        default: return
        }
        event.accepted = true
    }

    // Only what the keyboard brought: a click already shows what it reached.
    function broughtByKeyboard(item) {
        const control = item as T.Control
        const field = item as T.TextField
        const reason = control ? control.focusReason : field ? field.focusReason : Qt.OtherFocusReason
        return reason === Qt.TabFocusReason || reason === Qt.BacktabFocusReason
    }

    function reveal(item) {
        if (!item || !broughtByKeyboard(item))
            return
        let up = item.parent
        while (up && up !== flickable.contentItem)
            up = up.parent
        if (!up)
            return
        const r = item.mapToItem(flickable.contentItem, 0, 0, item.width, item.height)
        const bottom = Math.max(0, flickable.contentHeight - flickable.height)
        if (r.y - margin < flickable.contentY)
            flickable.contentY = Math.max(0, r.y - margin)
        else if (r.y + r.height + margin > flickable.contentY + flickable.height)
            flickable.contentY = Math.min(bottom, r.y + r.height + margin - flickable.height)
    }

    Connections {
        target: keys.Window.window
        function onActiveFocusItemChanged() { keys.reveal(keys.Window.activeFocusItem) }
    }

    FocusRing {
        target: keys
        shown: keys.activeFocus && !keys.untouched
        radius: 8
        anchors.margins: 3
    }
}

import QtQuick
import QtQuick.Templates as T
import Qiro

// Anything of our own look that one presses: a card, a row, an icon. A screen reader finds it as
// a button named by `text` (an icon-only one still names what it does), and its press, Enter,
// Return and Space all do what a click does. Children draw it; a FocusRing shows the keyboard.
T.AbstractButton {
    id: control

    // The corners of the focus ring, to follow the item's own.
    property real focusRadius: 6

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    padding: 0
    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight)

    Accessible.role: Accessible.Button
    Accessible.name: text
    // A screen reader still reaches items under a dialog (this Qt reports no disabled state for
    // an item whose screen is disabled): its press does nothing there, as a click does.
    Accessible.onPressAction: if (enabled) control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    FocusRing {
        target: control
        shown: control.visualFocus
        radius: control.focusRadius
    }
}

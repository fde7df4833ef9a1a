import QtQuick
import QtQuick.Controls
import Qiro

// The style's button, made whole for the keyboard and for screen readers: this Qt announces a
// press action on its buttons that does nothing, so the press is handled here, as are Enter and
// Return, and the keyboard's focus shows in the theme's colours.
Button {
    id: control

    Accessible.onPressAction: if (enabled) control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    FocusRing {
        target: control
        shown: control.visualFocus
        radius: 4
    }
}

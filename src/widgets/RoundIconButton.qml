import QtQuick
import QtQuick.Controls
import Qiro

// A round button that shows one icon glyph, flat unless told otherwise. Its `text` is what it
// does, for screen readers (it is not drawn); Space, Enter and Return press it, and a ring shows
// while the keyboard is on it.
RoundButton {
    id: control

    // A Material Icons glyph.
    property string glyph: ""
    property color glyphColor: "#424242"
    property int glyphSize: 24

    flat: true
    Accessible.name: text
    Accessible.onPressAction: if (enabled) control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Text {
        textFormat: Text.PlainText
        text: control.glyph
        font.family: Ui.iconFont
        font.pixelSize: control.glyphSize
        color: control.glyphColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }

    FocusRing {
        target: control
        shown: control.visualFocus
        radius: control.width / 2
    }
}

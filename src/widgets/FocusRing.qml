import QtQuick
import Qiro

// Where the keyboard is: a ring in the theme's colours around the item that has the keyboard
// focus, dark outside and white inside, so that it shows on the orange buttons and on white
// pages alike. Put one inside any item the keyboard can reach.
Item {
    id: ring

    // The item whose focus is shown; its parent unless set.
    property Item target: parent
    // Whether to show it: whenever the target holds the active focus, unless told otherwise
    // (controls bind their visualFocus, which is true only when the keyboard brought the focus).
    property bool shown: target !== null && target.activeFocus
    property real radius: 6

    anchors.fill: target === parent ? parent : undefined
    anchors.margins: -3
    visible: shown
    z: 1000

    Rectangle {
        anchors.fill: parent
        radius: ring.radius + 3
        color: "transparent"
        border.width: 3
        border.color: Ui.darkGreyBlue
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 3
        radius: ring.radius
        color: "transparent"
        border.width: 1
        border.color: "white"
    }
}

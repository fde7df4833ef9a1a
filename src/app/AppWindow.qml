pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Qiro
import Qiro.Core

// The one window: draws the navigator's stack. Pages fill it; dialogs and sheets sit over a
// scrim; a transient message bar floats at the bottom.
ApplicationWindow {
    id: window

    title: "Qiro"
    color: Ui.background
    font.family: Ui.fontFamily

    Material.theme: Material.Light
    Material.primary: Ui.primary
    Material.accent: Ui.accent

    LayoutMirroring.enabled: Ui.rightToLeft
    LayoutMirroring.childrenInherit: true

    Shortcut {
        // This Qt's qmllint does not find StandardKey, the key sequences of Qt Gui.
        // qmllint disable unqualified
        sequences: [StandardKey.Back, "Esc"]
        // qmllint enable unqualified
        context: Qt.WindowShortcut
        onActivated: App.navigator.back()
    }

    Repeater {
        model: App.navigator

        delegate: RouteHost {
            width: window.contentItem.width
            height: window.contentItem.height
        }
    }

    HeroFlight {
        anchors.fill: parent
        z: 99999
    }

    // The mouse's back button acts like the back key wherever it is pressed.
    MouseArea {
        anchors.fill: parent
        z: 100000
        acceptedButtons: Qt.BackButton
        onClicked: App.navigator.back()
    }

    MessageBar {
        id: messageBar
        z: 100001
    }

    Connections {
        target: App.navigator
        function onMessageRequested(text) {
            messageBar.show(text)
        }
    }
}

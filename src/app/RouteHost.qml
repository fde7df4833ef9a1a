import QtQuick
import Qiro.Core

// One route of the stack: its view, and for modal routes the scrim around it.
Item {
    id: host

    // The roles of the navigator's rows.
    required property int index
    required property ScreenState screen
    required property url viewUrl
    required property int kind
    required property bool covered
    required property bool isTop

    readonly property bool isPage: kind === RouteKind.Page || kind === RouteKind.FullScreenDialog
    readonly property bool isSheet: kind === RouteKind.BottomSheet

    z: index
    visible: !covered
    enabled: isTop

    Rectangle {
        id: scrim
        anchors.fill: parent
        visible: !host.isPage
        color: "#000000"
        opacity: 0.5

        // Escape does for the keyboard and for screen readers what a click here does.
        MouseArea {
            anchors.fill: parent
            Accessible.ignored: true
            onClicked: App.navigator.scrimClicked(host.screen)
        }
    }

    Loader {
        id: loader
        focus: host.isTop
        anchors.fill: host.isPage ? parent : undefined
        anchors.centerIn: !host.isPage && !host.isSheet ? parent : undefined
        anchors.left: host.isSheet ? parent.left : undefined
        anchors.right: host.isSheet ? parent.right : undefined
        anchors.bottom: host.isSheet ? parent.bottom : undefined
        asynchronous: false

        Component.onCompleted: setSource(host.viewUrl, { "screen": host.screen })
    }

    // Modal routes come in softly; pages appear at once (the previous one is hidden).
    Component.onCompleted: if (!isPage) fadeIn.start()
    NumberAnimation on opacity {
        id: fadeIn
        running: false
        from: 0
        to: 1
        duration: 150
    }
}

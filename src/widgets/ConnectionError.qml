pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Qiro

// What a list screen shows in place of its list when loading failed. A one-item list, so the
// screen can wrap it in pull to refresh.
ListView {
    id: view

    property string firstMessage: ""
    property string secondMessage: ""

    // The texts as they were when the view was first shown; later changes are not taken.
    readonly property string shownFirst: frozen.first
    readonly property string shownSecond: frozen.second
    QtObject {
        id: frozen
        property string first
        property string second
    }
    Component.onCompleted: {
        frozen.first = firstMessage
        frozen.second = secondMessage
    }

    boundsBehavior: Flickable.DragOverBounds
    model: 1
    // A screen reader reads the failure out as it shows.
    onVisibleChanged: if (visible && itemAtIndex(0)) ScreenReader.announce(itemAtIndex(0))
    delegate: Column {
        id: alert
        width: view.width
        topPadding: 30
        spacing: 0
        // Heard at once as what went wrong (when there is something to say); the two texts stay
        // readable one by one.
        readonly property string message: view.shownFirst !== "" && view.shownSecond !== ""
                                          ? view.shownFirst + " " + view.shownSecond
                                          : view.shownFirst + view.shownSecond
        Accessible.role: Accessible.AlertMessage
        Accessible.name: message
        Accessible.ignored: message === ""
        Component.onCompleted: if (view.visible && message !== "") ScreenReader.announce(alert)

        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\ue000"
            font.family: Ui.iconFont
            font.pixelSize: 40
            color: Ui.error
            Accessible.ignored: true
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width - 48
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: view.shownFirst
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: "#424242"
        }
        Item {
            width: 1
            height: 30
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\uf0ab"
            font.family: Ui.awesomeFont
            font.pixelSize: 40
            color: Ui.grey
            Accessible.ignored: true
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width - 48
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: view.shownSecond
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: "#424242"
        }
    }
}

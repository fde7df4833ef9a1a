import QtQuick
import Qiro
import Qiro.Core

Rectangle {
    id: view

    required property SplashState screen

    color: Ui.background
    // Nothing to press: the page itself holds the keyboard until the next screen comes.
    focus: true

    Image {
        anchors.centerIn: parent
        width: Math.min(parent.width * 0.5, 320)
        height: width
        source: "image://builtin/logo.png"
        sourceSize.width: 640
        fillMode: Image.PreserveAspectFit
        smooth: true
    }

    // Decided once the first frame has been laid out.
    // This Qt's qmllint takes Qt.callLater, a method, for a property.
    // qmllint disable type
    Component.onCompleted: Qt.callLater(() => view.screen.firstFrameShown())
    // qmllint enable type
}

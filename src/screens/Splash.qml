import QtQuick
import Qiro

Rectangle {
    id: view

    required property QtObject screen

    color: Ui.background

    Image {
        anchors.centerIn: parent
        width: Math.min(parent.width * 0.5, 320)
        height: width
        source: "qrc:/assets/images/logo.png"
        sourceSize.width: 640
        fillMode: Image.PreserveAspectFit
        smooth: true
    }

    // Decided once the first frame has been laid out.
    Component.onCompleted: Qt.callLater(() => view.screen.firstFrameShown())
}

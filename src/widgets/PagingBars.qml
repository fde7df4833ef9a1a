import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qiro

// The two bars under a paged list: a spinner while a further page loads, and an error bar
// whose "try_again" asks for the same page again.
Column {
    id: bars

    property bool spinnerShown: false
    property bool errorShown: false
    signal tryAgain()

    Rectangle {
        width: bars.width
        height: 40
        visible: bars.errorShown
        color: Ui.lightGrey
        // A screen reader tells the student at once that the next page did not come.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: Ui.t("connection_error_msg1")
        onVisibleChanged: if (visible) ScreenReader.announce(this)

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: Ui.t("connection_error_msg1")
                font.family: Ui.fontFamily
                font.pixelSize: 14
                color: "#424242"
            }
            ActionButton {
                objectName: "pageTryAgain"
                flat: true
                text: Ui.t("try_again")
                font.family: Ui.fontFamily
                Material.foreground: Ui.primary
                Accessible.name: text
                onClicked: bars.tryAgain()
            }
        }
    }
    Rectangle {
        width: bars.width
        height: 40
        visible: bars.spinnerShown
        color: Ui.lightGrey
        BusySpinner {
            anchors.centerIn: parent
            width: 32
            height: 32
            running: parent.visible
            Material.accent: Ui.primary
        }
    }
}

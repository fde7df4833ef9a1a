import QtQuick
import QtQuick.Controls
import Qiro
import Qiro.Core

// "Searching…" with a spinning circle; no buttons.
Rectangle {
    id: view

    required property SearchingDialogState screen

    width: row.implicitWidth + 48
    height: 50 + 32
    radius: 8
    color: "white"

    // No buttons: the dialog itself holds the focus, and Escape closes it.
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: Ui.t("searching")

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 20

        Item {
            width: 50
            height: 50
            Accessible.role: Accessible.ProgressBar
            Accessible.name: Ui.t("progress_dialog_working")
            // One turn every 1200 ms.
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: 4
                border.color: Ui.lightGrey
            }
            Item {
                anchors.fill: parent
                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 1200
                    loops: Animation.Infinite
                    running: view.visible
                }
                Rectangle {
                    width: 12
                    height: 12
                    radius: 6
                    color: Ui.primary
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: -4 + 4
                }
                Rectangle {
                    width: 8
                    height: 8
                    radius: 4
                    opacity: 0.6
                    color: Ui.primary
                    x: parent.width - width - 4
                    y: 10
                }
            }
        }
        SpokenText {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: Ui.t("searching")
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: "#424242"
        }
    }
}

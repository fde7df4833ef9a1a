import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import Qiro
import Qiro.Core

// The download's progress, then "install_update"; a download that failed says so and offers
// to try again or to leave.
Rectangle {
    id: view

    required property UpdateDownloadViewState screen
    readonly property InstallerDownload download: screen.download
    readonly property bool failed: view.download !== null && view.download.failed
    // The file is complete, but the installer check refused it: it says why.
    readonly property bool refused: view.download !== null && view.download.unverified

    width: Math.max(300, (Window.window ? Window.window.width : 800) * 0.5)
    height: 250
    radius: 8
    color: "white"

    readonly property string progressText: Ui.t("downloading") + " " + (view.download ? view.download.progressText : "0") + "%"

    // Heard as a dialog that says how far the download has come, or how it ended; the focus moves
    // to the button that each ending offers.
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: !view.download || view.download.downloading ? view.progressText
                     : view.failed ? Ui.t("download_failed_msg")
                     : view.refused ? view.download.refusalText : Ui.t("download_complete_msg")

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 16
        visible: view.download && view.download.downloading

        ProgressRing {
            Layout.alignment: Qt.AlignHCenter
            value: view.download ? view.download.progressFraction : 0
            Accessible.name: view.progressText
        }
        SpokenText {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: view.progressText
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: "black"
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 16
        visible: view.download && !view.download.downloading && !view.failed

        Text {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            // "system_update", or "warning" for a refused file.
            text: view.refused ? "\ue002" : "\ue62a"
            font.family: Ui.iconFont
            font.pixelSize: 40
            color: view.refused ? Ui.error : Ui.deepOrangeAccent
            Accessible.ignored: true
        }
        SpokenText {
            objectName: "downloadOutcome"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: view.refused ? view.download.refusalText : Ui.t("download_complete_msg")
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: "black"
        }
        Rectangle {
            objectName: "installButton"
            Layout.alignment: Qt.AlignHCenter
            // A refused file is not offered again, unless its check could not be finished.
            visible: !view.refused || view.download.checkAgainOffered
            Layout.minimumWidth: 88
            Layout.preferredWidth: Math.max(88, installLabel.implicitWidth + 32)
            Layout.preferredHeight: 36
            radius: 4
            color: installPress.pressed ? Qt.darker(Ui.deepOrangeAccent, 1.1) : Ui.deepOrangeAccent

            Text {
                id: installLabel
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: view.refused ? Ui.t("try_again") : Ui.t("install_update")
                color: "white"
                font.family: Ui.fontFamily
                font.pixelSize: 16
                Accessible.ignored: true
            }
            Pressable {
                id: installPress
                anchors.fill: parent
                text: installLabel.text
                focusRadius: 4
                focus: view.download !== null && !view.download.downloading && !view.failed
                onClicked: view.download.openInstaller()

                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }
    }

    ColumnLayout {
        objectName: "downloadFailed"
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 16
        visible: view.failed

        Text {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: "\ue000"
            font.family: Ui.iconFont
            font.pixelSize: 40
            color: Ui.error
            Accessible.ignored: true
        }
        SpokenText {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Ui.t("download_failed_msg")
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: "black"
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16

            Rectangle {
                objectName: "downloadRetry"
                width: Math.max(88, retryLabel.implicitWidth + 32)
                height: 36
                radius: 4
                color: retryPress.pressed ? Qt.darker(Ui.deepOrangeAccent, 1.1) : Ui.deepOrangeAccent

                Text {
                    id: retryLabel
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: Ui.t("try_again")
                    color: "white"
                    font.family: Ui.fontFamily
                    font.pixelSize: 16
                    Accessible.ignored: true
                }
                Pressable {
                    id: retryPress
                    anchors.fill: parent
                    text: retryLabel.text
                    focusRadius: 4
                    focus: view.failed
                    onClicked: view.download.retry()

                    HoverHandler {
                        cursorShape: Qt.PointingHandCursor
                    }
                }
            }
            Rectangle {
                objectName: "downloadClose"
                width: Math.max(88, closeLabel.implicitWidth + 32)
                height: 36
                radius: 4
                color: closePress.pressed ? "#14000000" : "white"
                border.width: 1
                border.color: Ui.grey

                Text {
                    id: closeLabel
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: Ui.t("download_close")
                    color: "#424242"
                    font.family: Ui.fontFamily
                    font.pixelSize: 16
                    Accessible.ignored: true
                }
                Pressable {
                    id: closePress
                    anchors.fill: parent
                    text: closeLabel.text
                    focusRadius: 4
                    onClicked: view.screen.closeUpdate()

                    HoverHandler {
                        cursorShape: Qt.PointingHandCursor
                    }
                }
            }
        }
    }
}

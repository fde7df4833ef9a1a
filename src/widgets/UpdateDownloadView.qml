import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import Qiro
import Qiro.Core

// The download's progress, then "install_update".
Rectangle {
    id: view

    required property UpdateDownloadViewState screen
    readonly property InstallerDownload download: screen.download

    width: Math.max(300, (Window.window ? Window.window.width : 800) * 0.5)
    height: 250
    radius: 8
    color: "white"

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 16
        visible: view.download && view.download.downloading

        ProgressRing {
            Layout.alignment: Qt.AlignHCenter
            value: view.download ? view.download.progressFraction : 0
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: Ui.t("downloading") + " " + (view.download ? view.download.progressText : "0") + "%"
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: "black"
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 16
        visible: view.download && !view.download.downloading

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "\ue62a"
            font.family: Ui.iconFont
            font.pixelSize: 40
            color: Ui.deepOrangeAccent
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: view.download && view.download.unverified ? Ui.t("update_not_verified")
                                                             : Ui.t("download_complete_msg")
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: "black"
        }
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            visible: !(view.download && view.download.unverified)
            Layout.minimumWidth: 88
            Layout.preferredWidth: Math.max(88, installLabel.implicitWidth + 32)
            Layout.preferredHeight: 36
            radius: 4
            color: installArea.pressed ? Qt.darker(Ui.deepOrangeAccent, 1.1) : Ui.deepOrangeAccent

            Text {
                id: installLabel
                anchors.centerIn: parent
                text: Ui.t("install_update")
                color: "white"
                font.family: Ui.fontFamily
                font.pixelSize: 16
            }
            MouseArea {
                id: installArea
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: view.download.openInstaller()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Qiro
import Qiro.Core

Rectangle {
    id: view

    required property LoadingScreenState screen

    color: Ui.background
    // The page holds the keyboard while it loads; the retry button once the failure shows.
    focus: true

    // Testing or loading: the logo above the spinner.
    ColumnLayout {
        anchors.fill: parent
        visible: !view.screen.failureShown
        spacing: 0

        Item { Layout.fillHeight: true }
        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredHeight: Math.min(view.height * 0.8, 360)
            Layout.preferredWidth: Math.min(view.width * 0.8, 360)
            source: "qrc:/assets/images/logo.png"
            sourceSize.width: 720
            fillMode: Image.PreserveAspectFit
        }
        Item { Layout.fillHeight: true }
        ChasingDots {
            Layout.alignment: Qt.AlignHCenter
            running: parent.visible
        }
        Item { Layout.fillHeight: true }
    }

    // The last test failed, or the loading run stopped: the message and the retry button.
    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: view.screen.failureShown
        spacing: 16
        // A screen reader reads the failure out as it shows.
        onVisibleChanged: if (visible) ScreenReader.announce(failureMessage)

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
            id: failureMessage
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Accessible.role: Accessible.AlertMessage
            text: Ui.t("connection_error_msg1")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: "#424242"
        }
        Rectangle {
            id: retryButton
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.minimumWidth: 60
            Layout.preferredWidth: Math.max(60, retryLabel.implicitWidth + 48)
            Layout.preferredHeight: 48
            radius: 4
            color: retryArea.pressed ? Qt.darker(Ui.lightGreen, 1.1) : Ui.lightGreen

            Text {
                id: retryLabel
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: view.screen.retryState === RetryState.Idle
                text: Ui.t("try_again")
                color: "white"
                font.family: Ui.fontFamily
                font.pixelSize: 16
                Accessible.ignored: true
            }
            BusySpinner {
                anchors.centerIn: parent
                visible: view.screen.retryState === RetryState.Busy
                running: visible
                width: 32
                height: 32
                Material.accent: "white"
            }
            Pressable {
                id: retryArea
                anchors.fill: parent
                text: Ui.t("try_again")
                focusRadius: 4
                focus: view.screen.failureShown
                onClicked: view.screen.retry()

                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }
        // Kept lessons and worksheets need no connection.
        ActionButton {
            objectName: "downloadsButton"
            Layout.alignment: Qt.AlignHCenter
            visible: view.screen.downloadsOffered
            flat: true
            text: Ui.t("loading_open_downloads")
            Accessible.name: text
            font.family: Ui.fontFamily
            Material.foreground: Ui.primary
            onClicked: view.screen.openDownloads()
        }
    }
}

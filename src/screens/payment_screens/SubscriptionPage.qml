pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import Qiro
import Qiro.Core

// How to subscribe to the course: the methods that suit the student, or the running subscription.
Item {
    id: view

    required property SubscriptionPageState screen
    readonly property real windowWidth: Window.window ? Window.window.width : 1000
    readonly property real windowHeight: Window.window ? Window.window.height : 700

    width: Math.max(380, windowWidth * 0.4)
    height: windowHeight * 0.8

    // White with rounded top corners: the lower corners are squared off by a plain strip.
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: "white"
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 16
        color: "white"
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: view.screen.body === SubscriptionPageState.Waiting
        running: visible
        Accessible.name: Ui.t("progress_dialog_working")
    }

    // A failed user request, or a signed-in student without a phone number.
    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 48
        visible: view.screen.body === SubscriptionPageState.Failed
                 || view.screen.body === SubscriptionPageState.PhoneNeeded
        spacing: 12
        Text {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: "\ue000"
            font.family: Ui.iconFont
            font.pixelSize: 40
            color: Ui.error
            Accessible.ignored: true
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: Ui.t(view.screen.body === SubscriptionPageState.PhoneNeeded ? "subscription_phone_needed"
                                                                                : "connection_error_msg1")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: "#212121"
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10
        visible: view.screen.body === SubscriptionPageState.Methods
                 || view.screen.body === SubscriptionPageState.AlreadySubscribed

        RowLayout {
            Layout.fillWidth: true
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: view.screen.titled ? Ui.t("subscription_methods") : ""
                horizontalAlignment: Text.AlignLeft
                font.family: Ui.fontFamily
                font.pixelSize: 20
                color: "#212121"
            }
        }

        ListView {
            id: methods
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: view.screen.body === SubscriptionPageState.Methods
            clip: true
            spacing: 10
            model: view.screen.entries
            delegate: ItemDelegate {
                id: row
                required property var modelData
                required property int index
                readonly property string title: modelData.literalTitle !== "" ? modelData.literalTitle
                                                                              : Ui.t(modelData.titleKey)
                readonly property string subtitle: Ui.t(modelData.subtitleKey)
                    + (modelData.days !== undefined ? " " + modelData.days + " " + Ui.t("day") : "")
                width: methods.width
                height: 74
                Accessible.role: Accessible.Button
                Accessible.name: title + ". " + subtitle
                Accessible.onPressAction: view.screen.choose(row.index)
                onClicked: view.screen.choose(row.index)
                contentItem: RowLayout {
                    spacing: 14
                    Image {
                        Layout.preferredWidth: 50
                        Layout.preferredHeight: 50
                        source: row.modelData.logo
                        sourceSize.width: 100
                        sourceSize.height: 100
                        fillMode: Image.PreserveAspectFit
                        Accessible.ignored: true
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: row.title
                            horizontalAlignment: Text.AlignLeft
                            elide: Text.ElideRight
                            font.family: Ui.fontFamily
                            font.pixelSize: 17
                            font.bold: true
                            color: "#212121"
                        }
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: row.subtitle
                            horizontalAlignment: Text.AlignLeft
                            wrapMode: Text.Wrap
                            font.family: Ui.fontFamily
                            font.pixelSize: 14
                            color: "#616161"
                        }
                    }
                }
                background: Rectangle {
                    color: row.down ? "#F5F5F5" : "white"
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 1
                        color: "#E0E0E0"
                    }
                }
            }
        }

        // A subscription runs already.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: view.screen.body === SubscriptionPageState.AlreadySubscribed
            spacing: 8
            Item { Layout.fillHeight: true }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: Ui.t("you_are_already_subscribe")
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                font.family: Ui.fontFamily
                font.pixelSize: 20
                color: "#2E7D32"
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: Ui.t("you_are_already_subscribe_using") + " " + Ui.t(view.screen.enrolmentType)
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                font.family: Ui.fontFamily
                font.pixelSize: 18
                color: "black"
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: Ui.t("you_are_already_subscribe_time_end")
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                font.family: Ui.fontFamily
                font.pixelSize: 18
                color: "black"
            }
            Text {
                Layout.fillWidth: true
                text: view.screen.enrolEndDate
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font.family: Ui.fontFamily
                font.pixelSize: 18
                color: "#D32F2F"
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: Ui.t("you_are_already_subscribe_time_end_enough_balance")
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                font.family: Ui.fontFamily
                font.pixelSize: 16
                color: "#FF5722"
            }
            Item { Layout.fillHeight: true }
        }
    }

    // The close icon, at the header's end, whatever the body shows.
    ToolButton {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12
        text: "\ue5cd"
        font.family: Ui.iconFont
        font.pixelSize: 24
        Accessible.name: Ui.t("progress_dialog_close")
        Accessible.onPressAction: view.screen.closePanel()
        onClicked: view.screen.closePanel()
    }
}

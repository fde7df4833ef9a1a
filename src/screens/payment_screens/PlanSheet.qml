pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import Qiro
import Qiro.Core

// One channel's plans, rising from the bottom edge: a plan's length, the channel's line and its
// price. A click opens the channel's payment screen.
Item {
    id: view

    required property PlanSheetState screen
    readonly property real windowWidth: Window.window ? Window.window.width : 1000
    // Wide windows keep the sheet in the middle; narrow ones give it all the room they have.
    readonly property real sideMargin: Math.max(0, Math.min(200, (windowWidth - 520) / 2))
    readonly property real panelWidth: view.screen.maximumWidth > 0
                                       ? Math.min(view.screen.maximumWidth, windowWidth - 2 * sideMargin)
                                       : windowWidth - 2 * sideMargin

    height: 400

    Rectangle {
        id: panel
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: view.panelWidth
        radius: 20
        color: "white"

        // Squares off the lower corners.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 20
            color: "white"
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.topMargin: 12
            anchors.leftMargin: 20
            anchors.rightMargin: 12
            spacing: 4

            RowLayout {
                Layout.fillWidth: true
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: Ui.t(view.screen.titleKey)
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    font.family: Ui.fontFamily
                    font.pixelSize: 20
                    color: "#212121"
                }
                ToolButton {
                    text: "\ue5cd"
                    font.family: Ui.iconFont
                    font.pixelSize: 24
                    Accessible.name: Ui.t("progress_dialog_close")
                    Accessible.onPressAction: view.screen.closeSheet()
                    onClicked: view.screen.closeSheet()
                }
            }

            ListView {
                id: plans
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: view.screen.plans
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    required property int index
                    readonly property string length: row.modelData.days + " " + Ui.t(view.screen.dayWordKey)
                    readonly property string price: row.modelData.cost + " " + Ui.t(view.screen.currencyWordKey)
                    width: plans.width - 8
                    height: 72
                    Accessible.role: Accessible.Button
                    Accessible.name: length + ", " + price + ". " + Ui.t(view.screen.messageKey)
                    Accessible.onPressAction: row.choose()
                    onClicked: row.choose()

                    function choose() {
                        // A text field of the screens beneath must not keep the keyboard.
                        view.forceActiveFocus()
                        view.screen.choose(row.index)
                    }

                    contentItem: RowLayout {
                        spacing: 14
                        Image {
                            Layout.preferredWidth: 50
                            Layout.preferredHeight: 50
                            source: view.screen.logo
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
                                text: row.length
                                horizontalAlignment: Text.AlignLeft
                                font.family: Ui.fontFamily
                                font.pixelSize: 17
                                font.bold: true
                                color: "#212121"
                            }
                            Text {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: Ui.t(view.screen.messageKey)
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideRight
                                font.family: Ui.fontFamily
                                font.pixelSize: 14
                                color: "#616161"
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: row.price
                            font.family: Ui.fontFamily
                            font.pixelSize: 17
                            font.bold: true
                            color: Ui.primary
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
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qiro

// The page of an operator's payment: a card in the middle of the window with the channel's
// header, the plan in one line, what the student agrees to, then the channel's own controls
// (the children given to it) and its logo.
Rectangle {
    id: page

    property string header: ""
    property string planLength: ""
    property string planPrice: ""
    property string notice: ""
    property url logo
    default property alias controls: controlColumn.data

    signal closeClicked()

    color: Ui.background

    Item {
        id: card
        anchors.centerIn: parent
        width: Math.max(Math.min(420, page.width - 32), page.width * 0.5)
        height: page.height * 0.9

        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: -2
            radius: 18
            color: "#14000000"
        }
        Rectangle {
            anchors.fill: parent
            radius: 18
            color: "white"
        }

        RowLayout {
            id: headerRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 20
            anchors.rightMargin: 10
            height: 60
            Text {
                Accessible.name: text
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: page.header
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                font.family: Ui.fontFamily
                font.pixelSize: 20
                color: "#212121"
            }
            ToolButton {
                id: closeButton
                objectName: "paymentCardClose"
                text: "\ue5cd"
                font.family: Ui.iconFont
                font.pixelSize: 26
                Accessible.name: Ui.t("progress_dialog_close")
                Accessible.onPressAction: if (enabled) page.closeClicked()
                Keys.onReturnPressed: page.closeClicked()
                Keys.onEnterPressed: page.closeClicked()
                onClicked: page.closeClicked()
                FocusRing {
                    target: closeButton
                    shown: closeButton.visualFocus
                    radius: width / 2
                }
            }
        }

        Flickable {
            id: body
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: headerRow.bottom
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            clip: true
            contentHeight: column.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                x: 24
                y: 8
                width: body.width - 48
                spacing: 18

                // The plan: its length | its price.
                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        Accessible.name: text
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: page.planLength
                        horizontalAlignment: Text.AlignHCenter
                        font.family: Ui.fontFamily
                        font.pixelSize: 18
                        font.bold: true
                        color: "#212121"
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: "|"
                        font.pixelSize: 18
                        color: Ui.primary
                        Accessible.ignored: true
                    }
                    Text {
                        Accessible.name: text
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: page.planPrice
                        horizontalAlignment: Text.AlignHCenter
                        font.family: Ui.fontFamily
                        font.pixelSize: 18
                        font.bold: true
                        color: "#212121"
                    }
                }

                Text {
                    Accessible.name: text
                    objectName: "termsNotice"
                    Layout.fillWidth: true
                    text: page.notice
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.family: Ui.fontFamily
                    font.pixelSize: 15
                    color: Ui.error
                }

                ColumnLayout {
                    id: controlColumn
                    Layout.fillWidth: true
                    spacing: 14
                }

                Image {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 80
                    Layout.preferredHeight: 80
                    source: page.logo
                    sourceSize.width: 160
                    sourceSize.height: 160
                    fillMode: Image.PreserveAspectFit
                    Accessible.ignored: true
                }
            }
        }
        // Tab into the part of the card scrolled away brings it into sight.
        ScrollKeys {
            flickable: body
        }
    }
}

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qiro
import Qiro.Core

// Who subscribes to what, for how long and at what cost, and the button that pays from the
// mBok wallet.
Rectangle {
    id: view

    required property MbokPaymentPageState screen

    color: Ui.background

    // A summary row's value as shown, or the placeholder for one the record lacks.
    function valueText(row) {
        if (row.value === "")
            return Ui.t("mbok_make_account_email_not_assign")
        return row.unitKey !== "" ? row.value + " " + Ui.t(row.unitKey) : row.value
    }

    RowLayout {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 20
        anchors.rightMargin: 12
        height: 64
        Text {
            Accessible.name: text
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: Ui.t("mbok_header")
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            font.family: Ui.fontFamily
            font.pixelSize: 20
            color: "#212121"
        }
        ToolButton {
            id: closeButton
            text: "\ue5cd"
            font.family: Ui.iconFont
            font.pixelSize: 26
            Accessible.name: Ui.t("progress_dialog_close")
            Accessible.onPressAction: if (enabled) view.screen.closePage()
            Keys.onReturnPressed: view.screen.closePage()
            Keys.onEnterPressed: view.screen.closePage()
            onClicked: view.screen.closePage()
            FocusRing {
                target: closeButton
                shown: closeButton.visualFocus
                radius: width / 2
            }
        }
    }
    Rectangle {
        id: divider
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        height: 1
        color: "#E0E0E0"
    }

    // The student's record could not be loaded: nothing can be paid.
    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 48
        visible: view.screen.status === LoadStatus.Failed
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
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            text: Ui.t("connection_error_msg1")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: "#212121"
        }
    }

    Flickable {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        visible: view.screen.status !== LoadStatus.Failed
        clip: true
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 24
            y: 24
            width: body.width - 48
            spacing: 20

            Text {
                Accessible.name: text
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: Ui.t("mbok_title")
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.family: Ui.fontFamily
                font.pixelSize: 20
                color: Ui.primary
            }

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 500

                Rectangle {
                    anchors.fill: parent
                    anchors.topMargin: 3
                    anchors.bottomMargin: -3
                    radius: 16
                    color: "#1F000000"
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 16
                    color: "white"

                    // The style's indicator tells a screen reader only that something is busy:
                    // the item around it says what.
                    Item {
                        anchors.centerIn: parent
                        width: waiting.implicitWidth
                        height: waiting.implicitHeight
                        visible: view.screen.status === LoadStatus.Waiting
                        Accessible.role: Accessible.ProgressBar
                        Accessible.name: Ui.t("progress_dialog_working")
                        BusyIndicator {
                            id: waiting
                            anchors.fill: parent
                            running: parent.visible
                            Accessible.ignored: true
                        }
                    }

                    ColumnLayout {
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 48, 640)
                        visible: view.screen.status === LoadStatus.Loaded
                        spacing: 0

                        GridLayout {
                            Layout.fillWidth: true
                            columns: 2
                            columnSpacing: 24
                            rowSpacing: 0

                            Repeater {
                                model: view.screen.summary
                                delegate: Text {
                                    id: label
                                    textFormat: Text.PlainText
                                    required property var modelData
                                    required property int index
                                    Layout.row: index
                                    Layout.column: 0
                                    Layout.preferredHeight: 52
                                    verticalAlignment: Text.AlignVCenter
                                    text: Ui.t(label.modelData.labelKey)
                                    // The labels and the values stand in two columns; a screen
                                    // reader hears each row as one line instead.
                                    Accessible.name: text + ": " + view.valueText(label.modelData)
                                    font.family: Ui.fontFamily
                                    font.pixelSize: 16
                                    font.weight: Font.DemiBold
                                    font.italic: true
                                    color: "#424242"
                                }
                            }
                            Repeater {
                                model: view.screen.summary
                                delegate: Text {
                                    id: value
                                    required property var modelData
                                    required property int index
                                    readonly property bool known: value.modelData.value !== ""
                                    Layout.row: index
                                    Layout.column: 1
                                    Layout.fillWidth: true
                                    Layout.preferredHeight: 52
                                    verticalAlignment: Text.AlignVCenter
                                    horizontalAlignment: Text.AlignLeft
                                    elide: Text.ElideRight
                                    textFormat: Text.PlainText
                                    text: view.valueText(value.modelData)
                                    Accessible.ignored: true
                                    font.family: Ui.fontFamily
                                    font.pixelSize: 16
                                    color: value.known ? "#212121" : Ui.error
                                }
                            }
                        }

                        SpinnerButton {
                            Layout.alignment: Qt.AlignHCenter
                            Layout.topMargin: 28
                            Layout.preferredWidth: 260
                            fill: Ui.deepOrangeAccent
                            busy: view.screen.subscribing
                            label: Ui.t("mbok_subscribe")
                            onClicked: view.screen.subscribe()
                        }
                    }
                }
            }

            Image {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 80
                Layout.preferredHeight: 80
                source: "qrc:/assets/payment_image/mbok.png"
                sourceSize.width: 160
                sourceSize.height: 160
                fillMode: Image.PreserveAspectFit
                Accessible.ignored: true
            }
        }
    }

    ScrollKeys {
        flickable: body
    }
}

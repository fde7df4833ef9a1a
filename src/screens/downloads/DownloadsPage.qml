pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qiro
import Qiro.Core

// The kept lessons and worksheets: each with its size, the running one with its progress, an
// open and a delete button; above them the room they take and the room the student gives them.
Rectangle {
    id: view

    required property DownloadsPageState screen

    color: "#F5F5F5"
    focus: true

    TitleBar {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        title: Ui.t("downloads_title")
        onBackClicked: view.screen.goBack()
    }

    // The room: what is taken, and the cap the student sets.
    Rectangle {
        id: roomBar
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: roomRow.implicitHeight + 24
        color: "white"

        RowLayout {
            id: roomRow
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12

            SpokenText {
                objectName: "downloadsUsed"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: view.screen.usedText
                elide: Text.ElideRight
                font.family: Ui.fontFamily
                font.pixelSize: 15
                color: "#424242"
            }
            Text {
                textFormat: Text.PlainText
                text: Ui.t("downloads_cap_label")
                font.family: Ui.fontFamily
                font.pixelSize: 15
                color: "#424242"
                Accessible.ignored: true
            }
            SpinBox {
                id: capBox
                objectName: "downloadsCap"
                from: view.screen.minCapMb
                to: view.screen.maxCapMb
                stepSize: 250
                editable: true
                activeFocusOnTab: true
                focusPolicy: Qt.StrongFocus
                value: view.screen.capMb
                Accessible.name: Ui.t("downloads_cap_label")
                onValueModified: view.screen.setCapMb(value)
            }
        }
    }

    SpokenText {
        objectName: "downloadsEmpty"
        textFormat: Text.PlainText
        anchors.centerIn: list
        width: list.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: view.screen.empty
        text: Ui.t("downloads_empty")
        font.family: Ui.fontFamily
        font.pixelSize: 16
        color: Ui.grey
    }

    ListView {
        id: list
        objectName: "downloadsList"
        anchors.top: roomBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        clip: true
        spacing: 10
        model: view.screen.items
        activeFocusOnTab: true
        Accessible.role: Accessible.List
        Accessible.name: Ui.t("downloads_title")
        ScrollBar.vertical: ScrollBar {}

        delegate: Rectangle {
            id: card
            required property int index
            required property string itemId
            required property string title
            required property string course
            required property string quality
            required property bool isLesson
            required property string state
            required property real progress
            required property string sizeText
            required property string stateKey

            width: ListView.view.width
            height: cardRow.implicitHeight + 24
            radius: 8
            color: "white"
            border.color: "#E0E0E0"

            RowLayout {
                id: cardRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12

                Text {
                    textFormat: Text.PlainText
                    text: card.isLesson ? "\ue02c" : "\ue415"
                    font.family: Ui.iconFont
                    font.pixelSize: 32
                    color: card.isLesson ? Ui.primary : Ui.error
                    Accessible.ignored: true
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4

                    SpokenText {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: card.title
                        elide: Text.ElideRight
                        font.family: Ui.fontFamily
                        font.pixelSize: 16
                        font.weight: Font.Medium
                        color: "#212121"
                    }
                    SpokenText {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: card.quality.length > 0 ? card.course + " · " + card.quality : card.course
                        elide: Text.ElideRight
                        font.family: Ui.fontFamily
                        font.pixelSize: 13
                        color: Ui.grey
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        SpokenText {
                            objectName: "downloadSize"
                            textFormat: Text.PlainText
                            text: card.sizeText
                            font.family: Ui.fontFamily
                            font.pixelSize: 13
                            color: "#424242"
                        }
                        SpokenText {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: Ui.t(card.stateKey)
                            elide: Text.ElideRight
                            font.family: Ui.fontFamily
                            font.pixelSize: 13
                            color: card.state === "failed" ? Ui.error : Ui.primary
                        }
                    }
                    ProgressBar {
                        objectName: "downloadProgress"
                        Layout.fillWidth: true
                        visible: card.state !== "done" && card.state !== "failed"
                        indeterminate: card.progress < 0
                        value: Math.max(0, card.progress)
                        Accessible.role: Accessible.ProgressBar
                        Accessible.name: Ui.t("downloads_progress").arg(card.title)
                    }
                }
                ActionButton {
                    objectName: "downloadOpen"
                    visible: card.state === "done"
                    flat: true
                    text: Ui.t("downloads_open")
                    font.family: Ui.fontFamily
                    Accessible.name: Ui.t("downloads_open") + " " + card.title
                    Material.foreground: Ui.primary
                    onClicked: view.screen.openItem(card.itemId)
                }
                ActionButton {
                    objectName: "downloadDelete"
                    flat: true
                    text: Ui.t("downloads_delete")
                    font.family: Ui.fontFamily
                    Accessible.name: Ui.t("downloads_delete") + " " + card.title
                    Material.foreground: Ui.error
                    onClicked: view.screen.removeItem(card.itemId)
                }
            }
        }
    }
}

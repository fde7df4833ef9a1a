pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import Qiro
import Qiro.Core

// The question before a download: a lesson's qualities, each with its size as the server gives
// it, and what the chosen one takes. "Download" waits for that size; the focus starts on the
// dialog itself, so that an Enter pressed at once downloads nothing.
Rectangle {
    id: view

    required property DownloadOfferDialogState screen

    readonly property string question: view.screen.measuring
                                       ? Ui.t("download_measuring")
                                       : !view.screen.canDownload
                                         ? Ui.t("download_refused_size")
                                         : view.screen.lesson
                                           ? Ui.t("download_lesson_confirm").arg(view.screen.chosenName).arg(view.screen.chosenMegabytes)
                                           : Ui.t("download_worksheet_confirm").arg(view.screen.chosenMegabytes)

    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: Ui.t("download_button") + " " + view.screen.title

    width: Math.min(460, (Window.window ? Window.window.width : 800) - 48)
    height: content.implicitHeight + 48
    radius: 12
    color: "white"

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: 12

        SpokenText {
            objectName: "downloadOfferTitle"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: view.screen.title
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            font.family: Ui.fontFamily
            font.pixelSize: 18
            font.bold: true
            color: "#212121"
        }

        // A lesson's qualities, one choice each, its size after its name.
        Column {
            Layout.fillWidth: true
            visible: view.screen.lesson
            spacing: 2
            Accessible.role: Accessible.Grouping
            Accessible.name: Ui.t("lesson_quality")

            Repeater {
                model: view.screen.choices
                Pressable {
                    id: choice
                    required property int index
                    required property var modelData
                    objectName: "downloadQuality"
                    width: parent.width
                    height: 44
                    text: choice.modelData.megabytes.length > 0
                          ? choice.modelData.name + " " + Ui.t("downloads_megabytes").arg(choice.modelData.megabytes)
                          : choice.modelData.name
                    Accessible.role: Accessible.RadioButton
                    Accessible.checkable: true
                    Accessible.checked: choice.modelData.checked
                    onClicked: view.screen.choose(choice.index)

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        spacing: 12
                        Text {
                            textFormat: Text.PlainText
                            text: choice.modelData.checked ? "\ue837" : "\ue836"
                            font.family: Ui.iconFont
                            font.pixelSize: 22
                            color: Ui.primary
                            Accessible.ignored: true
                        }
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: choice.modelData.name
                            font.family: Ui.fontFamily
                            font.pixelSize: 16
                            color: "#212121"
                            Accessible.ignored: true
                        }
                        Text {
                            objectName: "downloadQualitySize"
                            textFormat: Text.PlainText
                            text: choice.modelData.megabytes.length > 0
                                  ? Ui.t("downloads_megabytes").arg(choice.modelData.megabytes)
                                  : choice.modelData.measured ? "" : "…"
                            font.family: Ui.fontFamily
                            font.pixelSize: 14
                            color: "#616161"
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }

        SpokenText {
            objectName: "downloadOfferQuestion"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: view.question
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: !view.screen.measuring && !view.screen.canDownload ? Ui.error : "#424242"
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            ActionButton {
                objectName: "downloadOfferCancel"
                flat: true
                text: Ui.t("cancel")
                font.family: Ui.fontFamily
                font.pixelSize: 16
                Accessible.name: text
                onClicked: view.screen.cancel()
            }
            ActionButton {
                objectName: "downloadOfferConfirm"
                enabled: view.screen.canDownload
                text: Ui.t("download_button")
                font.family: Ui.fontFamily
                font.pixelSize: 16
                Accessible.name: text
                onClicked: view.screen.confirm()
            }
        }
    }
}

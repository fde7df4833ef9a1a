pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
// Debian's QtQuick.Pdf describes its PdfStyle twice, which this Qt's qmllint takes for two types.
// qmllint disable import
import QtQuick.Pdf
// qmllint enable import
import Qiro
import Qiro.Core

// One worksheet's PDF document: pages one under the other, selectable text, two zoom buttons.
Rectangle {
    id: view

    required property WorksheetPdfViewPageState screen

    color: "#EEEEEE"

    ContentTitleBar {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        z: 1
        title: view.screen.courseName
        subtitle: view.screen.worksheetName
        onBackClicked: view.screen.goBack()
    }

    Item {
        id: body
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        PdfDocument {
            id: pdfDocument
            source: view.screen.documentUrl
            onStatusChanged: if (pdfDocument.status === PdfDocument.Error) view.screen.documentFailed()
        }

        // The viewer, only while the document is ready. A repeater of one rather than a loader:
        // this Qt makes a loader's component in a context of its own, where no component of this
        // file (bound to its context, for the ids) may be made.
        Repeater {
            model: view.screen.loadState === LoadStatus.Loaded ? 1 : 0
            PdfMultiPageView {
                id: pdfView
                anchors.fill: parent
                document: pdfDocument
                // Set, not bound: the viewer assigns its own scale when it jumps within the document.
                Component.onCompleted: renderScale = view.screen.viewerZoom
                Connections {
                    target: view.screen
                    function onZoomChanged() { pdfView.renderScale = view.screen.viewerZoom }
                }
            }
        }

        // While the document arrives.
        Column {
            anchors.centerIn: parent
            spacing: 12
            visible: view.screen.loadState === LoadStatus.Waiting
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: view.screen.progress < 0
                running: visible
                Material.accent: Ui.primary
            }
            ProgressRing {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: view.screen.progress >= 0
                value: Math.max(0, view.screen.progress)
            }
        }

        // The document could not be opened: say so, and offer another try or the way back.
        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 600)
            spacing: 16
            visible: view.screen.loadState === LoadStatus.Failed
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: "\ue415"
                font.family: Ui.iconFont
                font.pixelSize: 64
                color: "#BDBDBD"
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: Ui.t("worksheet_pdf_failed")
                font.family: Ui.fontFamily
                font.pixelSize: 18
                color: "#424242"
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                Button {
                    id: retryButton
                    text: Ui.t("try_again")
                    font.family: Ui.fontFamily
                    background: Rectangle {
                        implicitWidth: 96
                        implicitHeight: 40
                        radius: 4
                        color: retryButton.down ? Qt.darker(Ui.primary, 1.15) : Ui.primary
                    }
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: retryButton.text
                        font: retryButton.font
                        color: "white"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: view.screen.tryAgain()
                }
                Button {
                    flat: true
                    text: Ui.t("back_button")
                    font.family: Ui.fontFamily
                    Material.foreground: Ui.primary
                    onClicked: view.screen.goBack()
                }
            }
        }

        component ZoomButton: RoundButton {
            id: zoomButton
            property string glyph: ""
            width: 56
            height: 56
            y: parent.height - height - 20
            visible: view.screen.loadState === LoadStatus.Loaded
            background: Rectangle {
                radius: width / 2
                color: "white"
                opacity: 0.7
                border.color: "#33000000"
            }
            contentItem: Text {
                textFormat: Text.PlainText
                text: zoomButton.glyph
                font.family: Ui.iconFont
                font.pixelSize: 30
                color: "#424242"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        // Over the lower left corner, whatever the language.
        ZoomButton {
            LayoutMirroring.enabled: false
            x: 30
            glyph: "\ue900"
            onClicked: view.screen.zoomOut()
        }
        ZoomButton {
            x: 100
            glyph: "\ue8ff"
            onClicked: view.screen.zoomIn()
        }
    }
}

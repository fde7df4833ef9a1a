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

    // The keyboard starts on the back arrow; Tab goes on to the document (whose arrow and page
    // keys turn its pages) and the zoom buttons.
    focus: true
    Component.onCompleted: titleBar.backButton.focus = true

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

        // This Qt draws the pages on a thread of the engine's that reads the document without any
        // hold on it: a document that went with its view while a page was being drawn (a student
        // who zooms and closes at once) crashed the program. So the document belongs to the
        // application, and goes some seconds after the view, once no drawing can still be under way.
        Component {
            id: documentMaker
            PdfDocument { }
        }
        readonly property PdfDocument pdfDocument: documentMaker.createObject(App.navigator) as PdfDocument
        readonly property url documentUrl: view.screen.documentUrl
        onDocumentUrlChanged: pdfDocument.source = documentUrl
        Component.onCompleted: pdfDocument.source = documentUrl
        Component.onDestruction: pdfDocument.destroy(10000)
        Connections {
            target: body.pdfDocument
            function onStatusChanged() {
                if (body.pdfDocument.status === PdfDocument.Error)
                    view.screen.documentFailed()
            }
        }

        // The viewer, only while the document is ready. A repeater of one rather than a loader:
        // this Qt makes a loader's component in a context of its own, where no component of this
        // file (bound to its context, for the ids) may be made.
        Repeater {
            model: view.screen.loadState === LoadStatus.Loaded ? 1 : 0
            // The document as one stop of the keyboard: Down, Page Down and Up, Page Up go to the
            // next and the previous page, Home and End to the first and the last. The viewer's own
            // text selection keeps its focus inside, so the route's first focus stays on the back
            // arrow.
            FocusScope {
                id: documentArea
                objectName: "worksheetDocument"
                anchors.fill: parent
                activeFocusOnTab: true
                Accessible.role: Accessible.Document
                Accessible.name: view.screen.worksheetName
                Accessible.description: body.pdfDocument.pageCount > 0
                                        ? (pdfView.currentPage + 1) + " / " + body.pdfDocument.pageCount : ""
                Keys.onPressed: (event) => {
                    const last = body.pdfDocument.pageCount - 1
                    let page = -1
                    switch (event.key) {
                    case Qt.Key_Down:
                    case Qt.Key_PageDown: page = Math.min(last, pdfView.currentPage + 1); break
                    case Qt.Key_Up:
                    case Qt.Key_PageUp: page = Math.max(0, pdfView.currentPage - 1); break
                    case Qt.Key_Home: page = 0; break
                    case Qt.Key_End: page = last; break
                    default: return
                    }
                    event.accepted = true
                    if (page >= 0 && page !== pdfView.currentPage)
                        pdfView.goToPage(page)
                }

                PdfMultiPageView {
                    id: pdfView
                    anchors.fill: parent
                    document: body.pdfDocument
                    // Set, not bound: the viewer assigns its own scale when it jumps within the document.
                    Component.onCompleted: renderScale = view.screen.viewerZoom
                    Connections {
                        target: view.screen
                        function onZoomChanged() { pdfView.renderScale = view.screen.viewerZoom }
                    }
                }
                FocusRing {
                    target: documentArea
                    shown: documentArea.activeFocus && KeyboardFocus.active
                    radius: 0
                    anchors.margins: 3
                }
            }
        }

        // While the document arrives.
        Column {
            anchors.centerIn: parent
            spacing: 12
            visible: view.screen.loadState === LoadStatus.Waiting
            BusySpinner {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: view.screen.progress < 0
                running: visible
                Material.accent: Ui.primary
            }
            ProgressRing {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: view.screen.progress >= 0
                value: Math.max(0, view.screen.progress)
                Accessible.name: Ui.t("progress_dialog_working") + " " + Math.floor(value * 100) + "%"
            }
        }

        // The document could not be opened: say so, and offer another try or the way back.
        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 600)
            spacing: 16
            visible: view.screen.loadState === LoadStatus.Failed
            // A screen reader reads the failure out as it shows.
            onVisibleChanged: if (visible) ScreenReader.announce(failureMessage)
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: "\ue415"
                font.family: Ui.iconFont
                font.pixelSize: 64
                color: "#BDBDBD"
                Accessible.ignored: true
            }
            SpokenText {
                id: failureMessage
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
                text: Ui.t("worksheet_pdf_failed")
                font.family: Ui.fontFamily
                font.pixelSize: 18
                color: "#424242"
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                ActionButton {
                    id: retryButton
                    objectName: "worksheetRetry"
                    text: Ui.t("try_again")
                    font.family: Ui.fontFamily
                    Accessible.name: text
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
                        Accessible.ignored: true
                    }
                    onClicked: view.screen.tryAgain()
                }
                ActionButton {
                    objectName: "worksheetFailedBack"
                    flat: true
                    text: Ui.t("back_button")
                    font.family: Ui.fontFamily
                    Accessible.name: text
                    Material.foreground: Ui.primary
                    onClicked: view.screen.goBack()
                }
            }
        }

        component ZoomButton: RoundIconButton {
            width: 56
            height: 56
            y: parent.height - height - 20
            visible: view.screen.loadState === LoadStatus.Loaded
            flat: false
            glyphSize: 30
            background: Rectangle {
                radius: width / 2
                color: "white"
                opacity: 0.7
                border.color: "#33000000"
            }
        }
        // Over the lower left corner, whatever the language.
        ZoomButton {
            objectName: "zoomOut"
            LayoutMirroring.enabled: false
            x: 30
            glyph: "\ue900"
            text: Ui.t("worksheet_pdf_zoom_out")
            onClicked: view.screen.zoomOut()
        }
        ZoomButton {
            objectName: "zoomIn"
            x: 100
            glyph: "\ue8ff"
            text: Ui.t("worksheet_pdf_zoom_in")
            onClicked: view.screen.zoomIn()
        }
    }
}

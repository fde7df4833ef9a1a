pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qiro
import Qiro.Core

// The worksheets of one worksheet section; a worksheet opens as a PDF document.
Rectangle {
    id: view

    required property WorksheetContentPageState screen

    color: Ui.pageBackground

    // The keyboard starts on the back arrow; Tab goes on to the list, where Up and Down go from
    // worksheet to worksheet.
    focus: true
    Component.onCompleted: titleBar.backButton.focus = true

    ContentTitleBar {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        z: 1
        title: view.screen.courseName
        subtitle: view.screen.sectionName
        onBackClicked: view.screen.goBack()
    }

    Rectangle {
        id: listArea
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bars.top
        color: Ui.lightGrey

        PouringHourglass {
            anchors.centerIn: parent
            visible: view.screen.worksheets.status === LoadStatus.Waiting
        }

        ConnectionError {
            anchors.fill: parent
            visible: view.screen.worksheets.status === LoadStatus.Failed
            firstMessage: Ui.t("connection_error_msg1")
            secondMessage: Ui.t("connection_error_msg2")
            onDragEnded: if (contentY - originY < -90) view.screen.worksheets.refresh()
        }

        Flickable {
            anchors.fill: parent
            visible: view.screen.worksheets.status === LoadStatus.Loaded && view.screen.worksheets.count === 0
            contentHeight: height
            boundsBehavior: Flickable.DragOverBounds
            onDragEnded: if (contentY < -90) view.screen.worksheets.refresh()
            SpokenText {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: Ui.t("worksheet_empty")
                font.family: Ui.fontFamily
                font.pixelSize: 18
                color: "#616161"
            }
        }

        // The card holding the list.
        Rectangle {
            anchors.fill: parent
            anchors.margins: 8
            radius: 8
            color: "white"
            visible: view.screen.worksheets.status === LoadStatus.Loaded && view.screen.worksheets.count > 0

            ListView {
                id: list
                objectName: "worksheetList"
                anchors.fill: parent
                anchors.margins: 6
                clip: true
                activeFocusOnTab: count > 0
                Accessible.name: view.screen.sectionName
                // The keyboard comes in on a worksheet in sight.
                onActiveFocusChanged: {
                    if (!activeFocus)
                        return
                    const row = currentItem
                    if (!row || row.y + row.height / 2 < contentY || row.y + row.height / 2 > contentY + height)
                        currentIndex = Math.max(0, indexAt(width / 2, contentY + 1))
                }
                spacing: 6
                boundsBehavior: Flickable.DragOverBounds
                model: view.screen.worksheets
                ScrollBar.vertical: ScrollBar {}

                readonly property real maxY: originY + contentHeight - height
                onContentYChanged: {
                    if (!visible || contentHeight <= height)
                        return
                    const atEnd = contentY >= maxY - 1
                    const outOfRange = contentY > maxY + 1 || contentY < originY - 1
                    view.screen.worksheets.scrollListener(atEnd, outOfRange)
                }
                onDragEnded: if (contentY - originY < -90) view.screen.worksheets.refresh()

                delegate: FocusScope {
                    id: item
                    required property int index
                    required property string sectionName
                    required property string details
                    width: list.width
                    height: 72

                    // The card's shadow (elevation 5).
                    Rectangle {
                        anchors.fill: card
                        anchors.topMargin: 3
                        anchors.bottomMargin: -3
                        radius: 6
                        color: "#26000000"
                    }
                    Rectangle {
                        id: card
                        anchors.fill: parent
                        anchors.margins: 3
                        radius: 6
                        color: itemArea.hovered ? "#FFF3E0" : "white"
                        border.color: "#14000000"

                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 12
                            anchors.rightMargin: 12
                            spacing: 12

                            Row {
                                spacing: 4
                                Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 1; height: 26; color: "#90A4AE" }
                                Text {
                                    textFormat: Text.PlainText
                                    text: "\ue415"
                                    font.family: Ui.iconFont
                                    font.pixelSize: 30
                                    color: "#E53935"
                                    Accessible.ignored: true
                                }
                                Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 1; height: 26; color: "#90A4AE" }
                            }
                            Column {
                                Layout.fillWidth: true
                                spacing: 2
                                Text {
                                    textFormat: Text.PlainText
                                    width: parent.width
                                    elide: Text.ElideRight
                                    horizontalAlignment: Text.AlignLeft
                                    text: item.sectionName
                                    Accessible.ignored: true
                                    font.family: Ui.fontFamily
                                    font.pixelSize: 16
                                    font.weight: Font.Medium
                                    color: "#212121"
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    width: parent.width
                                    visible: text.length > 0
                                    elide: Text.ElideRight
                                    horizontalAlignment: Text.AlignLeft
                                    text: item.details
                                    Accessible.ignored: true
                                    font.family: Ui.fontFamily
                                    font.pixelSize: 13
                                    color: "#757575"
                                }
                            }
                            Text {
                                textFormat: Text.PlainText
                                Layout.preferredWidth: view.screen.canDownload ? 40 : implicitWidth
                                text: view.screen.canDownload ? "" : "\ue837"
                                font.family: Ui.iconFont
                                font.pixelSize: 16
                                color: "#9E9E9E"
                                Accessible.ignored: true
                            }
                        }
                        // It speaks for the worksheet's texts, which a reader therefore passes by.
                        ListRow {
                            id: itemArea
                            objectName: "worksheetItem"
                            anchors.fill: parent
                            focus: true
                            text: item.sectionName
                            focusRadius: 6
                            Accessible.description: item.details
                            onClicked: view.screen.openWorksheet(item.index)
                        }
                        DownloadButton {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.rightMargin: 6
                            visible: view.screen.canDownload
                            subject: item.sectionName
                            tabStop: item.ListView.isCurrentItem
                            onClicked: view.screen.downloadWorksheet(item.index)
                        }
                    }
                }
            }
        }
    }

    PagingBars {
        id: bars
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spinnerShown: view.screen.worksheets.loadingMore
        errorShown: view.screen.worksheets.pageFailed
        onTryAgain: view.screen.worksheets.loadPageContents()
    }

    RefreshBadge {
        z: 3
        visible: view.screen.worksheets.refreshing
        anchors.horizontalCenter: parent.horizontalCenter
        y: titleBar.height + 12
    }
}

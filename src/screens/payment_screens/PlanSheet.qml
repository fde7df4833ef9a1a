pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Qiro
import Qiro.Core

// One channel's plans, rising from the bottom edge: a plan's length, the channel's line and its
// price. A click opens the channel's payment screen. The first plan has the keyboard when the sheet
// opens; every plan is a stop for Tab, the arrow keys, Home and End go from plan to plan, and
// Enter, Return or Space chooses one.
Item {
    id: view

    required property PlanSheetState screen

    Accessible.role: Accessible.Dialog
    Accessible.name: Ui.t(view.screen.titleKey)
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
                    Accessible.name: text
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
                    id: closeButton
                    text: "\ue5cd"
                    font.family: Ui.iconFont
                    font.pixelSize: 24
                    Accessible.name: Ui.t("progress_dialog_close")
                    Accessible.onPressAction: if (enabled) view.screen.closeSheet()
                    Keys.onReturnPressed: view.screen.closeSheet()
                    Keys.onEnterPressed: view.screen.closeSheet()
                    onClicked: view.screen.closeSheet()
                    FocusRing {
                        target: closeButton
                        shown: closeButton.visualFocus
                        radius: width / 2
                    }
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
                focus: true
                // The keys below move the plans' focus; the list's own would move it unseen.
                keyNavigationEnabled: false
                Accessible.role: Accessible.List
                Accessible.name: Ui.t(view.screen.titleKey)

                // To the plan `index`, as a key brought it there (its ring shows).
                // Past either end the keyboard stays where it is, and its ring shows.
                function focusPlan(index, from) {
                    if (index < 0 || index >= plans.count) {
                        from.focusReason = Qt.TabFocusReason
                        return
                    }
                    // The view makes its current row at once, where a row out of sight may not be
                    // there yet, and gives it the keyboard itself, for no key of its own: the ring
                    // is asked for after.
                    plans.currentIndex = index
                    plans.positionViewAtIndex(index, ListView.Contain)
                    if (plans.currentItem)
                        plans.currentItem.forceActiveFocus(Qt.TabFocusReason)
                    const now = plans.Window.activeFocusItem as T.Control
                    if (now)
                        now.focusReason = Qt.TabFocusReason
                }

                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    required property int index
                    readonly property string length: row.modelData.days + " " + Ui.t(view.screen.dayWordKey)
                    readonly property string price: row.modelData.cost + " " + Ui.t(view.screen.currencyWordKey)
                    width: plans.width - 8
                    height: 72
                    text: length + ", " + price
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: text
                    Accessible.description: Ui.t(view.screen.messageKey)
                    Accessible.onPressAction: if (enabled) row.choose()
                    Keys.onReturnPressed: row.choose()
                    Keys.onEnterPressed: row.choose()
                    Keys.onUpPressed: plans.focusPlan(row.index - 1, row)
                    Keys.onDownPressed: plans.focusPlan(row.index + 1, row)
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_Home)
                            plans.focusPlan(0, row)
                        else if (event.key === Qt.Key_End)
                            plans.focusPlan(plans.count - 1, row)
                        else
                            return
                        event.accepted = true
                    }
                    onActiveFocusChanged: if (activeFocus) plans.currentIndex = row.index
                    onClicked: row.choose()

                    function choose() {
                        // A text field of the screens beneath must not keep the keyboard; the plan
                        // keeps it, to have it back when the payment screen closes.
                        if (!row.activeFocus)
                            row.forceActiveFocus()
                        view.screen.choose(row.index)
                    }

                    // Inside the row: the list clips what lies beyond it.
                    FocusRing {
                        target: row
                        shown: row.visualFocus
                        anchors.margins: 2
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
                            // The plan itself is named by its texts.
                            Text {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                Accessible.ignored: true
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
                                Accessible.ignored: true
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideRight
                                font.family: Ui.fontFamily
                                font.pixelSize: 14
                                color: "#616161"
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            Accessible.ignored: true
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

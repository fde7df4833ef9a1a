pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Qiro
import Qiro.Core

// The account tab: the user card and the menu card side by side. Each menu entry is a stop for
// Tab; the arrow keys, Home and End also move through the entries, and Enter, Return or Space
// opens one.
Rectangle {
    id: view

    required property MyAccountPageState page
    // The page's state goes before this view when the main screen is rebuilt or closes; until
    // the view follows, it reads blank values.
    readonly property int code: page ? page.code : 0
    readonly property string fullName: page ? page.fullName : ""
    readonly property string phoneNumber: page ? page.phoneNumber : ""
    readonly property string email: page ? page.email : ""
    readonly property var menuEntries: page ? page.menuEntries : []
    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property real windowHeight: Window.window ? Window.window.height : height
    readonly property real cardHeight: Math.min(height - 24, windowHeight * 0.8)

    color: "#FAFAFA"

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Item { Layout.fillWidth: true }

        // The user card.
        Rectangle {
            Layout.preferredWidth: view.windowWidth * 0.4
            Layout.preferredHeight: view.cardHeight
            Layout.alignment: Qt.AlignVCenter
            radius: 16
            color: "white"
            border.color: "#1F000000"
            border.width: 1

            ColumnLayout {
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 12

                Item {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 150
                    Layout.preferredHeight: 150
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: -2
                        radius: width / 2
                        color: "#22000000"
                    }
                    CircleImage {
                        anchors.fill: parent
                        source: "qrc:/assets/images/userImage.jpg"
                    }
                }
                Text {
                    Accessible.name: text
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: view.fullName !== "" ? view.fullName : Ui.t("my_account_no_username")
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    font.family: Ui.fontFamily
                    font.pixelSize: 22
                    font.bold: true
                    color: "#212121"
                }
                Text {
                    Accessible.name: text
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: view.phoneNumber !== "" ? view.phoneNumber : Ui.t("my_account_no_phone_number")
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    font.family: Ui.fontFamily
                    font.pixelSize: 22
                    font.bold: true
                    font.italic: true
                    color: Ui.accent
                }
                Text {
                    Accessible.name: text
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: view.email !== "" ? view.email : Ui.t("my_account_no_email")
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    font.family: Ui.fontFamily
                    font.pixelSize: 22
                    font.bold: true
                    color: "#212121"
                }
                Text {
                    objectName: "dataUsed"
                    Accessible.name: text
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: view.page.dataUsedText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.family: Ui.fontFamily
                    font.pixelSize: 16
                    color: "#616161"
                }
                SpinnerButton {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    visible: view.code === 401
                    fill: Ui.accent
                    label: Ui.t("my_account_login_button")
                    onClicked: view.page.openSignInChoice()
                }
            }
        }

        Item { Layout.fillWidth: true }

        // The menu card.
        Rectangle {
            Layout.preferredWidth: view.windowWidth * 0.3
            Layout.preferredHeight: view.cardHeight
            Layout.alignment: Qt.AlignVCenter
            radius: 16
            color: "white"
            border.color: "#1F000000"
            border.width: 1

            ListView {
                id: menu
                anchors.fill: parent
                anchors.margins: 12
                clip: true
                model: view.menuEntries
                // The keys below move the entries' focus; the list's own would move it unseen.
                keyNavigationEnabled: false

                // To the entry `index`, as a key brought it there (its ring shows).
                // Past either end the keyboard stays where it is, and its ring shows.
                function focusEntry(index, from) {
                    if (index < 0 || index >= menu.count) {
                        from.focusReason = Qt.TabFocusReason
                        return
                    }
                    // The view makes its current row at once, where a row out of sight may not be
                    // there yet, and gives it the keyboard itself, for no key of its own: the ring
                    // is asked for after.
                    menu.currentIndex = index
                    menu.positionViewAtIndex(index, ListView.Contain)
                    if (menu.currentItem)
                        menu.currentItem.forceActiveFocus(Qt.TabFocusReason)
                    const now = menu.Window.activeFocusItem as T.Control
                    if (now)
                        now.focusReason = Qt.TabFocusReason
                }
                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AlwaysOn
                    interactive: true
                    contentItem: Rectangle {
                        implicitWidth: 10
                        radius: 5
                        color: "#9E9E9E"
                    }
                    background: Rectangle {
                        implicitWidth: 10
                        radius: 5
                        color: "#EEEEEE"
                    }
                }
                delegate: ItemDelegate {
                    id: entry
                    required property var modelData
                    required property int index
                    width: menu.width - 16
                    height: 56
                    text: Ui.t(entry.modelData.titleKey)
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: text
                    Accessible.onPressAction: if (enabled) entry.open()
                    Keys.onReturnPressed: entry.open()
                    Keys.onEnterPressed: entry.open()
                    Keys.onUpPressed: menu.focusEntry(entry.index - 1, entry)
                    Keys.onDownPressed: menu.focusEntry(entry.index + 1, entry)
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_Home)
                            menu.focusEntry(0, entry)
                        else if (event.key === Qt.Key_End)
                            menu.focusEntry(menu.count - 1, entry)
                        else
                            return
                        event.accepted = true
                    }
                    onActiveFocusChanged: if (activeFocus) menu.currentIndex = entry.index
                    onClicked: entry.open()

                    function open() {
                        view.page.openEntry(entry.modelData.id)
                    }

                    // Inside the row: the list clips what lies beyond it.
                    FocusRing {
                        target: entry
                        shown: entry.visualFocus
                        anchors.margins: 2
                    }
                    contentItem: RowLayout {
                        spacing: 12
                        Text {
                            textFormat: Text.PlainText
                            text: entry.modelData.icon
                            font.family: Ui.iconFont
                            font.pixelSize: 24
                            color: entry.modelData.danger ? Ui.error : Ui.darkGreyBlue
                            Accessible.ignored: true
                        }
                        // The entry itself is named by it.
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: entry.text
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                            font.family: Ui.fontFamily
                            font.pixelSize: 16
                            color: entry.modelData.danger ? Ui.error : "#212121"
                            Accessible.ignored: true
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: Ui.rightToLeft ? "\ue5cb" : "\ue5cc"
                            font.family: Ui.iconFont
                            font.pixelSize: 20
                            color: entry.modelData.danger ? Ui.error : Ui.grey
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }

        Item { Layout.fillWidth: true }
    }
}

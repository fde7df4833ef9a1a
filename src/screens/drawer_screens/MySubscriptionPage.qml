pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Qiro
import Qiro.Core

// The student's running subscriptions, one card each, with the way to cancel them. The list is one
// stop for Tab, at the current card's cancel button; the arrow keys, Home and End go from card to
// card.
Rectangle {
    id: view

    required property MySubscriptionPageState screen
    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property real windowHeight: Window.window ? Window.window.height : height
    // 40 % of the window, as wide as the longest texts need on a small window.
    readonly property real cardWidth: Math.min(width - 32, Math.max(360, windowWidth * 0.4))

    color: Ui.background

    TitleBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: Ui.t("my_subscription")
        onBackClicked: view.screen.closePage()
    }

    Image {
        id: logo
        anchors.top: bar.bottom
        anchors.topMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        height: 100
        width: 100
        source: "qrc:/assets/images/logo.png"
        sourceSize.height: 200
        fillMode: Image.PreserveAspectFit
        Accessible.ignored: true
    }

    Text {
        Accessible.name: text
        textFormat: Text.PlainText
        anchors.top: logo.bottom
        anchors.bottom: footer.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 24
        visible: view.screen.cards.length === 0
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        text: Ui.t("my_subscription_no_subscription")
        font.family: Ui.fontFamily
        font.pixelSize: 18
        color: "#616161"
    }

    ListView {
        id: list
        anchors.top: logo.bottom
        anchors.topMargin: 16
        anchors.bottom: footer.top
        anchors.bottomMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        width: view.cardWidth + 24
        visible: view.screen.cards.length > 0
        clip: true
        spacing: 16
        model: view.screen.cards
        ScrollBar.vertical: ScrollBar {}
        Accessible.role: Accessible.List
        Accessible.name: Ui.t("my_subscription")
        // The current card's cancel button has the keyboard when the page opens.
        focus: true
        // Tab reaches the list through that button.
        Accessible.focusable: true
        // The keys below move the cards' focus; the list's own would move it unseen.
        keyNavigationEnabled: false

        // To the card `index`, as a key brought it there (its ring shows).
        // Past either end the keyboard stays where it is, and its ring shows.
        function focusCard(index, from) {
            if (index < 0 || index >= list.count) {
                from.focusReason = Qt.TabFocusReason
                return
            }
            // The view makes its current row at once, where a row out of sight may not be
            // there yet, and gives it the keyboard itself, for no key of its own: the ring
            // is asked for after.
            list.currentIndex = index
            list.positionViewAtIndex(index, ListView.Contain)
            if (list.currentItem)
                list.currentItem.forceActiveFocus(Qt.TabFocusReason)
            const now = list.Window.activeFocusItem as T.Control
            if (now)
                now.focusReason = Qt.TabFocusReason
        }

        delegate: FocusScope {
            id: cardItem
            required property var modelData
            required property int index
            width: ListView.view.width
            Keys.onUpPressed: list.focusCard(cardItem.index - 1, cancelButton)
            Keys.onDownPressed: list.focusCard(cardItem.index + 1, cancelButton)
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Home)
                    list.focusCard(0, cancelButton)
                else if (event.key === Qt.Key_End)
                    list.focusCard(list.count - 1, cancelButton)
                else
                    return
                event.accepted = true
            }
            height: card.height + 12

            // A soft shadow: a darker copy a little lower.
            Rectangle {
                anchors.fill: card
                anchors.topMargin: 2
                anchors.bottomMargin: -3
                radius: card.radius
                color: "#1F000000"
            }
            Rectangle {
                id: card
                anchors.horizontalCenter: parent.horizontalCenter
                y: 4
                width: view.cardWidth
                height: Math.max(view.windowHeight * 0.5, content.implicitHeight + 32)
                radius: 16
                color: "white"

                ColumnLayout {
                    id: content
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 10

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        CircleImage {
                            Layout.alignment: Qt.AlignTop
                            Layout.preferredWidth: 64
                            Layout.preferredHeight: 64
                            source: "qrc:/assets/images/userImage.jpg"
                            Accessible.ignored: true
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Text {
                                Accessible.name: text
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignRight
                                // A number reads left to right in either language.
                                text: view.screen.phoneNumber !== "" ? "\u2066" + view.screen.phoneNumber + "\u2069"
                                                                     : Ui.t("mbok_make_account_email_not_assign")
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.family: Ui.fontFamily
                                font.pixelSize: 24
                                color: view.screen.phoneNumber !== "" ? Ui.accent : Ui.error
                            }
                            Rectangle {
                                Layout.alignment: Qt.AlignRight
                                Layout.preferredWidth: Math.min(view.windowWidth * 0.3, content.width - 80)
                                height: 2
                                color: Ui.lightGrey
                            }
                            Text {
                                Accessible.name: text
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignRight
                                text: Ui.t("my_subscription_type")
                                font.family: Ui.fontFamily
                                font.pixelSize: 14
                                color: "#616161"
                            }
                            Text {
                                Accessible.name: text
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignRight
                                text: Ui.t(cardItem.modelData.typeKey)
                                textFormat: Text.PlainText
                                font.family: Ui.fontFamily
                                font.pixelSize: 16
                                font.bold: true
                                color: "#2E7D32"
                            }
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Text {
                            Accessible.name: text
                            Layout.fillWidth: true
                            // Set, so that it follows the layout's direction whatever the name's script.
                            horizontalAlignment: Text.AlignLeft
                            text: view.screen.fullName !== "" ? view.screen.fullName : Ui.t("drawer_no_username")
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.family: Ui.fontFamily
                            font.pixelSize: 16
                            font.bold: true
                            color: "#212121"
                        }
                        ColumnLayout {
                            spacing: 4
                            Text {
                                Accessible.name: text
                                textFormat: Text.PlainText
                                Layout.alignment: Qt.AlignRight
                                text: Ui.t("my_subscription_status")
                                font.family: Ui.fontFamily
                                font.pixelSize: 16
                                font.bold: true
                                color: "#212121"
                            }
                            RowLayout {
                                Layout.alignment: Qt.AlignRight
                                spacing: 6
                                Rectangle {
                                    width: 10
                                    height: 10
                                    radius: 5
                                    color: cardItem.modelData.active ? "#2E7D32" : Ui.error
                                }
                                Text {
                                    Accessible.name: text
                                    textFormat: Text.PlainText
                                    text: Ui.t(cardItem.modelData.active ? "my_subscription_status_active"
                                                                         : "my_subscription_status_not_active")
                                    font.family: Ui.fontFamily
                                    font.pixelSize: 14
                                    color: cardItem.modelData.active ? "#2E7D32" : Ui.error
                                }
                            }
                        }
                    }

                    Item { Layout.fillHeight: true }

                    ActionButton {
                        id: cancelButton
                        Layout.alignment: Qt.AlignHCenter
                        focus: true
                        // Only the current card's button is a stop for Tab: the arrows lead to the others.
                        // (It stays one while it has the keyboard, which Qt requires.)
                        focusPolicy: cardItem.ListView.isCurrentItem || cancelButton.activeFocus ? Qt.StrongFocus
                                                                                                 : Qt.ClickFocus
                        flat: true
                        text: Ui.t("my_subscription_un_subscribe")
                        font.family: Ui.fontFamily
                        font.pixelSize: 16
                        font.bold: true
                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: cancelButton.text
                            font: cancelButton.font
                            color: Ui.error
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        Accessible.name: text + ", " + Ui.t(cardItem.modelData.typeKey)
                        Accessible.description: Ui.t(cardItem.modelData.active ? "my_subscription_status_active"
                                                                               : "my_subscription_status_not_active")
                        onActiveFocusChanged: if (activeFocus) list.currentIndex = cardItem.index
                        onClicked: view.screen.unsubscribe(cardItem.index)
                    }

                    Image {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 30
                        Layout.preferredHeight: 30
                        source: cardItem.modelData.picture
                        sourceSize.width: 60
                        sourceSize.height: 60
                        fillMode: Image.PreserveAspectFit
                        Accessible.ignored: true
                    }
                }
            }
        }
    }

    Text {
        id: footer
        Accessible.name: text
        textFormat: Text.PlainText
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: Ui.t("my_subscription_footer")
        font.family: Ui.fontFamily
        font.pixelSize: 12
        color: "#9E9E9E"
    }
}

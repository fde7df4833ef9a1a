pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Qiro
import Qiro.Core

// How to subscribe to the course: the methods that suit the student, or the running subscription.
// The first method has the keyboard once the methods show (the close icon until then); every
// method is a stop for Tab, the arrow keys, Home and End go from method to method, and Enter,
// Return or Space chooses one.
Item {
    id: view

    required property SubscriptionPageState screen
    readonly property real windowWidth: Window.window ? Window.window.width : 1000
    readonly property real windowHeight: Window.window ? Window.window.height : 700

    Accessible.role: Accessible.Dialog
    Accessible.name: Ui.t(view.screen.body === SubscriptionPageState.AlreadySubscribed ? "you_are_already_subscribe"
                                                                                      : "subscription_methods")

    // Within this route's focus scope only: a sheet above keeps the keyboard.
    function placeFocus() {
        if (view.screen.body === SubscriptionPageState.Methods)
            methods.focus = true
        else
            closeButton.focus = true
    }
    Connections {
        target: view.screen
        function onBodyChanged() { view.placeFocus() }
    }
    Component.onCompleted: placeFocus()

    width: Math.max(380, windowWidth * 0.4)
    height: windowHeight * 0.8

    // White with rounded top corners: the lower corners are squared off by a plain strip.
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: "white"
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 16
        color: "white"
    }

    // The close icon, at the header's end, whatever the body shows; first in the item tree, so
    // that Tab meets it with the header, and drawn above the body.
    ToolButton {
        id: closeButton
        z: 1
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12
        text: "\ue5cd"
        font.family: Ui.iconFont
        font.pixelSize: 24
        Accessible.name: Ui.t("progress_dialog_close")
        Accessible.onPressAction: if (enabled) view.screen.closePanel()
        Keys.onReturnPressed: view.screen.closePanel()
        Keys.onEnterPressed: view.screen.closePanel()
        onClicked: view.screen.closePanel()
        FocusRing {
            target: closeButton
            shown: closeButton.visualFocus
            radius: width / 2
        }
    }

    // The style's indicator tells a screen reader only that something is busy: the item around
    // it says what.
    Item {
        anchors.centerIn: parent
        width: waiting.implicitWidth
        height: waiting.implicitHeight
        visible: view.screen.body === SubscriptionPageState.Waiting
        Accessible.role: Accessible.ProgressBar
        Accessible.name: Ui.t("progress_dialog_working")
        BusyIndicator {
            id: waiting
            anchors.fill: parent
            running: parent.visible
            Accessible.ignored: true
        }
    }

    // A failed user request, or a signed-in student without a phone number.
    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 48
        visible: view.screen.body === SubscriptionPageState.Failed
                 || view.screen.body === SubscriptionPageState.PhoneNeeded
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
            text: Ui.t(view.screen.body === SubscriptionPageState.PhoneNeeded ? "subscription_phone_needed"
                                                                                : "connection_error_msg1")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: "#212121"
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10
        visible: view.screen.body === SubscriptionPageState.Methods
                 || view.screen.body === SubscriptionPageState.AlreadySubscribed

        RowLayout {
            Layout.fillWidth: true
            Text {
                Accessible.name: text
                // No title says nothing; the dialog's name still does.
                Accessible.ignored: text === ""
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: view.screen.titled ? Ui.t("subscription_methods") : ""
                horizontalAlignment: Text.AlignLeft
                font.family: Ui.fontFamily
                font.pixelSize: 20
                color: "#212121"
            }
        }

        ListView {
            id: methods
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: view.screen.body === SubscriptionPageState.Methods
            clip: true
            spacing: 10
            model: view.screen.entries
            // The keys below move the methods' focus; the list's own would move it unseen.
            keyNavigationEnabled: false
            Accessible.role: Accessible.List
            Accessible.name: Ui.t("subscription_methods")

            // To the method `index`, as a key brought it there (its ring shows).
            // Past either end the keyboard stays where it is, and its ring shows.
            function focusMethod(index, from) {
                if (index < 0 || index >= methods.count) {
                    from.focusReason = Qt.TabFocusReason
                    return
                }
                // The view makes its current row at once, where a row out of sight may not be
                // there yet, and gives it the keyboard itself, for no key of its own: the ring
                // is asked for after.
                methods.currentIndex = index
                methods.positionViewAtIndex(index, ListView.Contain)
                if (methods.currentItem)
                    methods.currentItem.forceActiveFocus(Qt.TabFocusReason)
                const now = methods.Window.activeFocusItem as T.Control
                if (now)
                    now.focusReason = Qt.TabFocusReason
            }

            delegate: ItemDelegate {
                id: row
                required property var modelData
                required property int index
                readonly property string title: modelData.literalTitle !== "" ? modelData.literalTitle
                                                                              : Ui.t(modelData.titleKey)
                readonly property string subtitle: Ui.t(modelData.subtitleKey)
                    + (modelData.days !== undefined ? " " + modelData.days + " " + Ui.t("day") : "")
                // The operators' names are drawn as they write them; a screen reader says them in
                // the window's language (the keys "zain" and "mtn").
                readonly property string spokenTitle: modelData.literalTitle !== ""
                                                      ? Ui.t(modelData.literalTitle.toLowerCase()) : title
                width: methods.width
                height: 74
                text: spokenTitle
                focusPolicy: Qt.StrongFocus
                Accessible.name: text
                Accessible.description: subtitle
                Accessible.onPressAction: if (enabled) row.choose()
                Keys.onReturnPressed: row.choose()
                Keys.onEnterPressed: row.choose()
                Keys.onUpPressed: methods.focusMethod(row.index - 1, row)
                Keys.onDownPressed: methods.focusMethod(row.index + 1, row)
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Home)
                        methods.focusMethod(0, row)
                    else if (event.key === Qt.Key_End)
                        methods.focusMethod(methods.count - 1, row)
                    else
                        return
                    event.accepted = true
                }
                onActiveFocusChanged: if (activeFocus) methods.currentIndex = row.index
                onClicked: row.choose()

                function choose() {
                    // The method keeps the keyboard, to have it back when its sheet closes.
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
                        source: row.modelData.logo
                        sourceSize.width: 100
                        sourceSize.height: 100
                        fillMode: Image.PreserveAspectFit
                        Accessible.ignored: true
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        // The method itself is named by its texts.
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            Accessible.ignored: true
                            text: row.title
                            horizontalAlignment: Text.AlignLeft
                            elide: Text.ElideRight
                            font.family: Ui.fontFamily
                            font.pixelSize: 17
                            font.bold: true
                            color: "#212121"
                        }
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: row.subtitle
                            Accessible.ignored: true
                            horizontalAlignment: Text.AlignLeft
                            wrapMode: Text.Wrap
                            font.family: Ui.fontFamily
                            font.pixelSize: 14
                            color: "#616161"
                        }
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

        // A subscription runs already.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: view.screen.body === SubscriptionPageState.AlreadySubscribed
            spacing: 8
            Item { Layout.fillHeight: true }
            Text {
                Accessible.name: text
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: Ui.t("you_are_already_subscribe")
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                font.family: Ui.fontFamily
                font.pixelSize: 20
                color: "#2E7D32"
            }
            Text {
                Accessible.name: text
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: Ui.t("you_are_already_subscribe_using") + " " + Ui.t(view.screen.enrolmentType)
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                font.family: Ui.fontFamily
                font.pixelSize: 18
                color: "black"
            }
            Text {
                Accessible.name: text
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: Ui.t("you_are_already_subscribe_time_end")
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                font.family: Ui.fontFamily
                font.pixelSize: 18
                color: "black"
            }
            Text {
                Accessible.name: text
                Layout.fillWidth: true
                text: view.screen.enrolEndDate
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font.family: Ui.fontFamily
                font.pixelSize: 18
                color: "#D32F2F"
            }
            Text {
                Accessible.name: text
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: Ui.t("you_are_already_subscribe_time_end_enough_balance")
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                font.family: Ui.fontFamily
                font.pixelSize: 16
                color: "#FF5722"
            }
            Item { Layout.fillHeight: true }
        }
    }
}

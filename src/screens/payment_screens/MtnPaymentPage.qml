pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qiro
import Qiro.Core

// Paying from MTN credit: the plan, what the student agrees to, and the number it is paid from;
// or why it cannot go on.
PaymentCard {
    id: view

    required property MtnPaymentPageState screen

    readonly property bool refused: view.screen.body === MtnPaymentPageState.WrongSim
                                    || view.screen.body === MtnPaymentPageState.AlreadySubscribed
                                    || view.screen.body === MtnPaymentPageState.Refused

    // The number's field once the payment is ready, the way back once it is refused; within this
    // route's focus scope only, so a dialog above keeps the keyboard.
    function placeFocus() {
        if (view.screen.body === MtnPaymentPageState.Ready)
            phoneField.input.focus = true
        else if (view.refused)
            refusalOk.focus = true
    }
    Connections {
        target: view.screen
        function onBodyChanged() { view.placeFocus() }
    }
    Component.onCompleted: placeFocus()

    header: Ui.t("mtn_header")
    planLength: view.screen.planLength
    planPrice: view.screen.planPrice
    notice: view.screen.notice
    logo: "qrc:/assets/payment_image/mtn.png"
    onCloseClicked: view.screen.closePage()

    // The style's indicator tells a screen reader only that something is busy: the item around
    // it says what.
    Item {
        objectName: "mtnStarting"
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 50
        Layout.preferredHeight: 50
        visible: view.screen.body === MtnPaymentPageState.Pending
        Accessible.role: Accessible.ProgressBar
        Accessible.name: Ui.t("progress_dialog_working")
        BusyIndicator {
            anchors.fill: parent
            running: parent.visible
            Accessible.ignored: true
        }
    }

    Text {
        Accessible.name: text
        textFormat: Text.PlainText
        Layout.fillWidth: true
        visible: view.screen.body === MtnPaymentPageState.Ready
        text: Ui.t("mtn_title")
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.family: Ui.fontFamily
        font.pixelSize: 15
        color: Ui.primary
    }

    // Enter sends the number, as the button under it does.
    PhoneField {
        id: phoneField
        objectName: "phoneField"
        Layout.fillWidth: true
        visible: view.screen.body === MtnPaymentPageState.Ready
        label: Ui.t("mtn_label_text")
        hint: Ui.t("mtn_hint_text")
        ownNumber: view.screen.ownNumber
        text: view.screen.phoneNumber
        onEdited: text => view.screen.phoneNumber = text
        onAccepted: view.screen.confirm()
    }

    SpinnerButton {
        objectName: "mtnConfirm"
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 260
        visible: view.screen.body === MtnPaymentPageState.Ready
        fill: Ui.primary
        busy: view.screen.isValidating
        opacity: busy ? 0.7 : 1
        label: Ui.t("mtn_confirm_phone")
        onClicked: view.screen.confirm()
    }

    Text {
        Accessible.name: text
        textFormat: Text.PlainText
        Layout.fillWidth: true
        visible: view.screen.body === MtnPaymentPageState.Ready
        text: Ui.t("mtn_when_confirm_phone")
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.family: Ui.fontFamily
        font.pixelSize: 14
        color: "#616161"
    }

    // Why the payment cannot go on, and the way back to the chooser.
    Rectangle {
        objectName: "mtnRefusal"
        Layout.fillWidth: true
        Layout.preferredHeight: refusal.implicitHeight + 32
        visible: view.refused
        radius: 12
        color: "#FFF3F0"
        border.width: 1
        border.color: "#FFCDD2"

        ColumnLayout {
            id: refusal
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 16
            spacing: 10
            Text {
                textFormat: Text.PlainText
                objectName: "mtnRefusalText"
                Layout.fillWidth: true
                text: Ui.t(view.screen.body === MtnPaymentPageState.WrongSim ? "mtn_wrong_sim"
                           : view.screen.body === MtnPaymentPageState.AlreadySubscribed
                             ? "mtn_already_subscribe_msg" : "mtn_something_went_wrong")
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.family: Ui.fontFamily
                font.pixelSize: 16
                color: "#212121"
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            ActionButton {
                id: refusalOk
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: Ui.t("ok")
                font.family: Ui.fontFamily
                font.pixelSize: 16
                Accessible.name: text
                onClicked: view.screen.leave()
            }
        }
    }
}

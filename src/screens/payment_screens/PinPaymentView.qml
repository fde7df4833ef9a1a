import QtQuick
import QtQuick.Layouts
import Qiro
import Qiro.Core

// The card of an operator whose PIN comes by SMS (Zain, Sudani): the phone step, the wave while
// the number is sent, then the PIN step. The texts are the channel's own keys. The keyboard starts
// in the number and moves to the PIN when it is asked for; Enter in the number sends it, Enter in
// the PIN confirms it.
PaymentCard {
    id: view

    required property PinPaymentPageState screen
    readonly property string prefix: view.screen.keyPrefix

    // Within this route's focus scope only: a dialog above keeps the keyboard.
    function placeFocus() {
        if (view.screen.showPinStep)
            pinField.input.focus = true
        else
            phoneField.input.focus = true
    }
    Connections {
        target: view.screen
        function onStepChanged() { view.placeFocus() }
    }
    Component.onCompleted: placeFocus()

    header: Ui.t(view.prefix + "_header")
    planLength: view.screen.planLength
    planPrice: view.screen.planPrice
    notice: view.screen.notice
    logo: view.screen.logo
    onCloseClicked: view.screen.closePage()

    Text {
        Accessible.name: text
        textFormat: Text.PlainText
        objectName: "phoneTitle"
        Layout.fillWidth: true
        visible: view.screen.showPhoneStep
        text: Ui.t(view.prefix + "_title")
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.family: Ui.fontFamily
        font.pixelSize: 15
        color: Ui.primary
    }
    Text {
        Accessible.name: text
        textFormat: Text.PlainText
        objectName: "smsTitle"
        Layout.fillWidth: true
        visible: view.screen.showPinStep
        text: Ui.t(view.prefix + "_sms_title")
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.family: Ui.fontFamily
        font.pixelSize: 15
        color: "#2E7D32"
    }
    Item {
        objectName: "waveSpinner"
        Layout.fillWidth: true
        Layout.preferredHeight: 50
        visible: view.screen.showProgress
        Accessible.role: Accessible.ProgressBar
        Accessible.name: Ui.t("progress_dialog_working")
        WaveSpinner {
            anchors.centerIn: parent
            size: 40
        }
    }
    PhoneField {
        id: phoneField
        objectName: "phoneField"
        Layout.fillWidth: true
        label: Ui.t(view.prefix + "_label_text")
        hint: Ui.t(view.prefix + "_hint_text")
        ownNumber: view.screen.ownNumber
        text: view.screen.phoneNumber
        onEdited: (text) => view.screen.phoneNumber = text
        onAccepted: view.screen.subscribe()
    }
    FormField {
        id: pinField
        objectName: "pinField"
        Layout.fillWidth: true
        visible: view.screen.showPinStep
        filled: true
        leftToRight: true
        inputHints: Qt.ImhDigitsOnly
        label: Ui.t(view.prefix + "_pin_label_text")
        hint: Ui.t(view.prefix + "_pin_hint_text")
        onEdited: (text) => view.screen.pin = text
        onAccepted: view.screen.confirm()
    }
    SpinnerButton {
        objectName: "subscribeButton"
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 260
        visible: view.screen.showPhoneStep
        fill: Ui.primary
        label: Ui.t(view.prefix + "_subscribe")
        onClicked: view.screen.subscribe()
    }
    SpinnerButton {
        objectName: "confirmButton"
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: 260
        visible: view.screen.showPinStep
        fill: Ui.primary
        busy: view.screen.isConfirming
        label: Ui.t(view.prefix + "_confirm_phone")
        onClicked: view.screen.confirm()
    }
}

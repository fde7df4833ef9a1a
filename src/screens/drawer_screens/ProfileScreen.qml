pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qiro
import Qiro.Core

// Name, e-mail, phone (read only), the interface language and the password change.
Rectangle {
    id: view

    required property ProfileScreenState screen

    color: Ui.background

    TitleBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        title: Ui.t("profile_header")
        onBackClicked: view.screen.closeScreen()
    }

    // The style's indicator tells a screen reader only that something is busy: the item around
    // it says what.
    Item {
        anchors.centerIn: parent
        width: busy.implicitWidth
        height: busy.implicitHeight
        visible: view.screen.loadState === LoadStatus.Waiting
        Accessible.role: Accessible.ProgressBar
        Accessible.name: Ui.t("progress_dialog_working")
        BusyIndicator {
            id: busy
            anchors.fill: parent
            running: parent.visible
            Accessible.ignored: true
        }
    }

    Column {
        anchors.centerIn: parent
        visible: view.screen.loadState === LoadStatus.Failed
        width: parent.width - 48
        spacing: 12
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "\ue000"
            font.family: Ui.iconFont
            font.pixelSize: 40
            color: Ui.error
            Accessible.ignored: true
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            text: Ui.t("connection_error_msg1")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Ui.fontFamily
            font.pixelSize: 16
            color: "#424242"
        }
    }

    Flickable {
        id: body
        visible: view.screen.loadState === LoadStatus.Loaded
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            anchors.horizontalCenter: parent.horizontalCenter
            y: 24
            width: Math.min(520, view.width - 48)
            spacing: 14

            // The picture with its pen badge (decoration only).
            Item {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 138
                Layout.preferredHeight: 138
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: Ui.background
                    border.color: "#22000000"
                    border.width: 1
                }
                CircleImage {
                    anchors.centerIn: parent
                    width: 130
                    height: 130
                    source: "qrc:/assets/images/userImage.jpg"
                }
                Rectangle {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    width: 40
                    height: 40
                    radius: 20
                    color: Ui.accent
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: "\ue3c9"
                        font.family: Ui.iconFont
                        font.pixelSize: 20
                        color: "white"
                        Accessible.ignored: true
                    }
                }
            }

            ActionButton {
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: Ui.t("profile_change_password")
                font.family: Ui.fontFamily
                Material.foreground: Ui.deepOrangeAccent
                Accessible.name: text
                onClicked: view.screen.openChangePassword()
            }

            FormField {
                id: nameField
                objectName: "nameField"
                Layout.fillWidth: true
                label: Ui.t("profile_full_name_label_text")
                hint: Ui.t("profile_full_name_hint_text")
                // A loaded name longer than the limit stays whole; the screen refuses edits
                // that would make it grow.
                counterLimit: view.screen.nameTypingLimit
                showCounter: true
                errorText: Ui.t("email_signup_signup_email_full_name_validate")
                showError: !view.screen.nameAccepted
                onEdited: (text) => {
                    if (!view.screen.setFullNameInput(text))
                        nameField.refuseEdit(view.screen.fullName)
                }
            }
            FormField {
                id: emailField
                Layout.fillWidth: true
                leftToRight: true
                label: Ui.t("profile_email_label_text")
                hint: Ui.t("profile_email_hint_text")
                inputHints: Qt.ImhEmailCharactersOnly
                errorText: Ui.t("email_signup_signup_email_address_validate")
                showError: !view.screen.emailAccepted
                onEdited: (text) => view.screen.setEmailInput(text)
            }
            FormField {
                id: phoneField
                Layout.fillWidth: true
                leftToRight: true
                enabled: false
                label: Ui.t("profile_phone_label_text")
                hint: Ui.t("profile_phone_hint_text")
            }

            Rectangle { Layout.fillWidth: true; height: 1; color: Ui.lightGrey }
            Text {
                Accessible.name: text
                textFormat: Text.PlainText
                Layout.topMargin: 30
                Layout.fillWidth: true
                text: Ui.t("select_language")
                horizontalAlignment: Text.AlignLeft
                font.family: Ui.fontFamily
                font.pixelSize: 16
                color: "#212121"
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                radius: 20
                color: "#EEEEEE"
                border.color: "#1F000000"
                ComboBox {
                    id: languageBox
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    flat: true
                    // Space, Enter and Return open the list; the arrow keys choose without it.
                    Accessible.name: Ui.t("select_language")
                    Keys.onReturnPressed: (event) => languageBox.openList(event)
                    Keys.onEnterPressed: (event) => languageBox.openList(event)
                    // An open list takes the key itself, for the entry it shows.
                    function openList(event) {
                        if (languageBox.popup.visible)
                            event.accepted = false
                        else
                            languageBox.popup.open()
                    }
                    FocusRing {
                        target: languageBox
                        shown: languageBox.visualFocus
                        radius: 20
                        anchors.leftMargin: -12
                        anchors.rightMargin: -12
                    }
                    // The style shows the chosen language in a text field that can never be edited;
                    // a screen reader hears the language as the list's value instead.
                    Binding {
                        target: languageBox.contentItem
                        property: "Accessible.ignored"
                        value: true
                    }
                    model: view.screen.languages
                    displayText: view.screen.language === "en" ? "English" : "العربية"
                    // Searched as a JavaScript array: this Qt's tools know no array methods of a
                    // C++ string list.
                    currentIndex: Math.max(0, Array.from(view.screen.languages).indexOf(view.screen.language))
                    font.family: Ui.fontFamily
                    font.pixelSize: 18
                    delegate: ItemDelegate {
                        id: languageEntry
                        required property string modelData
                        width: languageBox.width
                        text: modelData === "en" ? "English" : "العربية"
                        font.family: Ui.fontFamily
                        font.pixelSize: 18
                        Accessible.name: text
                        Accessible.onPressAction: if (enabled) languageEntry.clicked()
                    }
                    onActivated: (index) => view.screen.language = view.screen.languages[index]
                }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: Ui.lightGrey }

            // The data saver, stored as the switch turns.
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Accessible.ignored: true
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: Ui.t("profile_data_saver")
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        font.family: Ui.fontFamily
                        font.pixelSize: 16
                        color: "#212121"
                    }
                    Text {
                        Accessible.ignored: true
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: Ui.t("profile_data_saver_hint")
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        font.family: Ui.fontFamily
                        font.pixelSize: 13
                        color: "#757575"
                    }
                }
                Switch {
                    id: dataSaverSwitch
                    objectName: "dataSaverSwitch"
                    checked: view.screen.dataSaver
                    Material.accent: Ui.primary
                    Accessible.name: Ui.t("profile_data_saver")
                    Accessible.description: Ui.t("profile_data_saver_hint")
                    // A reader's press does what a click does.
                    Accessible.onPressAction: view.screen.dataSaver = !view.screen.dataSaver
                    onToggled: view.screen.dataSaver = dataSaverSwitch.checked
                    FocusRing {
                        target: dataSaverSwitch
                        shown: dataSaverSwitch.visualFocus
                        radius: height / 2
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: Ui.lightGrey }

            SpinnerButton {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                label: Ui.t("profile_confirm")
                busy: view.screen.updating
                onClicked: view.screen.confirm()
            }
        }
    }

    // The fields start with the loaded values; afterwards they keep what the student types.
    property bool filled: false
    function fillOnce() {
        if (filled || view.screen.loadState !== LoadStatus.Loaded)
            return
        filled = true
        nameField.text = view.screen.fullName
        emailField.text = view.screen.email
        phoneField.text = view.screen.phoneNumber
        // The form's first field takes the keyboard once it shows.
        nameField.input.focus = true
    }
    Component.onCompleted: fillOnce()
    Connections {
        target: view.screen
        function onChanged() { view.fillOnce() }
    }

    ScrollKeys {
        flickable: body
    }
}

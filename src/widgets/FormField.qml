import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qiro

// One labelled input of the account forms, with its error text under it. `password` masks the
// text with "•"; its menu offers paste and select-all only (a masked field never copies or cuts).
// A screen reader hears the label as the field's name and, while it shows, the error text as its
// description, so the complaint is heard where it belongs; Tab brings a ring around the box.
ColumnLayout {
    id: field

    property string label: ""
    property string hint: ""
    property string errorText: ""
    property bool showError: false
    property bool password: false
    property bool leftToRight: false
    property bool filled: true
    property string endIcon: ""
    property string endText: ""
    property int maximumLength: 32767
    property bool showCounter: false
    // The number after the counter's "/". A limit the program keeps for typing only goes here
    // instead of maximumLength, which would shorten a longer text the field is given.
    property int counterLimit: maximumLength
    property int inputHints: Qt.ImhNone
    property alias text: input.text
    property alias input: input

    // The student changed the text (not the program).
    signal edited(string text)
    signal accepted()

    // The program refused the student's last edit: the field shows `kept` again, with the
    // cursor back where the refused text would have begun.
    function refuseEdit(kept) {
        const cursor = input.cursorPosition - (input.length - kept.length)
        input.text = kept
        input.cursorPosition = Math.max(0, Math.min(cursor, kept.length))
    }

    spacing: 4

    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: field.label
        font.family: Ui.fontFamily
        font.pixelSize: 13
        color: field.showError ? Ui.error : "#616161"
        // The field itself is named by it.
        Accessible.ignored: true
    }

    Rectangle {
        id: box
        Layout.fillWidth: true
        Layout.preferredHeight: 48
        radius: field.filled ? 15 : 8
        color: field.filled ? "#EEEEEE" : "white"
        border.width: field.filled ? (field.showError ? 1 : 0) : 1
        border.color: field.showError ? Ui.error : (input.activeFocus ? Ui.accent : "#BDBDBD")
        opacity: field.enabled ? 1 : 0.6

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 8

            TextField {
                id: input
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                background: Item {}
                topPadding: 0
                bottomPadding: 0
                placeholderText: field.hint
                font.family: Ui.fontFamily
                font.pixelSize: 16
                maximumLength: field.maximumLength
                echoMode: field.password ? TextInput.Password : TextInput.Normal
                passwordCharacter: "\u2022"
                inputMethodHints: field.inputHints | (field.password ? Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText : Qt.ImhNone)
                LayoutMirroring.enabled: field.leftToRight ? false : Ui.rightToLeft
                horizontalAlignment: Text.AlignLeft
                selectByMouse: true
                // This Qt tells no name of a masked field, so its description says the label too.
                readonly property string spokenName: field.label !== "" ? field.label : field.hint
                readonly property string spokenDescription:
                    field.password ? (field.showError ? spokenName + ": " + field.errorText : spokenName)
                                   : (field.showError ? field.errorText : field.hint)
                Accessible.name: spokenName
                Accessible.passwordEdit: field.password
                Accessible.readOnly: input.readOnly
                // This Qt's text field writes its placeholder over the description when a screen
                // reader starts or the field is made; the field's own description is put back.
                onSpokenDescriptionChanged: Accessible.description = spokenDescription
                Accessible.onDescriptionChanged: {
                    if (Accessible.description !== spokenDescription)
                        Accessible.description = spokenDescription
                }
                Component.onCompleted: Accessible.description = spokenDescription
                onTextEdited: field.edited(text)
                onAccepted: field.accepted()

                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: fieldMenu.popup()
                }
                Menu {
                    id: fieldMenu
                    // A masked field offers no copy or cut: its text never leaves it.
                    MenuItem {
                        id: pasteItem
                        text: Ui.t("form_field_paste")
                        enabled: input.canPaste
                        Accessible.name: text
                        Accessible.onPressAction: if (enabled) pasteItem.clicked()
                        onTriggered: input.paste()
                    }
                    MenuItem {
                        id: selectAllItem
                        text: Ui.t("form_field_select_all")
                        Accessible.name: text
                        Accessible.onPressAction: if (enabled) selectAllItem.clicked()
                        onTriggered: input.selectAll()
                    }
                }
            }
            Text {
                Accessible.name: text
                textFormat: Text.PlainText
                visible: field.endText !== ""
                text: field.endText
                font.family: Ui.fontFamily
                font.pixelSize: 15
                color: "#757575"
            }
            Text {
                textFormat: Text.PlainText
                visible: field.endIcon !== ""
                text: field.endIcon
                font.family: Ui.iconFont
                font.pixelSize: 22
                color: "#757575"
                Accessible.ignored: true
            }
        }

        // Only when the keyboard brought the focus: a click into the field shows its caret alone.
        FocusRing {
            target: box
            shown: input.activeFocus && (input.focusReason === Qt.TabFocusReason
                                         || input.focusReason === Qt.BacktabFocusReason)
            radius: box.radius
        }
    }

    RowLayout {
        Layout.fillWidth: true
        visible: field.showError || field.showCounter
        Text {
            id: errorLine
            // An error that appears (a refused PIN, a field found wrong on sending) is read out
            // at once, wherever the focus is; the field's description keeps it afterwards.
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            onVisibleChanged: if (visible) ScreenReader.announce(errorLine)
            onTextChanged: if (visible) ScreenReader.announce(errorLine)
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: field.showError
            text: field.errorText
            wrapMode: Text.Wrap
            font.family: Ui.fontFamily
            font.pixelSize: 12
            color: Ui.error
        }
        Item { Layout.fillWidth: true; visible: !field.showError }
        Text {
            Accessible.name: text
            textFormat: Text.PlainText
            visible: field.showCounter
            text: input.length + "/" + field.counterLimit
            font.family: Ui.fontFamily
            font.pixelSize: 12
            color: "#757575"
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qiro

// One labelled input of the account forms, with its error text under it. `password` masks the
// text with "•"; its menu offers paste and select-all only (a masked field never copies or cuts).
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
    }

    Rectangle {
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
                        text: Ui.t("form_field_paste")
                        enabled: input.canPaste
                        onTriggered: input.paste()
                    }
                    MenuItem {
                        text: Ui.t("form_field_select_all")
                        onTriggered: input.selectAll()
                    }
                }
            }
            Text {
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
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        visible: field.showError || field.showCounter
        Text {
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
            textFormat: Text.PlainText
            visible: field.showCounter
            text: input.length + "/" + field.counterLimit
            font.family: Ui.fontFamily
            font.pixelSize: 12
            color: "#757575"
        }
    }
}

import QtQuick
import Qiro
import Qiro.Core

// Support contacts.
InfoScaffold {
    id: view

    required property HelpPageState screen
    infoPage: screen

    title: Ui.t("drawer_help")
    alwaysShowScrollBar: true

    Text {
        textFormat: Text.PlainText
        anchors.horizontalCenter: parent.horizontalCenter
        text: "\ue0c6"
        font.family: Ui.iconFont
        font.pixelSize: 60
        color: Ui.primary
        Accessible.ignored: true
    }
    Text {
        Accessible.name: text
        textFormat: Text.PlainText
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Ui.t("problem_or_inquiry")
        font.family: Ui.fontFamily
        font.pixelSize: 20
        font.weight: Font.Light
        font.underline: true
        color: "#212121"
    }
    Text {
        Accessible.name: text
        textFormat: Text.PlainText
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Ui.t("problem_or_inquiry_phone")
        font.family: Ui.fontFamily
        font.pixelSize: 15
        color: "#424242"
    }
    Repeater {
        model: view.screen.supportPhones
        Text {
            Accessible.name: text
            required property string modelData
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: modelData
            textFormat: Text.PlainText
            font.family: Ui.fontFamily
            font.pixelSize: 15
            font.italic: true
            font.letterSpacing: 3
            color: "#212121"
        }
    }
    Text {
        Accessible.name: text
        textFormat: Text.PlainText
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Ui.t("problem_or_inquiry_email")
        font.family: Ui.fontFamily
        font.pixelSize: 15
        color: "#424242"
    }
    Text {
        Accessible.name: text
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: view.screen.supportEmail
        textFormat: Text.PlainText
        font.family: Ui.fontFamily
        font.pixelSize: 15
        font.italic: true
        color: "#212121"
    }
}

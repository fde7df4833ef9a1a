import QtQuick
import Qiro
import Qiro.Core

// What Qiro is, and the version of this program.
InfoScaffold {
    id: view

    required property AboutUsPageState screen
    infoPage: screen

    title: Ui.t("about_us")

    Image {
        anchors.horizontalCenter: parent.horizontalCenter
        height: 200
        width: parent.width
        source: "qrc:/assets/images/logo.png"
        sourceSize.height: 400
        fillMode: Image.PreserveAspectFit
        Accessible.ignored: true
    }
    Text {
        Accessible.name: text
        textFormat: Text.PlainText
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Ui.t("qiro_about_title")
        font.family: Ui.fontFamily
        font.pixelSize: 22
        font.bold: true
        color: "#212121"
    }
    Text {
        Accessible.name: text
        textFormat: Text.PlainText
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: Ui.t("about_us_desc")
        font.family: Ui.fontFamily
        font.pixelSize: 16
        lineHeight: 1.3
        color: "#424242"
    }
    Text {
        Accessible.name: text
        textFormat: Text.PlainText
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: view.screen.appVersion
        font.family: Ui.fontFamily
        font.pixelSize: 15
        color: Ui.grey
    }
}

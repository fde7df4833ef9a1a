import QtQuick
import Qiro
import Qiro.Core

// Four steps to a subscription.
InfoScaffold {
    id: view

    required property HowToSubscribePageState screen
    infoPage: screen

    title: Ui.t("how_to_subscribe")
    alwaysShowScrollBar: true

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
    Repeater {
        model: ["how_to_subscribe_guide_1", "how_to_subscribe_guide_2", "how_to_subscribe_guide_3",
                "how_to_subscribe_guide_4"]
        Text {
            Accessible.name: text
            textFormat: Text.PlainText
            required property string modelData
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            text: Ui.t(modelData)
            font.family: Ui.fontFamily
            font.pixelSize: 16
            lineHeight: 1.3
            color: "#424242"
        }
    }
}

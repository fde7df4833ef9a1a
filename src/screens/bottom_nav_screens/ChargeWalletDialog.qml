import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import Qiro
import Qiro.Core

// Ways to top up the wallet: mBok.
Rectangle {
    id: view

    required property ChargeWalletDialogState screen

    width: Math.min(440, (Window.window ? Window.window.width : 800) - 48)
    height: content.implicitHeight + 32
    radius: 12
    color: "white"

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: Ui.t("wallet_charge_wallet_using")
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                font.family: Ui.fontFamily
                font.pixelSize: 16
                color: "#212121"
            }
            Text {
                textFormat: Text.PlainText
                text: "\ue5cd"
                font.family: Ui.iconFont
                font.pixelSize: 24
                color: "#424242"
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8
                    cursorShape: Qt.PointingHandCursor
                    onClicked: view.screen.closeScreen()
                }
            }
        }
        ItemDelegate {
            Layout.fillWidth: true
            height: 66
            onClicked: view.screen.openMbokGuide()
            contentItem: RowLayout {
                spacing: 12
                Image {
                    Layout.preferredWidth: 50
                    Layout.preferredHeight: 50
                    source: "qrc:/assets/payment_image/mbok.png"
                    sourceSize.width: 100
                    sourceSize.height: 100
                    fillMode: Image.PreserveAspectFit
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: Ui.t("wallet_charge_wallet_using_mbok")
                    horizontalAlignment: Text.AlignLeft
                    font.family: Ui.fontFamily
                    font.pixelSize: 16
                    color: "#212121"
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: Ui.lightGrey
        }
    }
}

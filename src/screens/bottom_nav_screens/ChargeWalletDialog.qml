import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import Qiro
import Qiro.Core

// Ways to top up the wallet: mBok. The dialog itself takes the keyboard when it opens; Tab goes
// on to its close icon and its option.
Rectangle {
    id: view

    required property ChargeWalletDialogState screen

    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: Ui.t("wallet_charge_wallet_using")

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
                Accessible.name: text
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
                Accessible.ignored: true
                Pressable {
                    anchors.fill: parent
                    anchors.margins: -8
                    text: Ui.t("progress_dialog_close")
                    focusRadius: width / 2
                    onClicked: view.screen.closeScreen()
                    HoverHandler {
                        cursorShape: Qt.PointingHandCursor
                    }
                }
            }
        }
        ItemDelegate {
            id: mbokOption
            Layout.fillWidth: true
            height: 66
            text: Ui.t("wallet_charge_wallet_using_mbok")
            focusPolicy: Qt.StrongFocus
            Accessible.name: text
            Accessible.onPressAction: if (enabled) view.screen.openMbokGuide()
            Keys.onReturnPressed: view.screen.openMbokGuide()
            Keys.onEnterPressed: view.screen.openMbokGuide()
            onClicked: view.screen.openMbokGuide()
            FocusRing {
                target: mbokOption
                shown: mbokOption.visualFocus
            }
            contentItem: RowLayout {
                spacing: 12
                Image {
                    Layout.preferredWidth: 50
                    Layout.preferredHeight: 50
                    source: "qrc:/assets/payment_image/mbok.png"
                    sourceSize.width: 100
                    sourceSize.height: 100
                    fillMode: Image.PreserveAspectFit
                    Accessible.ignored: true
                }
                // The option is named by it.
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    Accessible.ignored: true
                    text: mbokOption.text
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

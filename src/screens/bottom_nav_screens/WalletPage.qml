pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import Qiro
import Qiro.Core

// The wallet tab: sign-in card when signed out; otherwise the wallet card, the charge button
// and the recent transactions (a sweeping placeholder until the first answer). The transactions
// are one stop for Tab, and the arrow keys go through them one by one.
Rectangle {
    id: view

    required property WalletPageState page
    // The page's state goes before this view when the main screen is rebuilt or closes; until
    // the view follows, it reads blank values.
    readonly property int code: page ? page.code : 0
    readonly property int viewState: page ? page.viewState : LoadStatus.Waiting
    readonly property bool shown: page ? page.shown : false
    readonly property string phoneNumber: page ? page.phoneNumber : ""
    readonly property string fullName: page ? page.fullName : ""
    readonly property string balanceText: page ? page.balanceText : ""
    readonly property var transactions: page ? page.transactions : []
    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property real windowHeight: Window.window ? Window.window.height : height

    color: "#FAFAFA"

    // Drawn anew: when shown (the page itself hears of tab changes), resized or when the
    // language changes.
    Component.onCompleted: if (view.page && view.shown) view.page.draw()
    Connections {
        target: Tr
        function onChanged() { if (view.page && view.shown) view.page.draw() }
    }
    Timer {
        id: resizeDraw
        interval: 300
        onTriggered: if (view.page && view.shown) view.page.draw()
    }
    onWidthChanged: if (view.page && view.code === 200 && view.viewState !== LoadStatus.Waiting) resizeDraw.restart()

    // Title bar.
    Item {
        id: appBar
        visible: view.code === 200 ? view.viewState !== LoadStatus.Failed : view.code === 401
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 56

        Text {
            Accessible.name: text
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: Ui.t("wallet")
            font.family: Ui.fontFamily
            font.pixelSize: 22
            font.bold: true
            color: "#8A000000"
        }
        Rectangle {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: parent.height - 8
            height: width
            radius: 8
            clip: true
            color: "transparent"
            Image {
                anchors.fill: parent
                source: "qrc:/assets/images/black_white_logo.png"
                sourceSize.width: 96
                sourceSize.height: 96
                fillMode: Image.PreserveAspectFit
                Accessible.ignored: true
            }
            // The logo fetches the wallet again.
            Pressable {
                anchors.fill: parent
                text: Ui.t("wallet_refresh")
                focusRadius: 8
                onClicked: view.page.draw()
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }
    }

    // Signed out: sign in first.
    Rectangle {
        visible: view.code === 401
        anchors.centerIn: parent
        anchors.verticalCenterOffset: appBar.height / 2
        width: Math.min(view.width - 48, Math.max(420, view.windowWidth * 0.55))
        height: 400
        radius: 15
        color: "white"
        border.color: "#1F000000"

        ColumnLayout {
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 14
            Text {
                Accessible.name: text
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: Ui.t("wallet_login")
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.family: Ui.fontFamily
                font.pixelSize: 24
                color: "#212121"
            }
            Text {
                Accessible.name: text
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: Ui.t("wallet_login_or_signup_first")
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.family: Ui.fontFamily
                font.pixelSize: 16
                color: "#616161"
            }
            SpinnerButton {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(parent.width, view.windowWidth * 0.5)
                fill: "#43A047"
                glyph: "\ue0cd"
                label: Ui.t("wallet_make_account_phone")
                onClicked: view.page.openPhoneLogin()
            }
            Text {
                Accessible.name: text
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: Ui.t("wallet_make_account_or")
                horizontalAlignment: Text.AlignHCenter
                font.family: Ui.fontFamily
                font.pixelSize: 18
                font.bold: true
                color: "#424242"
            }
            SpinnerButton {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(parent.width, view.windowWidth * 0.5)
                fill: Ui.deepOrangeAccent
                glyph: "\ue0e6"
                label: Ui.t("wallet_make_account_email")
                onClicked: view.page.openEmailLogin()
            }
        }
    }

    // The request failed.
    Column {
        visible: view.code === 200 && view.viewState === LoadStatus.Failed
        anchors.centerIn: parent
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

    // Waiting or the wallet: two halves.
    RowLayout {
        visible: view.code === 200 && view.viewState !== LoadStatus.Failed
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 0

        readonly property bool waiting: view.viewState === LoadStatus.Waiting

        // The card and the charge button.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                anchors.centerIn: parent
                spacing: 24

                Item {
                    id: walletCard
                    width: view.windowWidth * 0.4
                    height: Math.min(view.windowHeight * 0.4, width * 0.63)

                    Image {
                        anchors.fill: parent
                        source: "qrc:/assets/images/credit_card.png"
                        sourceSize.width: 900
                        fillMode: Image.Stretch
                        Accessible.ignored: true
                    }
                    // What the sweeping placeholders mean, for a screen reader.
                    Item {
                        anchors.fill: parent
                        visible: view.viewState === LoadStatus.Waiting
                        Accessible.role: Accessible.ProgressBar
                        Accessible.name: Ui.t("progress_dialog_working")
                    }
                    Column {
                        visible: view.viewState === LoadStatus.Loaded
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.margins: 18
                        anchors.right: balance.left
                        spacing: 4
                        Text {
                            Accessible.name: text
                            textFormat: Text.PlainText
                            width: parent.width
                            text: view.phoneNumber
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                            font.family: Ui.fontFamily
                            font.pixelSize: 24
                            font.bold: true
                            font.italic: true
                            color: "white"
                        }
                        Text {
                            Accessible.name: text
                            textFormat: Text.PlainText
                            width: parent.width
                            text: view.fullName
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                            font.family: Ui.fontFamily
                            font.pixelSize: 20
                            color: "white"
                        }
                    }
                    Column {
                        id: balance
                        visible: view.viewState === LoadStatus.Loaded
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 18
                        spacing: 2
                        Text {
                            Accessible.name: text
                            textFormat: Text.PlainText
                            anchors.right: parent.right
                            text: Ui.t("wallet_balance")
                            font.family: Ui.fontFamily
                            font.pixelSize: 16
                            color: "white"
                        }
                        Text {
                            Accessible.name: text
                            textFormat: Text.PlainText
                            anchors.right: parent.right
                            text: view.balanceText + " " + Ui.t("wallet_balance_SDG")
                            font.family: Ui.fontFamily
                            font.pixelSize: 24
                            font.bold: true
                            color: "white"
                        }
                    }
                    Sweep { anchors.fill: parent; visible: view.viewState === LoadStatus.Waiting; radius: 12 }
                }

                SpinnerButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: Ui.t("charging_wallet")
                    enabled: view.viewState === LoadStatus.Loaded
                    onClicked: view.page.openChargeDialog()
                    Sweep { anchors.fill: parent; visible: view.viewState === LoadStatus.Waiting; radius: 10 }
                }
            }
        }

        // Recent transactions.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                anchors.centerIn: parent
                width: view.windowWidth * 0.45
                height: parent.height - 32
                spacing: 12

                Text {
                    Accessible.name: text
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: Ui.t("wallet_recent_transactions")
                    horizontalAlignment: Text.AlignLeft
                    font.family: Ui.fontFamily
                    font.pixelSize: 24
                    font.bold: true
                    font.italic: true
                    color: "#8A000000"
                }
                ListView {
                    id: list
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: 10
                    interactive: view.viewState === LoadStatus.Loaded
                    // One stop for Tab, at the current row; the keys below go from row to row.
                    activeFocusOnTab: view.viewState === LoadStatus.Loaded && count > 0
                    keyNavigationEnabled: false
                    Accessible.role: Accessible.List
                    Accessible.name: Ui.t("wallet_recent_transactions")
                    Accessible.ignored: view.viewState === LoadStatus.Waiting
                    model: view.viewState === LoadStatus.Waiting ? 10 : view.transactions

                    // To the row `index`, kept in sight; past either end the keyboard stays.
                    function focusRow(index) {
                        if (index < 0 || index >= list.count)
                            return
                        // The view makes its current row at once, where a row out of sight may
                        // not be there yet.
                        list.currentIndex = index
                        list.positionViewAtIndex(index, ListView.Contain)
                        if (list.currentItem)
                            list.currentItem.forceActiveFocus(Qt.TabFocusReason)
                    }
                    ScrollBar.vertical: ScrollBar {
                        policy: ScrollBar.AlwaysOn
                        interactive: true
                        contentItem: Rectangle { implicitWidth: 10; radius: 20; color: "#9E9E9E" }
                        background: Rectangle { implicitWidth: 10; radius: 20; color: "#EEEEEE" }
                    }
                    delegate: Rectangle {
                        id: row
                        required property var modelData
                        required property int index
                        readonly property bool placeholder: view.viewState === LoadStatus.Waiting
                        readonly property string amountText:
                            (row.placeholder ? "" : row.modelData.amount + " ") + Ui.t("wallet_balance_SDG")
                        width: list.width - 18
                        height: 90
                        radius: 15
                        color: "white"
                        border.color: "#14000000"
                        // A row does nothing when pressed: it is read, not acted on. Its texts are
                        // heard as one line.
                        Accessible.role: Accessible.StaticText
                        Accessible.name: row.placeholder ? ""
                                         : Ui.t("wallet_deposit") + ", " + row.modelData.creationDate + ", " + row.amountText
                        Accessible.ignored: row.placeholder
                        Keys.onUpPressed: list.focusRow(row.index - 1)
                        Keys.onDownPressed: list.focusRow(row.index + 1)
                        Keys.onPressed: (event) => {
                            if (event.key === Qt.Key_Home)
                                list.focusRow(0)
                            else if (event.key === Qt.Key_End)
                                list.focusRow(list.count - 1)
                            else
                                return
                            event.accepted = true
                        }

                        FocusRing {
                            target: row
                            radius: row.radius
                            anchors.margins: 2
                        }

                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 12
                            anchors.rightMargin: 16
                            spacing: 12
                            Text {
                                textFormat: Text.PlainText
                                text: "\ue850"
                                font.family: Ui.iconFont
                                font.pixelSize: 60
                                color: "#43A047"
                                Accessible.ignored: true
                            }
                            Column {
                                Layout.fillWidth: true
                                spacing: 4
                                Text {
                                    textFormat: Text.PlainText
                                    text: Ui.t("wallet_deposit")
                                    font.family: Ui.fontFamily
                                    font.pixelSize: 18
                                    font.bold: true
                                    font.italic: true
                                    color: "#43A047"
                                    Accessible.ignored: true
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    visible: !row.placeholder
                                    text: row.placeholder ? "" : row.modelData.creationDate
                                    font.family: Ui.fontFamily
                                    font.pixelSize: 14
                                    color: Ui.grey
                                    Accessible.ignored: true
                                }
                            }
                            Text {
                                textFormat: Text.PlainText
                                Accessible.ignored: true
                                text: row.amountText
                                font.family: Ui.fontFamily
                                font.pixelSize: 18
                                font.bold: true
                                font.italic: true
                                color: "#43A047"
                            }
                        }
                        Sweep { anchors.fill: parent; visible: row.placeholder; radius: 15 }
                    }
                }
            }
        }
    }
}

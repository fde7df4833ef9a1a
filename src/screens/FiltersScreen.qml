pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qiro
import Qiro.Core

// The filters: a study path, then one of its classes, and "apply".
Rectangle {
    id: view

    required property FiltersScreenState screen

    color: Ui.pageBackground

    // The keyboard starts on the close button; Tab goes on to the two fields and "apply".
    focus: true
    Component.onCompleted: closeButton.focus = true

    component FilterField: ComboBox {
        id: field
        property bool empty: false
        Layout.fillWidth: true
        Layout.preferredHeight: 40
        textRole: "text"
        font.family: Ui.fontFamily
        font.pixelSize: 16
        displayText: empty ? "" : currentText

        background: Item {
            Rectangle {
                anchors.fill: parent
                anchors.topMargin: 2
                anchors.bottomMargin: -2
                radius: 20
                color: "#29000000"
            }
            Rectangle {
                anchors.fill: parent
                radius: 20
                color: field.enabled ? "#EEEEEE" : "#F5F5F5"
            }
        }
        contentItem: Text {
            textFormat: Text.PlainText
            leftPadding: 20
            rightPadding: 8
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            text: field.displayText
            font: field.font
            color: field.enabled ? "black" : Ui.grey
        }
        indicator: Text {
            textFormat: Text.PlainText
            x: field.mirrored ? 12 : field.width - width - 12
            anchors.verticalCenter: parent.verticalCenter
            text: "\ue5c5"
            font.family: Ui.iconFont
            font.pixelSize: 26
            color: field.enabled ? Ui.primary : Ui.lightGrey
            Accessible.ignored: true
        }
        delegate: Component {
            ItemDelegate {
                id: entry
                required property var modelData
                required property int index
                width: field.width
                highlighted: field.highlightedIndex === index
                // A click on an entry chooses it (the box hears the entry's click); so does the
                // reader's press.
                Accessible.name: entry.modelData.text
                Accessible.selectable: true
                Accessible.selected: field.currentIndex === entry.index
                Accessible.onPressAction: if (enabled) entry.clicked()
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: entry.modelData.text
                    font.family: Ui.fontFamily
                    font.pixelSize: 16
                    color: entry.modelData.isAll ? Ui.primary : "#212121"
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                    Accessible.ignored: true
                }
            }
        }
        FocusRing {
            target: field
            shown: field.visualFocus
            radius: 20
        }
    }

    // Title strip.
    Rectangle {
        id: strip
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 60
        color: Ui.pageBackground
        z: 1

        Rectangle {
            anchors.top: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            height: 4
            gradient: Gradient {
                GradientStop { position: 0; color: "#1A000000" }
                GradientStop { position: 1; color: "#00000000" }
            }
        }
        RoundIconButton {
            id: closeButton
            objectName: "filtersClose"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: Ui.t("progress_dialog_close")
            glyph: "\ue5cd"
            onClicked: view.screen.closeWithNothing()
        }
        SpokenText {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: Ui.t("filters_home")
            font.family: Ui.fontFamily
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: "#212121"
        }
    }

    Flickable {
        id: content
        anchors.top: strip.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: applyArea.top
        contentHeight: fields.implicitHeight + 60
        clip: true

        BusySpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 30
            width: 30
            height: 30
            visible: view.screen.loadState === LoadStatus.Waiting
            running: visible
            Material.accent: Ui.primary
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            y: 30
            visible: view.screen.loadState === LoadStatus.Failed
            text: "\ue000"
            font.family: Ui.iconFont
            font.pixelSize: 30
            color: Ui.error
            // The only sign that the filters did not load: a reader says why, not the glyph.
            Accessible.role: Accessible.AlertMessage
            Accessible.name: Ui.t("connection_error_msg1")
        }

        ColumnLayout {
            id: fields
            visible: view.screen.loadState === LoadStatus.Loaded
            x: Math.max(16, (content.width - width) / 2)
            width: Math.min(content.width - 32, 640)
            y: 30
            spacing: 12

            SpokenText {
                textFormat: Text.PlainText
                text: Ui.t("select_curriculum")
                font.family: Ui.fontFamily
                font.pixelSize: 16
                font.weight: Font.Medium
                color: "#424242"
            }
            FilterField {
                id: pathField
                objectName: "pathField"
                Accessible.name: Ui.t("select_curriculum")
                model: view.screen.pathEntries
                currentIndex: view.screen.pathIndex
                onActivated: (index) => view.screen.choosePath(index)
            }
            Rectangle { Layout.fillWidth: true; Layout.topMargin: 12; height: 1; color: "#E0E0E0" }
            SpokenText {
                textFormat: Text.PlainText
                Layout.topMargin: 18
                text: Ui.t("select_class")
                font.family: Ui.fontFamily
                font.pixelSize: 16
                font.weight: Font.Medium
                color: "#424242"
            }
            FilterField {
                id: classField
                objectName: "classField"
                Accessible.name: Ui.t("select_class")
                model: view.screen.classEntries
                enabled: view.screen.classMenuEnabled
                empty: view.screen.classIndex < 0
                currentIndex: Math.max(0, view.screen.classIndex)
                onActivated: (index) => view.screen.chooseClass(index)
            }
            Rectangle { Layout.fillWidth: true; Layout.topMargin: 12; height: 1; color: "#E0E0E0" }
            Rectangle { Layout.fillWidth: true; height: 1; color: "#E0E0E0" }
        }
    }

    Item {
        id: applyArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 48 + 16 + 16

        Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: "#E0E0E0" }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            height: 48
            radius: 24
            color: applyMouse.pressed ? Qt.darker(Ui.primary, 1.1) : Ui.primary
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: Ui.t("apply")
                color: "white"
                font.family: Ui.fontFamily
                font.pixelSize: 18
                font.weight: Font.Medium
                Accessible.ignored: true
            }
            Pressable {
                id: applyMouse
                objectName: "applyButton"
                anchors.fill: parent
                text: Ui.t("apply")
                focusRadius: 24
                onClicked: view.screen.apply()

                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }
    }
}

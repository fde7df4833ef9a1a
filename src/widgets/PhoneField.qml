import QtQuick
import Qiro

// The phone number of the operators' payment screens. A signed-in student's own number is shown
// as it is and cannot be changed, since the payment belongs to that account; anyone else types one.
FormField {
    id: phone

    // The signed-in student's number, or "" for a student who types one.
    property string ownNumber: ""
    readonly property bool locked: ownNumber !== ""

    filled: true
    leftToRight: true
    inputHints: Qt.ImhDialableCharactersOnly
    input.readOnly: locked
    Component.onCompleted: if (locked) text = ownNumber
}

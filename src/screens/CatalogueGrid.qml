import QtQuick
import Qiro.Core

// The catalogue's grid of courses, with what its header reads from it.
GridView {
    required property AllCoursePageState page

    // The header's search field has the keyboard (the header tells the page through the grid).
    property bool searchFieldFocused: false

    // The header asks for the focus to leave the search field.
    signal releaseFocus()
}

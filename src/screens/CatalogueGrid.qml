import QtQuick
import Qiro.Core

// The catalogue's grid of courses, with what its header reads from it.
GridView {
    required property AllCoursePageState page

    // The header asks for the focus to leave the search field.
    signal releaseFocus()
}

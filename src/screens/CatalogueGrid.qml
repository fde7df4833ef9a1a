import QtQuick
import Qiro.Core

// The catalogue's grid of courses, with what its header reads from it.
GridView {
    required property AllCoursePageState page

    // The header's search field has the keyboard (the header tells the page through the grid).
    property bool searchFieldFocused: false
    // The header's control that last had the keyboard, and whether the keyboard is on the tiles.
    // A new list of courses makes the grid hand its focus to a tile, which would take it from the
    // header (the header lies inside the grid); the page gives it back.
    property Item headerFocus: null
    property bool inTiles: false

    // The header asks for the focus to leave the search field.
    signal releaseFocus()
}

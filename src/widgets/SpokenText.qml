import QtQuick

// A text that a screen reader reads out. This Qt hands a plain Text to assistive technology only
// when the Text is given an accessible role and name, so a text that means something to the
// student (a title, a message, a count, a time) is one of these; a label that a control already
// speaks, or a decoration, is a plain Text with Accessible.ignored.
Text {
    id: text

    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: text.text
    // An empty text says nothing, and is no stop for a reader.
    Accessible.ignored: text.text === ""
}

pragma Singleton
import QtQuick
import Qiro.Core

// Colours, type and texts for every view, so a view never hard-codes what the theme decides.
QtObject {
    readonly property color primary: App.theme.primary
    readonly property color accent: App.theme.accent
    readonly property color deepOrangeAccent: App.theme.deepOrangeAccent
    readonly property color pageBackground: App.theme.pageBackground
    readonly property color background: App.theme.background
    readonly property color error: App.theme.error
    readonly property color lightGreen: "#8BC34A"
    readonly property color darkGreyBlue: "#3A5160"
    readonly property color grey: "#9E9E9E"
    readonly property color lightGrey: "#E0E0E0"
    readonly property string fontFamily: App.theme.fontFamily
    readonly property string iconFont: "Material Icons"
    readonly property string awesomeFont: "FontAwesome"
    readonly property bool rightToLeft: App.rightToLeft

    // A picture that flies from where it was clicked to its place on the screen that opens
    // (a course tile's picture to the course screen). The tile launches it just before the
    // screen is pushed; the screen's picture lands it once laid out. See HeroFlight.qml.
    signal heroLaunched(url source, rect from)
    signal heroLanding(Item target)
    function launchHero(source, item) {
        heroLaunched(source, item.mapToItem(null, 0, 0, item.width, item.height))
    }
    function landHero(target) {
        heroLanding(target)
    }

    // Gives `item` the focus within the view `within`, as if the keyboard had left it there: each
    // focus scope on the way, down from the view, holds the next. Nothing moves the keyboard away
    // from another route: the view's route hands the focus on when it is on top.
    function focusWithin(item, within) {
        const chain = []
        for (let up = item; up && up !== within; up = up.parent)
            chain.unshift(up)
        for (const link of chain)
            link.focus = true
    }

    // The text of a key in the current language. Reading the revision makes every binding
    // that calls this evaluate again when the language changes.
    function t(key) {
        return Tr.revision >= 0 ? Tr.text(key) : ""
    }
}

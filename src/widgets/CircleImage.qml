import QtQuick

// A picture cropped to fill a circle: the student's picture, which says nothing a screen reader
// could tell, so it passes over it.
Canvas {
    id: canvas

    property url source
    // A Canvas draws from a picture's decoded pixels, which the program lets go of once an Image
    // has put that picture in a texture; an Image showing the same address shares them. Under an
    // address with a fragment of its own (the same file, the same request) the Canvas keeps a
    // copy no Image shares.
    readonly property url drawn: String(source).length > 0 ? String(source) + "#round" : ""

    Accessible.ignored: true

    onDrawnChanged: loadImage(drawn)
    onImageLoaded: requestPaint()
    onWidthChanged: requestPaint()
    Component.onCompleted: loadImage(drawn)

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        if (!isImageLoaded(drawn))
            return
        ctx.save()
        ctx.beginPath()
        ctx.arc(width / 2, height / 2, Math.min(width, height) / 2, 0, 2 * Math.PI)
        ctx.closePath()
        ctx.clip()
        ctx.drawImage(drawn, 0, 0, width, height)
        ctx.restore()
    }
}

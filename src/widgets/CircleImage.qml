import QtQuick

// A picture cropped to fill a circle: the student's picture, which says nothing a screen reader
// could tell, so it passes over it.
Canvas {
    id: canvas

    property url source

    Accessible.ignored: true

    onSourceChanged: loadImage(source)
    onImageLoaded: requestPaint()
    onWidthChanged: requestPaint()
    Component.onCompleted: loadImage(source)

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        if (!isImageLoaded(source))
            return
        ctx.save()
        ctx.beginPath()
        ctx.arc(width / 2, height / 2, Math.min(width, height) / 2, 0, 2 * Math.PI)
        ctx.closePath()
        ctx.clip()
        ctx.drawImage(source, 0, 0, width, height)
        ctx.restore()
    }
}

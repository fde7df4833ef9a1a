import QtQuick
import Qiro

// Carries a picture from the place it was clicked to its place on the next screen, so the
// student sees where the new screen came from. The landing picture stays hidden during the
// flight and shows itself when the flyer arrives. The flight follows the target while its
// screen is still laying itself out, so a late layout never makes it jump.
Item {
    id: flight

    property url source
    property rect from
    property Item target: null
    property double launchedAt: 0
    // How long a launched picture waits for its landing place before it is forgotten.
    readonly property int patienceMs: 1000

    enabled: false

    Connections {
        target: Ui
        function onHeroLaunched(source, from) {
            flight.finish()
            flight.source = source
            flight.from = from
            flight.launchedAt = Date.now()
        }
        function onHeroLanding(target) {
            if (flight.launchedAt === 0 || Date.now() - flight.launchedAt > flight.patienceMs
                    || String(target.source) !== String(flight.source)) {
                flight.launchedAt = 0
                return
            }
            flight.launchedAt = 0
            flight.target = target
            target.opacity = 0
            flyer.progress = 0
            flyer.visible = true
            flying.restart()
        }
    }

    function finish() {
        flying.stop()
        flyer.visible = false
        if (target)
            target.opacity = 1
        target = null
    }

    Image {
        id: flyer
        objectName: "heroFlyer"

        // From 0 to 1 along the flight; the animation below drives it.
        property real progress
        readonly property rect to: {
            // Re-read on every step: the target may still be moving into place.
            progress
            return flight.target ? flight.target.mapToItem(null, 0, 0, flight.target.width,
                                                           flight.target.height)
                                 : flight.from
        }

        visible: false
        source: flight.source
        // The tile's own decoded size, so the flyer is the tile's picture from the cache.
        sourceSize.width: Math.ceil(480 * Screen.devicePixelRatio)
        asynchronous: false
        cache: true
        fillMode: Image.PreserveAspectCrop
        x: flight.from.x + (to.x - flight.from.x) * progress
        y: flight.from.y + (to.y - flight.from.y) * progress
        width: flight.from.width + (to.width - flight.from.width) * progress
        height: flight.from.height + (to.height - flight.from.height) * progress

        NumberAnimation on progress {
            id: flying
            running: false
            from: 0
            to: 1
            duration: 300
            easing.type: Easing.InOutCubic
            onFinished: flight.finish()
        }
    }
}

import QtQuick

// A grey highlight sweeping across a placeholder while its content loads.
Rectangle {
    id: sweep

    color: "#33BDBDBD"
    clip: true

    Rectangle {
        id: band
        width: sweep.width * 0.35
        height: sweep.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "#00FFFFFF" }
            GradientStop { position: 0.5; color: "#88E0E0E0" }
            GradientStop { position: 1.0; color: "#00FFFFFF" }
        }
        NumberAnimation on x {
            running: sweep.visible
            loops: Animation.Infinite
            from: -band.width
            to: sweep.width
            duration: 1200
        }
    }
}

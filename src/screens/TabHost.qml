import QtQuick
import Qiro.Core

// One tab of the main screen: the view its page state names, given that state as "page".
// A tab without a page shows nothing.
Item {
    id: host

    property TabPageState page: null

    Loader {
        id: loader
        anchors.fill: parent
    }

    function reload() {
        if (host.page)
            loader.setSource(host.page.viewUrl, { "page": host.page })
        else
            loader.source = ""
    }

    onPageChanged: reload()
    Component.onCompleted: reload()
}

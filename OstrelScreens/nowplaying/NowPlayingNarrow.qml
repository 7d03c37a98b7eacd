import QtQuick
import Ostrel.UI
import Ostrel.Screens

// Now Playing below 800 wide: one column filling the page under the top row; the queue and lyrics
// buttons push their side page.
Item {
    id: root
    required property SessionModel session
    property Component playOn: null
    property bool isPlayOnHost: true

    NowPlayingColumn {
        anchors.fill: parent
        session: root.session
        playOn: root.playOn
        isPlayOnHost: root.isPlayOnHost
    }
    NowPlayingTopBar {
        width: parent.width
        session: root.session
    }
}

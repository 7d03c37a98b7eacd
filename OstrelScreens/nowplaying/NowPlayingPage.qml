import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The Now Playing page over the artwork wash: the narrow column below 800 wide, the wide player with
// its side pane from 800 (the page reads its own fold). `presentsPlayOn`: this copy of the page is the
// one a side page shows in a wide window. `isPlayOnHost` tells the play-on button whether it presents
// the chooser itself: the copy shown by a side page, the page with no side page, or a narrow page.
// The root page (not the copy) looks up the year of the playing album whenever the album changes.
FoldReader {
    id: root
    required property SessionModel session
    property bool presentsPlayOn: false
    property Component playOn: null
    readonly property NowPlayingModel model: session.nowPlaying
    readonly property bool isWide: probe.OstrelEnvironment.fold !== undefined
    readonly property bool isPlayOnHost: presentsPlayOn || model.path.length === 0 || !isWide
    readonly property Item layout: arrangement.item
    readonly property string albumID: model.albumID

    onAlbumIDChanged: if (!presentsPlayOn) model.followAlbum(albumID)
    Component.onCompleted: if (!presentsPlayOn) model.followAlbum(albumID)
    Component.onDestruction: if (!presentsPlayOn) model.stopFollowingAlbum()

    OstrelWash {
        anchors.fill: parent
        palette: root.session.wash.palette
        muted: false
    }
    Item {
        id: probe
        anchors.fill: parent
    }
    Loader {
        id: arrangement
        anchors.fill: parent
        sourceComponent: root.isWide ? wide : narrow
    }
    Component {
        id: wide
        NowPlayingWide {
            session: root.session
            playOn: root.playOn
            isPlayOnHost: root.isPlayOnHost
        }
    }
    Component {
        id: narrow
        NowPlayingNarrow {
            session: root.session
            playOn: root.playOn
            isPlayOnHost: root.isPlayOnHost
        }
    }
}

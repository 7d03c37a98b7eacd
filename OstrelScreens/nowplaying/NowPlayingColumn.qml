import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The player column of Now Playing, top to bottom: 60 clear for the top row, the cover, the track
// details, the scrubber and the controls; padded 24 at the sides and the bottom. Parts tied to
// playback are drawn faint while the chosen remote player cannot be reached; with nothing playing the
// scrubber is disabled and drawn faint too.
Item {
    id: root
    required property SessionModel session
    property bool isPane: false
    property var maxCover: undefined
    property Component playOn: null
    property bool isPlayOnHost: true
    readonly property var player: session.player
    readonly property real dim: player.isDimmed ? 0.36 : 1

    OstrelPlayerColumn {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 24
        maxCover: root.maxCover

        Item {
            implicitHeight: 60
        }
        NowPlayingCoverView {
            objectName: "nowPlayingCover"
            artwork: root.player.artwork !== undefined ? root.player.artwork : null
            title: root.player.title
            opacity: root.dim
        }
        NowPlayingInfo {
            session: root.session
            opacity: root.dim
        }
        OstrelScrubber {
            objectName: "scrubber"
            opacity: root.player.hasTrack ? root.dim : 0.45
            position: function () {
                return root.player.position();
            }
            // Every seek (here, from the toolbar, the media keys or ostrel-ctl) shows at once, paused too.
            seekCount: root.player.seekCount
            duration: root.player.duration
            isAdvancing: root.player.isPlaying
            onSeek: seconds => root.player.seek(seconds)
        }
        NowPlayingControls {
            session: root.session
            isPane: root.isPane
            playOn: root.playOn
            isPlayOnHost: root.isPlayOnHost
        }
    }
}

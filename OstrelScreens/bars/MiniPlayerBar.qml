import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The compact player of the session: what plays (from `player`, the session's player model) with its
// controls, the current track's menu (TrackMenu), lyrics, queue, volume (none while another device
// plays) and the "Play on" button. Without
// a current track it shows nothing and takes no space. A click on the bar opens Now Playing, or runs
// `openAction` when one is given; lyrics and queue open Now Playing on that side page. Floating, it is
// 56 high with 12 below and keeps its compact form.
Item {
    id: root
    // One group in the accessibility tree: a screen reader names it before the controls inside.
    Accessible.role: Accessible.ToolBar
    Accessible.name: "Mini player"
    property var session: null
    property var player: session ? session.player : null
    property bool isFloating: false
    property var openAction: null
    property var washPalette: null

    readonly property var nowPlaying: session ? session.nowPlaying : null
    readonly property bool shown: player !== null && player !== undefined && player.hasTrack
    readonly property alias miniPlayer: mini

    // Shows Now Playing on the side page ("queue" or "lyrics").
    function showSide(side) {
        const np = root.nowPlaying;
        if (!np)
            return;
        if (typeof np.show === "function")
            np.show(side);
        else
            np.path = [side];
        if (!np.isOpen)
            np.isOpen = true;
    }
    function openPage() {
        if (root.openAction) {
            root.openAction();
            return;
        }
        if (root.nowPlaying && !root.nowPlaying.isOpen)
            root.nowPlaying.isOpen = true;
    }

    visible: shown
    implicitHeight: shown ? (isFloating ? 56 + 12 : 56) : 0

    OstrelMiniPlayer {
        id: mini
        objectName: "miniPlayer"
        width: root.width
        height: 56
        artwork: root.shown ? root.player.artwork : null
        title: root.shown ? root.player.title : ""
        artist: root.shown ? root.player.artist : undefined
        playerName: root.shown ? root.player.playerName : undefined
        isPlaying: root.shown && root.player.isPlaying
        isBuffering: root.shown && root.player.isBuffering
        isShuffled: root.shown && root.player.isShuffled
        repeatSymbol: root.shown ? root.player.repeatSymbol : "repeat"
        isRepeating: root.shown && root.player.isRepeating
        isCompactOnly: root.isFloating
        shownSide: root.nowPlaying && root.nowPlaying.isOpen && root.nowPlaying.path.length > 0
                   ? root.nowPlaying.side ?? "" : ""
        volume: root.shown ? root.player.volume : undefined
        more: root.nowPlaying ? trackMenu : null
        playOn: Component {
            PlayOnButton {
                session: root.session
                isMini: true
                washPalette: root.washPalette
            }
        }
        onOpen: root.openPage()
        onToggle: root.player.toggle()
        onNext: root.player.next()
        onPrevious: root.player.previous()
        onShuffle: root.player.toggleShuffle()
        onRepeat: root.player.cycleRepeat()
        onLyrics: root.showSide("lyrics")
        onQueue: root.showSide("queue")
        onVolumeEdited: volume => root.player.changeVolume(volume)
    }

    Component {
        id: trackMenu
        TrackMenu {
            objectName: "miniTrackMenu"
            track: root.nowPlaying && root.nowPlaying.track ? root.nowPlaying.track : null
            actions: root.session && root.session.libraryActions ? root.session.libraryActions : null
            showsGoToAlbum: true
            goToAction: (kind, item) => root.nowPlaying.goToRoute(kind, item)
        }
    }
}

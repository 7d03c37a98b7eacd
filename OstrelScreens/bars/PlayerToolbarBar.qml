import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The player of the window's toolbar band, fed from `player` (the session's player model): transport,
// the display with the scrubber, the favourite, the volume (only beside the sidebar and while this
// computer plays), the "Play on" button and the queue; a secondary click on the display shows the
// current track's menu (TrackMenuItems; "Add to playlist…" presents the sheet from here). Without a
// track it stays, with its transport disabled and no menu. `isWide` is set by the window shell (the sidebar is shown).
Item {
    id: root
    // One group in the accessibility tree: a screen reader names it before the controls inside.
    Accessible.role: Accessible.ToolBar
    Accessible.name: "Player"
    property var session: null
    property var player: session ? session.player : null
    property bool isWide: false
    property bool hasSidebar: isWide
    property var washPalette: null

    readonly property var nowPlaying: session ? session.nowPlaying : null
    readonly property bool hasTrack: player !== null && player !== undefined && player.hasTrack
    readonly property alias toolbar: bar
    // The pending add-to-playlist request of the track menu ({id, tracks, title}); null when none.
    property var addRequest: null

    function showQueue() {
        const np = root.nowPlaying;
        if (!np)
            return;
        if (typeof np.show === "function")
            np.show("queue");
        else
            np.path = ["queue"];
        if (!np.isOpen)
            np.isOpen = true;
    }

    implicitHeight: bar.implicitHeight
    height: implicitHeight

    OstrelPlayerToolbar {
        id: bar
        objectName: "playerToolbar"
        width: root.width
        hasTrack: root.hasTrack
        artwork: root.hasTrack ? root.player.artwork : null
        title: root.hasTrack ? root.player.title : ""
        detail: root.hasTrack ? root.player.detail : undefined
        playerName: root.player ? root.player.playerName : undefined
        isPlaying: root.player ? root.player.isPlaying : false
        isBuffering: root.player ? root.player.isBuffering : false
        isShuffled: root.player ? root.player.isShuffled : false
        repeatSymbol: root.player ? root.player.repeatSymbol : "repeat"
        isRepeating: root.player ? root.player.isRepeating : false
        isFavourite: root.hasTrack && root.player.isFavourite
        duration: root.hasTrack ? root.player.duration : undefined
        volume: root.hasSidebar && root.player ? root.player.volume : undefined
        hasSidebar: root.hasSidebar
        isQueueShown: root.nowPlaying !== null && root.nowPlaying.isOpen && root.nowPlaying.path.length > 0
                      && root.nowPlaying.side === "queue"
        position: function () {
            return root.player ? root.player.position() : 0;
        }
        seekCount: root.player ? (root.player.seekCount ?? 0) : 0
        menu: root.hasTrack && root.nowPlaying ? trackMenu : null
        playOn: Component {
            PlayOnButton {
                session: root.session
                isMini: true
                opensBelow: true
                washPalette: root.washPalette
            }
        }
        onOpen: if (root.nowPlaying && !root.nowPlaying.isOpen)
            root.nowPlaying.isOpen = true
        onToggle: root.player.toggle()
        onNext: root.player.next()
        onPrevious: root.player.previous()
        onShuffle: root.player.toggleShuffle()
        onRepeat: root.player.cycleRepeat()
        onFavourite: root.player.toggleFavourite()
        onQueue: root.showQueue()
        onSeek: seconds => root.player.seek(seconds)
        onVolumeEdited: volume => root.player.changeVolume(volume)
    }

    Component {
        id: trackMenu
        TrackMenuItems {
            objectName: "toolbarTrackMenu"
            track: root.nowPlaying && root.nowPlaying.track ? root.nowPlaying.track : null
            actions: root.session && root.session.libraryActions ? root.session.libraryActions : null
            showsGoToAlbum: true
            goToAction: (kind, item) => root.nowPlaying.goToRoute(kind, item)
            onAddToPlaylistRequested: (tracks, title) => root.addRequest = presenter.makeRequest(tracks, title)
        }
    }
    AddToPlaylistPresenter {
        id: presenter
        request: root.addRequest
        actions: root.session && root.session.libraryActions ? root.session.libraryActions : null
        onClosed: root.addRequest = null
    }
}

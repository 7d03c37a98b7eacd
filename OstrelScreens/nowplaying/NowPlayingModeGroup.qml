import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The mode row of Now Playing, two groups of three mirrored about the transport's centre: queue, lyrics
// and shuffle at the leading end; repeat, the track's actions (the shared track menu: play next, add to
// queue, radio, add to playlist…, favourite, download, go to album and artist) and the play-on slot at
// the trailing end, so shuffle and repeat flank the middle; under it,
// while another device plays, that player's name line (a press opens the play-on chooser). Parts tied
// to playback are drawn faint while that device cannot be reached, and still act; with nothing playing
// shuffle and repeat are disabled and drawn faint (queue, lyrics and play-on still open their pages).
Column {
    id: root
    required property SessionModel session
    property bool isPane: false
    // The play-on button of the trailing end, given by the page; `isPlayOnHost` tells it whether it
    // presents the chooser itself (its `isHost`).
    property Component playOn: null
    property bool isPlayOnHost: true
    readonly property NowPlayingModel model: session.nowPlaying
    readonly property var player: session.player
    readonly property real dim: player.isDimmed ? 0.36 : 1
    // Shuffle and repeat: disabled, and drawn so, with nothing playing.
    readonly property real modeOpacity: player.hasTrack ? dim : 0.45

    spacing: 0

    OstrelModeRow {
        width: root.width
        leading: [
            NowPlayingSideButton {
                objectName: "queueButton"
                model: root.model
                side: "queue"
                isPane: root.isPane
                opacity: root.dim
            },
            NowPlayingSideButton {
                objectName: "lyricsButton"
                model: root.model
                side: "lyrics"
                isPane: root.isPane
                opacity: root.dim
            },
            OstrelModeButton {
                objectName: "shuffleButton"
                symbol: "shuffle"
                label: "Shuffle"
                isToggle: true
                isLit: root.player.isShuffled
                enabled: root.player.hasTrack
                opacity: root.modeOpacity
                onClicked: root.player.toggleShuffle()
                Accessible.onPressAction: clicked()
            }
        ]
        trailing: [
            OstrelModeButton {
                objectName: "repeatButton"
                symbol: root.player.repeatSymbol
                label: "Repeat"
                isToggle: true
                isLit: root.player.isRepeating
                Accessible.description: OstrelControls.repeatModeName(root.player.repeatSymbol, root.player.isRepeating)
                enabled: root.player.hasTrack
                opacity: root.modeOpacity
                onClicked: root.player.cycleRepeat()
                Accessible.onPressAction: clicked()
            },
            OstrelModeButton {
                id: trackActions
                // The pending add-to-playlist request of this menu ({id, tracks, title}); null when none.
                property var addRequest: null
                objectName: "trackActions"
                visible: root.player.hasTrack
                symbol: "ellipsis"
                label: "Track actions"
                opacity: root.dim
                onClicked: trackMenu.popup(trackActions, 0, trackActions.height)
                Accessible.onPressAction: clicked()
                // The current track's menu; "Go to album" and "Go to artist" leave Now Playing for the page.
                TrackMenuItems {
                    id: trackMenu
                    objectName: "trackMenuItems"
                    track: root.model.track
                    actions: root.session.libraryActions
                    showsGoToAlbum: true
                    goToAction: (kind, item) => root.model.goToRoute(kind, item)
                    onAddToPlaylistRequested: (tracks, title) => trackActions.addRequest = presenter.makeRequest(tracks, title)
                }
                AddToPlaylistPresenter {
                    id: presenter
                    request: trackActions.addRequest
                    actions: root.session.libraryActions
                    onClosed: trackActions.addRequest = null
                }
            },
            Loader {
                id: playOnSlot
                objectName: "playOnSlot"
                sourceComponent: root.playOn
                Binding {
                    target: playOnSlot.item
                    property: "isHost"
                    value: root.isPlayOnHost
                    when: playOnSlot.item !== null && playOnSlot.item.isHost !== undefined
                }
            }
        ]
    }
    OstrelPlayerNameLine {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.player.playerName !== undefined
        name: root.player.playerName !== undefined ? root.player.playerName : ""
        isReachable: !root.player.isDimmed
        onClicked: root.model.isPlayOnOpen = true
    }
}

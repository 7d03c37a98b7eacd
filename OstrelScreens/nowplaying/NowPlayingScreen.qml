import QtQuick
import Ostrel.UI
import Ostrel.Screens

// Now Playing over the whole window while the model is open: the Now Playing page, and over it the
// side page of the model's path (queue or lyrics) while there is one. Escape closes it ("Close Now
// Playing", even while a field is being edited), and so does the player losing its current track
// while it shows (skipping to the next track does not). It presents the "Save as playlist" prompt,
// the add-to-playlist sheet for the model's request ("Add Queue to Playlist…") and the library edits'
// notice. `playOn` is the play-on button the pages place in their mode rows.
Item {
    id: root
    required property SessionModel session
    property Component playOn: null
    readonly property NowPlayingModel model: session.nowPlaying
    readonly property bool hasTrack: session.player.hasTrack
    readonly property Item page: pageLoader.item
    readonly property Item sidePage: sideLoader.item

    visible: model.isOpen
    // A panel "Now Playing": it takes the keyboard when it opens, so a screen reader says where the
    // person is (it would otherwise say nothing until the first Tab), and what plays: its description
    // is the track, artist and position of the moment it opened ("Harbour Lights, The Tidewater Band,
    // 0:08 of 1:00"), not followed as the track plays on.
    Accessible.role: Accessible.Pane
    Accessible.name: "Now Playing"
    Accessible.description: arrival
    property string arrival: ""
    function readArrival() {
        const player = root.session.player;
        root.arrival = player.hasTrack
            ? OstrelSpoken.nowPlaying(player.title, player.artist ?? "", Number(player.position()), player.duration) : "";
    }
    onVisibleChanged: if (visible) readArrival()
    Component.onCompleted: if (visible) readArrival()
    // Looked at once the Player's change is complete: while it replaces its queue it may have no
    // current track for a moment.
    onHasTrackChanged: if (!hasTrack) Qt.callLater(root.closeWithoutTrack)

    function closeWithoutTrack() {
        if (!root.session.player.hasTrack && root.model.isOpen)
            root.model.close();
    }

    // The screen takes the clicks meant for the window below it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        // Only a shield for the window below: nothing for a screen reader to find.
        Accessible.ignored: true
    }
    // Covered whole by a side page (which shows its own copy of the page in a wide window), the page
    // leaves the tree and the focus chain: a screen reader meets one title, one transport.
    Loader {
        id: pageLoader
        objectName: "nowPlayingPage"
        anchors.fill: parent
        active: root.model.isOpen
        visible: root.sidePage === null
        sourceComponent: NowPlayingPage {
            session: root.session
            playOn: root.playOn
        }
    }
    Loader {
        id: sideLoader
        objectName: "nowPlayingSidePage"
        anchors.fill: parent
        active: root.model.isOpen && root.model.path.length > 0
        sourceComponent: NowPlayingSidePage {
            session: root.session
            side: root.model.path.length > 0 ? root.model.path[root.model.path.length - 1] : "queue"
            playOn: root.playOn
        }
    }
    OstrelShortcut {
        objectName: "closeNowPlayingShortcut"
        sequence: "Escape"
        isEnabled: root.model.isOpen
        onActivated: root.model.close()
    }
    SaveQueueDialog {
        model: root.model
    }
    AddToPlaylistPresenter {
        objectName: "queueAddToPlaylist"
        request: root.model.addRequestValue
        actions: root.session.libraryActions
        onClosed: root.model.clearAddRequest()
    }
    EditNotice {
        edits: root.session.edits
    }
}

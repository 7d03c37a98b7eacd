import QtQuick
import Ostrel.Screens

// An album's menu, the same wherever the album shows (its page's "…" button, a grid cell, a shelf tile, a
// Home tile or card, a search result), by right click and by the Menu key: "Play next", "Add to queue",
// "Add to playlist…". The queue entries queue the album through the session's queue actions; "Add to
// playlist…" finds the album's tracks there and emits addToPlaylistRequested with them. A page that
// holds the album's tracks gives its own ways instead (`handle`). Without queue actions or an album, and
// without a handle, the menu has no entries.
//
//     AlbumMenuItems {
//         album: modelData                   // the album's JSON form
//         queueActions: session.libraryActions.queue
//         handle: null                       // function(key): the place's own way; true when it took it
//         canAddToPlaylist: true             // false: "Add to playlist…" is shown disabled
//         onAddToPlaylistRequested: (tracks, title) => …   // raise the add-to-playlist sheet
//     }
CollectionMenuItems {
    id: root
    property var album: null
    property var queueActions: null
    property var handle: null
    property bool canAddToPlaylist: true
    signal addToPlaylistRequested(var tracks, string title)

    readonly property string reference: album ? JSON.stringify({album: {_0: album}}) : ""
    readonly property bool offered: handle !== null || (queueActions !== null && reference !== "")
    // The reference whose tracks were asked for "Add to playlist…", until they come.
    property string asked: ""

    objectName: "albumMenuItems"
    entries: offered ? [
        {key: "playNext", title: "Play next", symbol: "text.line.first.and.arrowtriangle.forward"},
        {key: "addToQueue", title: "Add to queue", symbol: "text.line.last.and.arrowtriangle.forward"},
        {key: "addToPlaylist", title: "Add to playlist\u2026", symbol: "text.badge.plus", disabled: !canAddToPlaylist},
    ] : []

    onChosen: key => {
        if (root.handle && root.handle(key))
            return;
        if (!root.queueActions || root.reference === "")
            return;
        if (key === "playNext" || key === "addToQueue") {
            root.queueActions.enqueueReference(root.reference, key === "playNext" ? 0 : 1);
        } else if (key === "addToPlaylist") {
            // Asked first: the tracks may come at once (a stored album).
            root.asked = root.reference;
            if (!root.queueActions.resolveTracks(root.reference))
                root.asked = "";
        }
    }
    readonly property Connections _resolved: Connections {
        target: root.asked !== "" ? root.queueActions : null
        function onTracksResolved(reference, tracks) {
            if (reference !== root.asked)
                return;
            root.asked = "";
            if (tracks.length > 0)
                root.addToPlaylistRequested(tracks, root.album ? root.album.title ?? "" : "");
        }
    }
}

import QtQuick
import Ostrel.Screens

// A playlist's menu, the same wherever the playlist shows (its page's "…" button, a grid cell, a shelf
// tile, a Home tile or card, a search result), by right click and by the Menu key: "Play next", "Add to
// queue", then "Edit Playlist…", "Rename…" and "Delete playlist". The queue entries queue the playlist
// through the session's queue actions; the others open the playlist's page on the navigator, which
// then starts its editor, asks for the new name or asks to confirm the deletion. The playlist's page
// gives its own ways instead (`handle`) and tells whether it can be edited now (`canEdit`); elsewhere the
// editing entries are shown disabled while the server cannot be asked (read each time the menu opens).
// Without queue actions or a playlist, and without a handle, the menu has no entries.
//
//     PlaylistMenuItems {
//         playlist: modelData                // the playlist's JSON form
//         queueActions: session.libraryActions.queue
//         navigator: tabNavigator            // none: the editing entries do nothing
//         handle: null                       // function(key): the place's own way; true when it took it
//         canEdit: true                      // false: the editing entries are shown disabled
//     }
CollectionMenuItems {
    id: root
    property var playlist: null
    property var queueActions: null
    property var navigator: null // a LibraryNavigator
    property var handle: null
    property bool canEdit: true

    readonly property string reference: playlist ? JSON.stringify({playlist: {_0: playlist}}) : ""
    readonly property bool offered: handle !== null || (queueActions !== null && reference !== "")
    readonly property var pageActions: ({editPlaylist: "edit", renamePlaylist: "rename", deletePlaylist: "delete"})

    objectName: "playlistMenuItems"
    entries: offered ? [
        {key: "playNext", title: "Play next", symbol: "text.line.first.and.arrowtriangle.forward"},
        {key: "addToQueue", title: "Add to queue", symbol: "text.line.last.and.arrowtriangle.forward"},
        {key: "editPlaylist", title: "Edit Playlist\u2026", symbol: "list.bullet", divided: true},
        {key: "renamePlaylist", title: "Rename\u2026", symbol: "pencil"},
        {key: "deletePlaylist", title: "Delete playlist", symbol: "trash", destructive: true},
    ] : []

    function currentEntries() {
        const editable = canEdit && (handle !== null || queueActions === null || queueActions.isOnline());
        return (entries ?? []).map(entry => entry.key in pageActions ? Object.assign({disabled: !editable}, entry)
                                                                     : entry);
    }
    onCanEditChanged: rebuild()

    onChosen: key => {
        if (root.handle && root.handle(key))
            return;
        if (root.reference === "")
            return;
        if (key === "playNext" || key === "addToQueue") {
            if (root.queueActions)
                root.queueActions.enqueueReference(root.reference, key === "playNext" ? 0 : 1);
        } else if (root.pageActions[key] !== undefined && root.navigator) {
            root.navigator.openRouteFor("playlist", root.playlist, root.pageActions[key]);
        }
    }
}

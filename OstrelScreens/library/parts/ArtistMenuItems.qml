import QtQuick
import Ostrel.Screens

// An artist's menu, the same wherever the artist shows (its page's "…" button, a grid cell, a shelf
// tile, a genre's artist row, a Home card, a search result), by right click and by the Menu key: "Play
// next", "Add to queue" of the artist's tracks, through the session's queue actions, or the place's own
// ways (`handle`). Without queue actions or an artist, and without a handle, the menu has no entries.
//
//     ArtistMenuItems {
//         artist: modelData                  // the artist's JSON form
//         queueActions: session.libraryActions.queue
//         handle: null                       // function(key): the place's own way; true when it took it
//     }
CollectionMenuItems {
    id: root
    property var artist: null
    property var queueActions: null
    property var handle: null

    readonly property string reference: artist ? JSON.stringify({artist: {_0: artist}}) : ""
    readonly property bool offered: handle !== null || (queueActions !== null && reference !== "")

    objectName: "artistMenuItems"
    entries: offered ? [
        {key: "playNext", title: "Play next", symbol: "text.line.first.and.arrowtriangle.forward"},
        {key: "addToQueue", title: "Add to queue", symbol: "text.line.last.and.arrowtriangle.forward"},
    ] : []

    onChosen: key => {
        if (root.handle && root.handle(key))
            return;
        if (root.queueActions && root.reference !== "" && (key === "playNext" || key === "addToQueue"))
            root.queueActions.enqueueReference(root.reference, key === "playNext" ? 0 : 1);
    }
}

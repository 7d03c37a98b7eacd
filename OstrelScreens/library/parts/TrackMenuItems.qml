import QtQuick
import QtQuick.Controls.Basic
import Ostrel.UI
import Ostrel.Screens

// The entries of a track's menu, as a CollectionMenuItems (TrackMenu pops it up; the track table takes
// its entries for a row's right-click menu). Read afresh each time it is built (when made and each time
// it is about to show), so the favourite and download entries read the marks of that moment; "Favourite"
// is a check box of the menu for a screen reader:
//   "Play next", "Add to queue", "Start radio", "Add to playlist…", "Favourite" or "Unfavourite",
//   "Remove download" (the track's own download stored or running) or "Downloaded" (disabled: its
//   file is here through another collection) or "Download", "Go to album" (showsGoToAlbum and an
//   album id), "Go to artist" (an artist id), "Remove from Queue" (when removeAction is set).
//
//     TrackMenuItems {
//         track: modelData                   // the track's JSON form
//         actions: session.libraryActions    // LibraryActions
//         navigator: tabNavigator            // LibraryNavigator; none: the go-to entries do nothing
//         goToAction: null                   // function(kind, item): opens "album" or "browseArtist"
//                                            // instead of the navigator (Now Playing leaves for it)
//         showsGoToAlbum: true
//         removeAction: null                 // a function: brings in "Remove from Queue"
//         onAddToPlaylistRequested: (tracks, title) => …   // raise the add-to-playlist sheet
//     }
//
// Each entry's objectName is its key: playNext, addToQueue, startRadio, addToPlaylist, favourite,
// download, goToAlbum, goToArtist, removeFromQueue. "Add to queue" tells a screen reader "Added <title>
// to the queue".
CollectionMenuItems {
    id: root
    property var track: null
    property LibraryActions actions: null
    property LibraryNavigator navigator: null
    property var goToAction: null
    property bool showsGoToAlbum: false
    property var removeAction: null
    signal addToPlaylistRequested(var tracks, string title)

    onChosen: key => choose(key)

    function currentEntries() {
        if (!track || !actions)
            return [];
        void actions.revision;
        const list = [
            {key: "playNext", title: "Play next", symbol: "text.line.first.and.arrowtriangle.forward"},
            {key: "addToQueue", title: "Add to queue", symbol: "text.line.last.and.arrowtriangle.forward"},
            {key: "startRadio", title: "Start radio", symbol: "dot.radiowaves.left.and.right"},
            {key: "addToPlaylist", title: "Add to playlist…", symbol: "text.badge.plus"},
        ];
        // A check box "Favourite" for a screen reader, checked while the track is one. The glyphs are
        // outlined, all at one weight (a filled heart or disc would weigh more than the lines beside it).
        list.push(actions.isFavourite(track)
                  ? {key: "favourite", title: "Unfavourite", symbol: "heart", spoken: "Favourite", checked: true}
                  : {key: "favourite", title: "Favourite", symbol: "heart", spoken: "Favourite", checked: false});
        const download = actions.downloadEntry(track);
        if (download === "remove")
            list.push({key: "download", title: "Remove download", symbol: "xmark.circle", destructive: true});
        else if (download === "downloaded")
            list.push({key: "download", title: "Downloaded", symbol: "checkmark.circle", disabled: true});
        else
            list.push({key: "download", title: "Download", symbol: "arrow.down.circle"});
        if (showsGoToAlbum && track.albumID)
            list.push({key: "goToAlbum", title: "Go to album", symbol: "square.stack"});
        if (track.artistID)
            list.push({key: "goToArtist", title: "Go to artist", symbol: "person"});
        if (removeAction)
            list.push({key: "removeFromQueue", title: "Remove from Queue", symbol: "minus.circle", destructive: true});
        return list;
    }

    function goTo(kind, item) {
        if (!item)
            return;
        if (goToAction)
            goToAction(kind, item);
        else if (navigator)
            navigator.openRoute(kind, item);
    }

    function choose(key) {
        if (!track || !actions)
            return;
        switch (key) {
        case "playNext": actions.playNext(track); break;
        case "addToQueue":
            actions.addToQueue(track);
            OstrelAnnouncer.say(OstrelSpoken.addedToQueue(track.title ?? ""));
            break;
        case "startRadio": actions.startRadio(track); break;
        case "addToPlaylist": addToPlaylistRequested([track], track.title ?? ""); break;
        case "favourite": actions.toggleFavourite(track); break;
        case "download": {
            const download = actions.downloadEntry(track);
            if (download === "remove")
                actions.removeDownload(track);
            else if (download === "download")
                actions.download(track);
            break;
        }
        case "goToAlbum":
            goTo("album", actions.trackAlbum(track));
            break;
        case "goToArtist":
            goTo("browseArtist", actions.trackArtist(track));
            break;
        case "removeFromQueue":
            if (removeAction)
                removeAction();
            break;
        }
    }
}

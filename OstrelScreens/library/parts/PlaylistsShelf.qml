import QtQuick
import Ostrel.UI
import Ostrel.Screens

// One row of playlist tiles: the cover (side × side), the name in one line and, with showsLength
// and a positive duration, its length ("1 hr, 31 min"). A click opens the playlist; a right click
// offers "Play next" and "Add to queue" for it.
//
//     PlaylistsShelf {
//         width: parent.width
//         playlists: model.playlists  // an array of Playlist JSON forms, or a list model with `form`
//         side: undefined             // default 92 × the layout scale
//         showsLength: true
//         actions: session.libraryActions; navigator: tabNavigator
//     }
ShelfScroll {
    id: root
    property var playlists: []
    property var side: undefined
    property bool showsLength: false
    property LibraryActions actions: null
    property LibraryNavigator navigator: null

    readonly property real tileSide: side !== undefined && side !== null ? side : 92 * OstrelEnvironment.scale

    objectName: "playlistsShelf"
    model: playlists
    delegate: Component {
        ShelfTile {
            required property var model
            form: model.form !== undefined ? model.form : model.modelData
            side: root.tileSide
            routeKind: "playlist"
            queueKind: "playlist"
            title: form ? form.name : ""
            detail: root.showsLength && form && form.duration > 0 ? LibraryLayout.durationText(form.duration) : ""
            artwork: form ? form.artwork : null
            actions: root.actions
            navigator: root.navigator
        }
    }
}

import QtQuick
import Ostrel.UI
import Ostrel.Screens

// One row of album tiles: the cover (side × side), the title in one line and, when there is one, the
// artist (showsArtist) or the year. A click opens the album; a right click offers "Play next" and
// "Add to queue" for the whole album.
//
//     AlbumsShelf {
//         width: parent.width
//         albums: model.albums        // an array of Album JSON forms, or a list model with `form`
//         showsArtist: true
//         side: undefined             // default 92 × the layout scale
//         actions: session.libraryActions; navigator: tabNavigator
//     }
ShelfScroll {
    id: root
    property var albums: []
    property bool showsArtist: false
    property var side: undefined
    property LibraryActions actions: null
    property LibraryNavigator navigator: null

    readonly property real tileSide: side !== undefined && side !== null ? side : 92 * OstrelEnvironment.scale

    objectName: "albumsShelf"
    model: albums
    delegate: Component {
        ShelfTile {
            required property var model
            form: model.form !== undefined ? model.form : model.modelData
            side: root.tileSide
            routeKind: "album"
            queueKind: "album"
            title: form ? form.title : ""
            detail: !form ? "" : root.showsArtist ? (form.artist ?? "")
                                                 : form.year !== undefined && form.year !== null ? String(form.year) : ""
            artwork: form ? form.artwork : null
            actions: root.actions
            navigator: root.navigator
        }
    }
}

import QtQuick
import Ostrel.UI
import Ostrel.Screens

// One row of artist tiles: the round photo (side × side) over the name in at most two centred lines.
// A click opens the artist; a right click offers "Play next" and "Add to queue" for the artist.
//
//     ArtistsShelf {
//         width: parent.width
//         artists: model.artists      // an array of Artist JSON forms, or a list model with `form`
//         side: undefined             // default 92 × the layout scale
//         actions: session.libraryActions; navigator: tabNavigator
//     }
ShelfScroll {
    id: root
    property var artists: []
    property var side: undefined
    property LibraryActions actions: null
    property LibraryNavigator navigator: null

    readonly property real tileSide: side !== undefined && side !== null ? side : 92 * OstrelEnvironment.scale

    objectName: "artistsShelf"
    model: artists
    delegate: Component {
        ShelfTile {
            required property var model
            form: model.form !== undefined ? model.form : model.modelData
            side: root.tileSide
            isArtist: true
            routeKind: "artist"
            queueKind: "artist"
            title: form ? form.name : ""
            artwork: form ? form.photo : null
            actions: root.actions
            navigator: root.navigator
        }
    }
}

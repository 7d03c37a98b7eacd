import QtQuick
import Ostrel.UI
import Ostrel.Screens

// The track table (OstrelTrackTable) put to work for the library: the page's tracks with their
// current favourite marks, the playing track marked, a double click or Return plays (the page's
// playShownAction instead when given), the track menu on a right click, the favourite column toggles
// favourites (the mark changes at once), removes and moves go to the page, and "Add to playlist…"
// presents the sheet. The rail shell shows narrowColumns (default number, title, artist, time,
// favourite).
//
//     ContextTrackTable {
//         width: parent.width
//         tracks: model.tracks               // the page's TrackList (or the tracks' JSON forms)
//         kind: "album"                      // album, playlist, artist or list: the stored columns
//         defaultColumns: ["number", "title", "artist", "time", "favourite"]
//         discSections: true                 // the rows grouped by disc (an album)
//         actions: session.libraryActions; navigator: tabNavigator
//         playContextTitle: model.title      // the play context's title when a row plays
//         showsGoToAlbum: false
//         fitsRows: true                     // as tall as its rows (fittedHeight), no scrolling of its own
//         narrowColumns: null
//         removeAction: null                 // function(offsets): rows can be removed
//         moveAction: null                   // function(offsets, destination): rows can be dragged
//         blocks: null; gutter: 0
//         playShownAction: null              // function(tracks, index): replaces playing
//         layoutStore: null                  // ColumnLayoutStore of the window
//     }
Item {
    id: root
    property var tracks: []
    property string kind: "list"
    property var defaultColumns: ["number", "title", "artist", "time", "favourite"]
    property bool discSections: false
    property LibraryActions actions: null
    property LibraryNavigator navigator: null
    property string playContextTitle
    property bool showsGoToAlbum: false
    property bool fitsRows: false
    property var narrowColumns: null
    property var removeAction: null
    property var moveAction: null
    property var blocks: null
    property real gutter: 0
    property var playShownAction: null
    property ColumnLayoutStore layoutStore: null
    property var addRequest: null

    // As tall as the header and every row.
    readonly property real fittedHeight: table.headerHeight + table.trackTableModel.contentHeight
    readonly property var columns: OstrelEnvironment.shell === OstrelShell.rail
        ? (narrowColumns ?? ["number", "title", "artist", "time", "favourite"]) : defaultColumns
    readonly property alias table: table

    objectName: "contextTrackTable"
    implicitHeight: fitsRows ? fittedHeight : 400

    OstrelTrackTable {
        id: table
        anchors.fill: parent
        tracks: root.tracks
        marks: root.actions
        marksRevision: root.actions ? root.actions.revision : 0
        kind: root.kind
        defaultColumns: root.columns
        playingID: root.actions ? root.actions.playingID : ""
        discSections: root.discSections
        blocks: root.blocks
        canRemove: root.removeAction !== null
        canReorder: root.moveAction !== null
        fitsRows: root.fitsRows
        gutter: root.gutter
        layoutStore: root.layoutStore
        trackMenu: Component {
            TrackMenuItems {
                actions: root.actions
                navigator: root.navigator
                showsGoToAlbum: root.showsGoToAlbum
                onAddToPlaylistRequested: (tracks, title) => root.addRequest = presenter.makeRequest(tracks, title)
            }
        }
        onPlay: (tracks, index) => {
            if (root.playShownAction)
                root.playShownAction(tracks, index);
            else if (root.actions)
                root.actions.play(tracks, index, root.playContextTitle);
        }
        onFavourite: track => {
            if (root.actions)
                root.actions.toggleFavourite(track);
        }
        onRemove: offsets => {
            if (root.removeAction)
                root.removeAction(offsets);
        }
        onMove: (offsets, destination) => {
            if (root.moveAction)
                root.moveAction(offsets, destination);
        }
    }

    AddToPlaylistPresenter {
        id: presenter
        request: root.addRequest
        actions: root.actions
        onClosed: root.addRequest = null
    }
}

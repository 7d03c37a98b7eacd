import QtQuick
import Ostrel.UI
import Ostrel.Screens

// A mixed result as headed sections, 28 apart, 16 above and below: "Artists" and "Albums" shelves,
// "Tracks" (a fitted ContextTrackTable where tracksAsTable and the shell is not tabs, else compact
// TrackRows with covers) and a "Playlists" shelf. A section shows only when it has items and `groups`
// allows it: "all", "browse" (no tracks) or "tracks" (tracks only).
//
//     ResultSections {
//         width: parent.width
//         groups: "all"
//         artists: results.artists; albums: results.albums   // arrays of JSON forms or list models
//         tracks: results.tracks                              // a TrackList
//         playlists: results.playlists
//         artistCount: …; albumCount: …; playlistCount: …     // for list models: their row counts
//         actions: session.libraryActions; navigator: tabNavigator
//         playingFrom: "Search"              // the play context's title when a track plays
//         tracksAsTable: true
//     }
Column {
    id: root
    property string groups: "all"
    property var artists: []
    property var albums: []
    property TrackList tracks: null
    property var playlists: []
    property int artistCount: artists && artists.length !== undefined ? artists.length : 0
    property int albumCount: albums && albums.length !== undefined ? albums.length : 0
    property int playlistCount: playlists && playlists.length !== undefined ? playlists.length : 0
    property LibraryActions actions: null
    property LibraryNavigator navigator: null
    property string playingFrom
    property bool tracksAsTable: false

    readonly property bool showsTable: tracksAsTable && OstrelEnvironment.shell !== OstrelShell.tabs
    readonly property var tileSide: tracksAsTable ? undefined : 140 * OstrelEnvironment.scale
    readonly property int trackCount: tracks ? tracks.count : 0

    objectName: "resultSections"
    spacing: 28
    topPadding: 16
    bottomPadding: 16

    Column {
        objectName: "artistsSection"
        width: root.width
        spacing: 16
        visible: root.groups !== "tracks" && root.artistCount > 0
        OstrelSectionHeading {
            x: 24
            width: parent.width - 48
            title: "Artists"
        }
        ArtistsShelf {
            width: parent.width
            artists: root.artists
            side: root.tileSide
            actions: root.actions
            navigator: root.navigator
        }
    }
    Column {
        objectName: "albumsSection"
        width: root.width
        spacing: 16
        visible: root.groups !== "tracks" && root.albumCount > 0
        OstrelSectionHeading {
            x: 24
            width: parent.width - 48
            title: "Albums"
        }
        AlbumsShelf {
            width: parent.width
            albums: root.albums
            showsArtist: true
            side: root.tileSide
            actions: root.actions
            navigator: root.navigator
        }
    }
    Column {
        objectName: "tracksSection"
        width: root.width
        spacing: root.showsTable ? 8 : 16
        visible: root.groups !== "browse" && root.trackCount > 0
        OstrelSectionHeading {
            x: 24
            width: parent.width - 48
            title: "Tracks"
        }
        Loader {
            x: 24
            width: parent.width - 48
            active: parent.visible
            sourceComponent: root.showsTable ? table : rows
        }
    }
    Column {
        objectName: "playlistsSection"
        width: root.width
        spacing: 16
        visible: root.groups !== "tracks" && root.playlistCount > 0
        OstrelSectionHeading {
            x: 24
            width: parent.width - 48
            title: "Playlists"
        }
        PlaylistsShelf {
            width: parent.width
            playlists: root.playlists
            showsLength: false
            actions: root.actions
            navigator: root.navigator
        }
    }

    Component {
        id: table
        ContextTrackTable {
            tracks: root.tracks
            kind: "list"
            defaultColumns: ["number", "title", "artist", "album", "time", "favourite"]
            actions: root.actions
            navigator: root.navigator
            playContextTitle: root.playingFrom
            showsGoToAlbum: true
            fitsRows: true
        }
    }
    Component {
        id: rows
        Column {
            Repeater {
                model: root.tracks
                delegate: TrackRow {
                    required property var form
                    width: parent.width
                    track: form
                    lead: TrackLead.Cover
                    subtitle: form.artist ?? ""
                    showsDuration: false
                    showsGoToAlbum: true
                    titleLineLimit: 1
                    pointerRow: false
                    actions: root.actions
                    navigator: root.navigator
                    onPlay: if (root.actions) root.actions.play([form], -1, root.playingFrom)
                }
            }
        }
    }
}

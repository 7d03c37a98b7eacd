import QtQuick
import Ostrel.UI
import Ostrel.Screens

// What a library category shows: the artists browser (sidebar and rail shells) or the artists grid
// (tabs shell), the albums grid for albums, compilations and soundtracks, the playlists grid, the
// genres list, the folders list or the favourites page.
Item {
    id: root
    required property SessionModel session
    required property string category
    property LibraryNavigator navigator: session.libraryNavigator
    // The page item whose chrome takes the category's page actions (sort and filter menus).
    property Item chromePage: root

    readonly property LibraryModel library: session.library
    readonly property bool tabsShell: OstrelEnvironment.shell === OstrelShell.tabs

    objectName: "categoryContent"
    Loader {
        id: content
        anchors.fill: parent
        sourceComponent: {
            switch (root.category) {
            case "artists": return root.tabsShell ? artistsGrid : artistsBrowser;
            case "albums":
            case "compilations":
            case "soundtracks": return albumsGrid;
            case "playlists": return playlistsGrid;
            case "genres": return genresList;
            case "folders": return foldersList;
            case "favourites": return favourites;
            }
            return null;
        }
    }
    Component {
        id: artistsBrowser
        ArtistsBrowserScreen {
            model: root.library.artistsBrowser
            compilations: root.library.compilationList
            navigator: root.navigator
            queueActions: root.session.libraryActions.queue
            actions: root.session.libraryActions
        }
    }
    Component {
        id: artistsGrid
        ArtistsGrid {
            queueActions: root.session.libraryActions.queue
            model: root.library.artists
            hasCompilations: root.library.revision >= 0 && root.library.showsCompilations()
            navigator: root.navigator
            chromePage: root.chromePage
        }
    }
    Component {
        id: albumsGrid
        AlbumsGrid {
            queueActions: root.session.libraryActions.queue
            model: root.category === "compilations" ? root.library.compilations
                 : root.category === "soundtracks" ? root.library.soundtracks
                 : root.library.albums
            navigator: root.navigator
            chromePage: root.chromePage
        }
    }
    Component {
        id: playlistsGrid
        PlaylistsGrid {
            queueActions: root.session.libraryActions.queue
            model: root.library.playlists
            edits: root.session.edits
            navigator: root.navigator
            chromePage: root.chromePage
        }
    }
    Component {
        id: genresList
        GenresList {
            model: root.library.genres
            navigator: root.navigator
        }
    }
    // The folders list of the library's root folder takes this place.
    Component {
        id: foldersList
        FoldersList {
            model: root.library.folders
            navigator: root.navigator
            actions: root.session.libraryActions
        }
    }
    Component {
        id: favourites
        FavouritesPage {
            model: root.library.favourites
            session: root.session
        }
    }
}

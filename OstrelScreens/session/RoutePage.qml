import QtQuick
import Ostrel.UI
import Ostrel.Screens

// A page pushed on a tab's stack for one route of its navigator: the page of the route's kind
// ("album", "genre", …, see LibraryRoute), made for the route at `index` of `navigator`'s path. Each
// kind's page is one component below; a kind without a page of its own shows a plain page.
Item {
    id: root
    required property SessionModel session
    required property LibraryNavigator navigator
    // The route's position in the navigator's path, its kind and its page title.
    required property int index
    required property string kind
    required property string title

    objectName: "route:" + kind
    // The stack around it is the panel named by the page's title; the page's own headings and controls
    // are what a screen reader meets inside it.
    Accessible.ignored: true
    OstrelPageChrome.pushed: true
    OstrelPageChrome.title: title

    Loader {
        id: page
        anchors.fill: parent
        sourceComponent: {
            switch (root.kind) {
            case "category": return categoryPage;
            case "genre": return genrePage;
            case "folder": return folderPage;
            case "artist": return artistPage;
            case "browseArtist": return browseArtistPage;
            case "album": return albumPage;
            case "playlist": return playlistPage;
            case "mixes": return mixesPage;
            case "recentlyPlayed": return recentlyPlayedPage;
            case "onThisDay": return onThisDayPage;
            case "homeAlbums": return homeAlbumsPage;
            case "homePlaylists": return homePlaylistsPage;
            }
            return plainPage;
        }
    }

    // Library pages.
    Component {
        id: categoryPage
        CategoryPage {
            session: root.session
            navigator: root.navigator
            category: root.navigator.routeKey(root.index).replace(/^category:/, "")
            chromePage: root
        }
    }
    Component {
        id: albumPage
        AlbumScreen {
            navigator: root.navigator
            actions: root.session.libraryActions
            page: root.session.albumPage(root.navigator, root.index, root)
            downloadAction: root.session.downloadAction(root.navigator, root.index, root)
        }
    }
    // The artists browser showing the route's artist.
    Component {
        id: browseArtistPage
        ArtistsBrowserScreen {
            model: root.session.library.artistsBrowser
            compilations: root.session.library.compilationList
            navigator: root.navigator
            queueActions: root.session.libraryActions.queue
            actions: root.session.libraryActions
            Component.onCompleted: root.session.library.artistsBrowser.selectArtist(
                root.navigator.routeKey(root.index).replace(/^browseArtist:/, ""))
        }
    }
    // The genre, folder, artist and playlist pages, each over a model made for the route and owned
    // by this page.
    Component {
        id: genrePage
        GenreScreen {
            chromePage: root
            model: root.session.makeGenreModel(root.navigator, root.index, root)
            navigator: root.navigator
            actions: root.session.libraryActions
            queueActions: root.session.libraryActions.queue
        }
    }
    Component {
        id: folderPage
        FolderScreen {
            chromePage: root
            model: root.session.makeFolderModel(root.navigator, root.index, root)
            navigator: root.navigator
            actions: root.session.libraryActions
        }
    }
    Component {
        id: artistPage
        ArtistScreen {
            chromePage: root
            model: root.session.makeArtistModel(root.navigator, root.index, root)
            navigator: root.navigator
            actions: root.session.libraryActions
            queueActions: root.session.libraryActions.queue
            downloadControl: Component {
                DownloadActionButton { downloadAction: root.session.downloadAction(root.navigator, root.index, root) }
            }
        }
    }
    Component {
        id: playlistPage
        PlaylistScreen {
            chromePage: root
            model: root.session.makePlaylistModel(root.navigator, root.index, root)
            navigator: root.navigator
            // An editing entry chosen in the playlist's menu on a tile: this page runs it once it can.
            Component.onCompleted: openAction = root.navigator ? root.navigator.takeAction(root.index) : ""
            actions: root.session.libraryActions
            edits: root.session.edits
            downloadControl: Component {
                DownloadActionButton { downloadAction: root.session.downloadAction(root.navigator, root.index, root) }
            }
            // A deleted playlist's page goes, with the pages above it.
            onDismissed: root.navigator.popTo(root.index)
        }
    }

    // The home page's full lists.
    Component { id: mixesPage; MixesPage { home: root.session.home } }
    Component { id: recentlyPlayedPage; RecentlyPlayedPage { home: root.session.home; navigator: root.navigator } }
    Component { id: onThisDayPage; OnThisDayPage { home: root.session.home; navigator: root.navigator } }
    Component {
        id: homeAlbumsPage
        AlbumsGrid {
            model: root.session.homeAlbums
            navigator: root.navigator
            queueActions: root.session.libraryActions.queue
            chromePage: root
        }
    }
    Component {
        id: homePlaylistsPage
        PlaylistsGrid {
            model: root.session.homePlaylists
            edits: root.session.edits
            navigator: root.navigator
            queueActions: root.session.libraryActions.queue
            chromePage: root
        }
    }

    Component { id: plainPage; PlainPage { title: root.title; note: "This page is not built yet." } }
}

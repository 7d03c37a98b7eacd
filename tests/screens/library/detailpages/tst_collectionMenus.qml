import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Ostrel.UI
import Ostrel.Screens
import Ostrel.Screens.Test

// An album, an artist and a playlist offer one menu each wherever they show: the page's "…" button, a
// grid cell, a shelf tile (the search results, a genre), a Home tile or card, by the pointer and by the
// Menu key. And what the entries do where the collection is only a tile: an album's "Add to playlist…"
// finds its tracks for the sheet, a playlist's editing entries open its page, which runs them.
Item {
    id: window
    width: 1100
    height: 760

    readonly property var albumForm: ({id: {kind: "jellyfin", rawValue: "al2"}, title: "Kind of Blue"})
    readonly property var artistForm: ({id: {kind: "jellyfin", rawValue: "ar1"}, name: "Nina"})
    readonly property var playlistForm: ({id: {kind: "jellyfin", rawValue: "p1"}, name: "Road"})

    Component {
        id: albumPage
        Item {
            anchors.fill: parent
            OstrelEnvironment.shell: OstrelShell.sidebar
            AlbumScreen { anchors.fill: parent; page: DetailPagesFixture.album(["So What", "Freddie"]) }
        }
    }
    Component {
        id: artistPage
        Item {
            property alias page: page
            anchors.fill: parent
            OstrelEnvironment.shell: OstrelShell.sidebar
            ArtistScreen {
                id: page
                anchors.fill: parent
                model: DetailPagesFixture.artist(["Sinnerman"])
                queueActions: DetailPagesFixture.libraryActions().queue
            }
        }
    }
    Component {
        id: playlistPage
        Item {
            property alias page: page
            property alias openAction: page.openAction
            anchors.fill: parent
            OstrelEnvironment.shell: OstrelShell.sidebar
            PlaylistScreen { id: page; anchors.fill: parent; model: DetailPagesFixture.playlist(["Alpha", "Beta"], false) }
        }
    }
    Component {
        id: shelfTile
        ShelfTile { side: 92; title: "Tile"; actions: DetailPagesFixture.libraryActions() }
    }
    Component {
        id: homeTile
        HomeCoverTile { title: "Tile"; side: 140; queueActions: DetailPagesFixture.libraryActions().queue }
    }
    Component {
        id: homeCard
        HomeHistoryCard { width: 300; title: "Card"; queueActions: DetailPagesFixture.libraryActions().queue }
    }
    // A navigator's stand-in: what a playlist tile's editing entries ask of it.
    Component {
        id: fakeNavigator
        QtObject {
            property var opened: []
            function openRouteFor(kind, item, action) { opened = opened.concat([[kind, item.name, action]]); return true; }
        }
    }

    TestCase {
        name: "CollectionMenus"
        when: windowShown

        function cleanupTestCase() {
            DetailPagesFixture.release();
        }
        function init() {
            DetailPagesFixture.reset();
        }

        function referenceOf(kind, form) {
            const ref = {};
            ref[kind] = {_0: form};
            return JSON.stringify(ref);
        }
        function formOf(kind) {
            return kind === "album" ? window.albumForm : kind === "artist" ? window.artistForm : window.playlistForm;
        }

        // Opens the place's menu the way a person does there and answers the menu, open.
        function openAt(place, kind) {
            let menu = null;
            if (place === "page") {
                const page = createTemporaryObject(kind === "album" ? albumPage : kind === "artist" ? artistPage
                                                                                                 : playlistPage, window);
                DetailPagesFixture.settle();
                let button;
                if (kind === "artist") {
                    // The artist page's "…" stands among the window's page actions.
                    const actions = createTemporaryObject(page.page.OstrelPageChrome.actions, window);
                    button = findChild(actions, "moreMenu");
                } else {
                    button = findChild(page, kind === "album" ? "moreMenu" : "playlistMenu");
                }
                verify(button, "the page's … button");
                if (kind === "playlist")
                    tryVerify(() => page.page.menuEditsOffered, 3000, "the playlist loaded");
                mouseClick(button);
                menu = button.menu;
            } else if (place === "grid cell") {
                // An album cell of the artist page: the Menu key on the focused cell.
                const page = createTemporaryObject(artistPage, window);
                const grid = findChild(page, "artistAlbums");
                tryVerify(() => grid && grid.children.length > 0 && grid.children[0].title === "Pastel Blues", 3000);
                grid.children[0].forceActiveFocus(Qt.TabFocusReason);
                keyClick(Qt.Key_Menu);
                const loader = findChild(page, "queueMenu");
                menu = loader && loader.item ? loader.item.menu : null;
            } else {
                const made = place === "shelf tile"
                    ? createTemporaryObject(shelfTile, window, {form: formOf(kind), queueKind: kind})
                    : createTemporaryObject(place === "home tile" ? homeTile : homeCard, window,
                                            {reference: referenceOf(kind, formOf(kind))});
                waitForRendering(made);
                made.forceActiveFocus(Qt.TabFocusReason);
                keyClick(Qt.Key_Menu);
                menu = findChild(made, "menu");
            }
            verify(menu, "a menu at the " + place);
            tryVerify(() => menu.opened, 2000, "the menu opened at the " + place);
            return menu;
        }

        // Every place that shows a collection offers the same entries for it.
        function test_eachKindOffersOneMenuEverywhere_data() {
            const album = ["playNext", "addToQueue", "addToPlaylist"];
            const artist = ["playNext", "addToQueue"];
            const playlist = ["playNext", "addToQueue", "editPlaylist", "renamePlaylist", "deletePlaylist"];
            return [
                {tag: "album page", place: "page", kind: "album", keys: album},
                {tag: "album cell", place: "grid cell", kind: "album", keys: album},
                {tag: "album shelf tile", place: "shelf tile", kind: "album", keys: album},
                {tag: "album Home tile", place: "home tile", kind: "album", keys: album},
                {tag: "album Home card", place: "home card", kind: "album", keys: album},
                {tag: "artist page", place: "page", kind: "artist", keys: artist},
                {tag: "artist shelf tile", place: "shelf tile", kind: "artist", keys: artist},
                {tag: "artist Home card", place: "home card", kind: "artist", keys: artist},
                {tag: "playlist page", place: "page", kind: "playlist", keys: playlist},
                {tag: "playlist shelf tile", place: "shelf tile", kind: "playlist", keys: playlist},
                {tag: "playlist Home tile", place: "home tile", kind: "playlist", keys: playlist},
                {tag: "playlist Home card", place: "home card", kind: "playlist", keys: playlist},
            ];
        }
        function test_eachKindOffersOneMenuEverywhere(data) {
            const menu = openAt(data.place, data.kind);
            compare(menu.keys(), data.keys);
            menu.close();
            tryCompare(menu, "opened", false);
        }

        // A playlist tile offers its editing entries only while the server can be asked, as its page does;
        // read when the menu opens, so a tile made while online and opened offline shows them disabled.
        function test_aPlaylistTilesEditingEntriesAreDisabledOffline_data() {
            return [
                {tag: "shelf tile", place: "shelf tile"},
                {tag: "Home tile", place: "home tile"},
                {tag: "Home card", place: "home card"},
            ];
        }
        function test_aPlaylistTilesEditingEntriesAreDisabledOffline(data) {
            const enabledOf = menu => {
                const enabled = {};
                for (let i = 0; i < menu.count; ++i) {
                    const item = menu.itemAt(i);
                    if (item && item.entry)
                        enabled[item.entry.key] = item.enabled;
                }
                return enabled;
            };
            for (const online of [true, false, true]) {
                DetailPagesFixture.setOnline(online);
                const menu = openAt(data.place, "playlist");
                compare(enabledOf(menu), {playNext: true, addToQueue: true, editPlaylist: online,
                                          renamePlaylist: online, deletePlaylist: online}, "online: " + online);
                menu.close();
                tryCompare(menu, "opened", false);
            }
        }

        // An album tile knows no tracks: "Add to playlist…" finds them and presents the sheet with them.
        function test_anAlbumTilesAddToPlaylistPresentsTheSheetWithTheAlbumsTracks() {
            DetailPagesFixture.album(["So What", "Freddie"]);
            const menu = openAt("home tile", "album");
            const before = DetailPagesFixture.callCount("albumTracks al2");
            menu.itemAt(2).triggered();
            tryCompare(menu, "opened", false);
            tryVerify(() => DetailPagesFixture.callCount("albumTracks al2") > before, 3000, "the album's tracks asked for");
            const area = menu.parent;
            tryVerify(() => area.addRequest !== null, 3000, "a request for the sheet");
            compare(area.addRequest.tracks.map(track => track.title), ["So What", "Freddie"]);
            compare(area.addRequest.title, "Kind of Blue");
            area.addRequest = null;
        }

        // A playlist shown as a tile hands its editing entries to its page: the navigator opens the page
        // with the entry's action, which the page runs once the playlist can be edited.
        function test_aPlaylistTilesEditingEntriesOpenItsPageWhichRunsThem() {
            const navigator = createTemporaryObject(fakeNavigator, window);
            const tile = createTemporaryObject(shelfTile, window, {form: window.playlistForm, queueKind: "playlist"});
            waitForRendering(tile);
            const menu = findChild(tile, "menu");
            verify(menu);
            menu.parent.navigator = null;
            menu.navigator = navigator;
            for (const entry of [["editPlaylist", "edit"], ["renamePlaylist", "rename"], ["deletePlaylist", "delete"]]) {
                menu.chosen(entry[0]);
                compare(navigator.opened[navigator.opened.length - 1], ["playlist", "Road", entry[1]]);
            }

            const shown = createTemporaryObject(playlistPage, window, {openAction: "rename"});
            tryVerify(() => shown.page.menuEditsOffered, 3000, "the playlist loaded");
            const dialog = findChild(shown.page, "renameDialog");
            verify(dialog, "the page's rename dialog");
            tryVerify(() => dialog.opened, 2000, "the page asks for the new name");
            compare(shown.openAction, "", "run once");
            dialog.close();
        }
    }
}

import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.Screens
import Ostrel.Screens.Test

// The artists browser's Artists column: "All" while the first list loads, "All (N artists)" once it
// is ready, and the Compilations row only when the library has compilation albums. A chosen artist's
// albums fill the track table under its heading, block after block, with no warning from the page.
// The album covers stand at the leading edge, right to left too.
Item {
    id: window
    width: 1100
    height: 760

    Component {
        id: screen
        ArtistsBrowserScreen {
            anchors.fill: parent
            model: PagesRig.session.library.artistsBrowser
            compilations: PagesRig.session.library.compilationList
            navigator: PagesRig.session.libraryNavigator
            queueActions: PagesRig.session.libraryActions.queue
        }
    }

    Component {
        id: mirroredHost
        Item {
            property bool mirrored
            anchors.fill: parent
            LayoutMirroring.enabled: mirrored
            LayoutMirroring.childrenInherit: true
        }
    }

    TestCase {
        name: "ArtistsBrowser"
        when: windowShown

        function artistsColumn(shown) {
            return findChild(shown, "columnBrowser").columns[0];
        }

        function test_theAllRowCountsTheArtistsAndNoCompilationsRowWithoutCompilations() {
            PagesRig.reset(false);
            const shown = createTemporaryObject(screen, window);
            tryVerify(() => artistsColumn(shown).allTitle === "All (1 artist)");
            compare(artistsColumn(shown).pinned.length, 0);
            compare(artistsColumn(shown).items[0].title, "ABBA");
        }

        function test_aChosenArtistsTracksFillTheTableAndAnAlbumNarrowsIt() {
            failOnWarning(/ArtistsBrowserScreen|ArtistBlockHeading|ContextTrackTable|[Bb]inding loop/);
            PagesRig.reset(false);
            const shown = createTemporaryObject(screen, window);
            tryVerify(() => artistsColumn(shown).items.length === 1);
            shown.model.selectArtist("abba");
            tryVerify(() => findChild(shown, "artistTracks") !== null);
            const table = findChild(shown, "artistTracks");
            tryCompare(table.tracks, "count", 3);
            compare([0, 1, 2].map(i => table.tracks.at(i).title), ["at1", "at2", "vt1"]);
            compare(table.blocks.length, 2);
            compare(table.gutter, 168);
            const albums = findChild(shown, "columnBrowser").columns[1];
            compare(albums.allTitle, "All (2 albums)");
            compare(findChild(shown, "statusLine").text, "3 songs \u00b7 9 min \u00b7 2 albums");

            shown.model.chooseAlbum("a1");
            tryCompare(table.tracks, "count", 2);
            compare(table.blocks.length, 1);
        }

        // The album covers offer the album's one menu by the Menu key on the focused cover.
        function test_theMenuKeyOnACoverOpensItsAlbumsMenu() {
            PagesRig.reset(false);
            const shown = createTemporaryObject(screen, window);
            tryVerify(() => artistsColumn(shown).items.length === 1);
            shown.model.selectAll();
            tryVerify(() => findChild(shown, "albumCovers") !== null, 3000, "the covers made");
            const covers = findChild(shown, "albumCovers");
            tryVerify(() => covers.visible && covers.itemAtIndex(0) !== null, 3000, "the covers shown");
            covers.itemAtIndex(0).forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Menu);
            const loader = findChild(shown, "queueMenu");
            verify(loader && loader.item && loader.item.menu, "the key made the menu");
            const menu = loader.item.menu;
            tryCompare(menu, "opened", true);
            compare(menu.keys(), ["playNext", "addToQueue", "addToPlaylist"]);
            menu.close();
        }

        // The covers' first tile stands 24 from the leading edge, the right one right to left: the room
        // the columns' spacing leaves over goes to the trailing side.
        function test_theFirstCoverStandsAtTheLeadingEdge_data() {
            return [{tag: "left to right", mirrored: false}, {tag: "right to left", mirrored: true}];
        }
        function test_theFirstCoverStandsAtTheLeadingEdge(data) {
            PagesRig.reset(false);
            const host = createTemporaryObject(mirroredHost, window, {mirrored: data.mirrored});
            const shown = createTemporaryObject(screen, host);
            tryVerify(() => artistsColumn(shown).items.length === 1);
            shown.model.selectAll();
            tryVerify(() => findChild(shown, "albumCovers") !== null, 3000, "the covers made");
            const covers = findChild(shown, "albumCovers");
            tryVerify(() => covers.visible && covers.itemAtIndex(0) !== null, 3000, "the covers shown");
            verify(covers.columnCount > 1, "spare room between the columns");
            const pane = covers.parent;
            const first = covers.itemAtIndex(0);
            const start = () => first.mapToItem(pane, 0, 0).x;
            if (data.mirrored)
                tryVerify(() => Math.abs(start() + first.width - (pane.width - 24)) < 0.5, 2000,
                          (start() + first.width) + " in " + pane.width);
            else
                tryVerify(() => Math.abs(start() - 24) < 0.5, 2000, String(start()));
        }

        function test_compilationsAreListedWhenSomeExist() {
            PagesRig.reset(true);
            const shown = createTemporaryObject(screen, window);
            tryVerify(() => artistsColumn(shown).pinned.length === 1);
            compare(artistsColumn(shown).pinned[0].title, "Compilations");
        }
    }
}

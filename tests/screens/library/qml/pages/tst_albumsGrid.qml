import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.Screens
import Ostrel.Screens.Test

// The albums grid's sort menu: choosing "Year" asks the server once for the year order; choosing
// "Name" again shows the list it holds without asking. The grid makes its one queue menu at the first right
// click on a cell, for the cell under the pointer, and that click opens it with both entries.
Item {
    id: window
    width: 1100
    height: 760

    Component {
        id: bareGrid
        AlbumsGrid {
            anchors.fill: parent
        }
    }

    Component {
        id: grid
        AlbumsGrid {
            anchors.fill: parent
            model: PagesRig.session.library.albums
            navigator: PagesRig.session.libraryNavigator
            queueActions: PagesRig.session.libraryActions.queue
        }
    }

    TestCase {
        name: "AlbumsGrid"
        when: windowShown

        function init() {
            PagesRig.reset(false);
        }

        // The grid's page action, made as the window's toolbar makes it.
        function sortMenuOf(shown) {
            const menu = shown.OstrelPageChrome.actions.createObject(window);
            verify(menu, "the grid publishes its sort menu");
            return menu;
        }

        function test_yearAsksOnceAndNameAgainAsksNothing() {
            const shown = createTemporaryObject(grid, window);
            tryCompare(shown, "count", 2);
            compare(PagesRig.calls("albums name"), 2, "the name order and the compilations");
            const menu = sortMenuOf(shown);
            compare(menu.title, "Sort");
            compare(menu.choices.map(c => c.label), ["Name", "Artist", "Year", "Date added"]);

            menu.chosen("year");
            tryCompare(PagesRig.session.library.albums, "sort", "year");
            tryCompare(shown, "count", 2);
            tryVerify(() => PagesRig.calls("albums year") === 1);
            verify(menu.active, "a sort other than Name lights the menu");

            menu.chosen("name");
            compare(PagesRig.session.library.albums.state, "ready", "the name order is shown at once");
            wait(50);
            compare(PagesRig.calls("albums year"), 1);
            compare(PagesRig.calls("albums name"), 2, "no request for a sort held");
            verify(!menu.active);
            menu.destroy();
        }

        // A grid made with a list not loaded yet (as a page makes it) asks the server for it once, not once
        // for the model's change and again at its completion.
        function test_aGridMadeWithItsModelLoadsItOnce() {
            const before = PagesRig.calls("albums name soundtracks");
            const shown = createTemporaryObject(bareGrid, window, {model: PagesRig.session.library.soundtracks});
            tryVerify(() => PagesRig.calls("albums name soundtracks") > before);
            wait(50);
            compare(PagesRig.calls("albums name soundtracks") - before, 1);
        }

        function test_theLetterStripShowsOnlyForTheNameSort() {
            const shown = createTemporaryObject(grid, window);
            tryCompare(shown, "count", 2);
            const browse = findChild(shown, "browseGrid");
            verify(browse.hasIndex);
            PagesRig.session.library.albums.sort = "year";
            tryCompare(PagesRig.session.library.albums, "state", "ready");
            verify(!browse.hasIndex);
        }

        // The rows are laid out for a cell's height before any cell is made (a square cover, the title
        // and the artist under it), so the cells the answer makes are the ones in view and the rows keep
        // their height once the cells are measured.
        function test_theRowsExpectedBeforeTheCellsAreTheirHeight() {
            const shown = createTemporaryObject(grid, window);
            const view = findChild(shown, "grid");
            compare(view.tileHeight, 0, "no cell yet");
            const expected = view.cellHeight;
            compare(expected, view.tileWidth + view.tileExtraHeight + 16);
            tryCompare(shown, "count", 2);
            tryVerify(() => view.tileHeight > 0, 2000, "the cells were measured");
            const cell = view.itemAtIndex(0);
            verify(cell.detail !== "", "the cell shows its artist");
            compare(view.tileHeight, cell.implicitHeight);
            compare(view.cellHeight, expected, "the rows kept the height they were laid out for");
        }

        // The grid's one menu catcher's menu (null until it is made).
        function queueMenuOf(shown) {
            const loader = findChild(shown, "queueMenu");
            verify(loader, "the grid has its queue menu's place");
            return loader.item ? loader.item.menu : null;
        }

        // One catcher over the grid makes the menu at the first right click on a cell, for the row under
        // the pointer: another cell's click shows that cell's collection, not the first one's.
        function test_aRightClickOpensTheQueueMenuOfTheCellUnderThePointer() {
            const shown = createTemporaryObject(grid, window);
            tryCompare(shown, "count", 2);
            const view = findChild(shown, "grid");
            tryVerify(() => view.itemAtIndex(1) !== null);
            verify(!findChild(view.itemAtIndex(0), "queueMenu"), "a cell holds no menu of its own");
            verify(!queueMenuOf(shown), "no menu before a right click");
            const rows = PagesRig.session.library.albums.rows;
            for (const row of [0, 1]) {
                const cell = view.itemAtIndex(row);
                mouseClick(cell, cell.width / 2, 20, Qt.RightButton);
                const menu = queueMenuOf(shown);
                verify(menu, "the right click made the menu");
                tryCompare(menu, "opened", true);
                compare(menu.keys(), ["playNext", "addToQueue", "addToPlaylist"], "the album's one menu");
                compare(menu.itemAt(0).text, "Play next");
                compare(menu.itemAt(1).text, "Add to queue");
                compare(findChild(shown, "queueMenu").item.reference, LibraryLinks.reference(rows, row));
                menu.close();
                tryCompare(menu, "opened", false);
            }
            verify(LibraryLinks.reference(rows, 0) !== LibraryLinks.reference(rows, 1));
        }

        // With a compilation pinned first the cells stand in another order than the server's list: each
        // cell opens the album it shows by a click, and names it in its menu and its type-to-select key
        // (the keys that open a cell are tried on the whole window by AlbumCellsJourneyTest).
        function test_eachCellActsOnTheAlbumItShowsWithACompilationPinnedFirst() {
            PagesRig.reset(true);
            const shown = createTemporaryObject(grid, window);
            tryCompare(shown, "count", 3);
            const view = findChild(shown, "grid");
            tryVerify(() => view.itemAtIndex(2) !== null);
            const navigator = PagesRig.session.libraryNavigator;
            const rows = PagesRig.session.library.albums.rows;
            const opened = () => navigator.routeTitle(navigator.depth - 1);
            compare([0, 1, 2].map(row => view.itemAtIndex(row).title), ["Hits", "Arrival", "Blue"],
                    "the compilation first, then the albums by name");
            for (const row of [0, 1, 2]) {
                const cell = view.itemAtIndex(row);
                const depth = navigator.depth;
                mouseClick(cell, cell.width / 2, 20);
                compare(opened(), cell.title, "a click on the cell");
                navigator.popTo(depth);
                verify(LibraryLinks.reference(rows, row).indexOf(JSON.stringify(cell.title)) >= 0,
                       "the cell's menu names its album");
                compare(LibraryLinks.key(rows, row, "name"), cell.title);
            }
        }

        // A right click beside the cells (below the last row) opens no menu.
        function test_aRightClickBesideTheCellsOpensNothing() {
            const shown = createTemporaryObject(grid, window);
            tryCompare(shown, "count", 2);
            const view = findChild(shown, "grid");
            tryVerify(() => view.itemAtIndex(1) !== null);
            mouseClick(view, view.width / 2, view.height - 10, Qt.RightButton);
            verify(!queueMenuOf(shown), "no cell there, no menu");
        }

        // From the keyboard: the Menu key or Shift+F10 on the focused cell opens the same menu, for that
        // cell's row.
        function test_theFocusedCellOpensItsQueueMenuFromTheKeyboard_data() {
            return [{tag: "Menu key", key: Qt.Key_Menu, modifiers: Qt.NoModifier},
                    {tag: "Shift+F10", key: Qt.Key_F10, modifiers: Qt.ShiftModifier}];
        }
        function test_theFocusedCellOpensItsQueueMenuFromTheKeyboard(data) {
            const shown = createTemporaryObject(grid, window);
            tryCompare(shown, "count", 2);
            const view = findChild(shown, "grid");
            tryVerify(() => view.itemAtIndex(1) !== null);
            const cell = view.itemAtIndex(1);
            cell.forceActiveFocus();
            verify(cell.activeFocus);
            keyClick(Qt.Key_F10);
            verify(!queueMenuOf(shown), "F10 alone opens nothing");
            keyClick(data.key, data.modifiers);
            const menu = queueMenuOf(shown);
            verify(menu, "the key made the menu");
            tryCompare(menu, "opened", true);
            compare(menu.itemAt(0).text, "Play next");
            compare(findChild(shown, "queueMenu").item.reference,
                    LibraryLinks.reference(PagesRig.session.library.albums.rows, 1));
            menu.close();
        }

        // The focus ring is made while the cell shows the keyboard focus only.
        function test_theFocusRingIsMadeOnlyWhileTheCellHasVisualFocus() {
            const shown = createTemporaryObject(grid, window);
            tryCompare(shown, "count", 2);
            const view = findChild(shown, "grid");
            tryVerify(() => view.itemAtIndex(1) !== null);
            const cell = view.itemAtIndex(0);
            const ring = () => {
                for (let i = 0; i < cell.children.length; ++i) {
                    const child = cell.children[i];
                    if (child.item && child.item.border !== undefined)
                        return child.item;
                }
                return null;
            };
            verify(!ring(), "no ring without focus");
            cell.forceActiveFocus(Qt.TabFocusReason);
            verify(cell.visualFocus);
            verify(ring() && ring().visible, "the ring shows with the keyboard focus");
            view.itemAtIndex(1).forceActiveFocus(Qt.TabFocusReason);
            verify(!ring(), "the ring goes with the focus");
        }
    }
}

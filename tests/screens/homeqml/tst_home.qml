import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Ostrel.UI
import Ostrel.Screens
import Ostrel.Screens.Test

// The home page and the pages behind its headings, from their real QML over a home model whose reads
// never answer (rows put in from a snapshot where a test needs them).
TestCase {
    id: testCase
    name: "HomePage"
    width: 1100
    height: 800
    visible: true
    when: windowShown

    Component { id: fixture; TestHome {} }
    Component { id: page; HomePage {} }
    Component { id: mixesPage; MixesPage {} }
    Component { id: afterButton; Button { text: "After" } }
    Component { id: coverTile; HomeCoverTile { title: "Low Tide"; detail: "Harbour"; side: 140 } }
    Component {
        id: mirroredBox
        Item {
            property bool mirrored
            width: 400
            height: 300
            LayoutMirroring.enabled: mirrored
            LayoutMirroring.childrenInherit: true
        }
    }
    Component {
        id: fakeQueue
        QtObject {
            property var added: []
            function enqueueReference(reference, placement) { added = added.concat([[reference, placement]]); }
            function isOnline() { return true; }
        }
    }
    Component {
        id: folded
        FoldReader {
            property alias page: inner
            // At scale 1, so that the column counts are those of an unscaled window.
            MixesPage { id: inner; anchors.fill: parent; home: parent.home_; OstrelEnvironment.scale: 1 }
            property var home_
        }
    }

    // The pages made by a test, destroyed before the fixtures whose models they show.
    property var pages: []
    function cleanup() {
        for (const shown of pages)
            shown.destroy();
        pages = [];
        wait(0);
    }
    function keep(shown) {
        pages.push(shown);
        return shown;
    }
    function makePage(width, mixes, genreMixes) {
        const test = createTemporaryObject(fixture, testCase);
        if (mixes > 0 || genreMixes > 0)
            test.fill(mixes, genreMixes);
        const shown = keep(page.createObject(testCase, {home: test.home, width: width, height: 800}));
        waitForRendering(shown);
        return shown;
    }
    function texts(item, out) {
        out = out || [];
        if (item.text !== undefined && item.visible)
            out.push(String(item.text));
        if (item.title !== undefined && item.visible)
            out.push(String(item.title));
        for (let i = 0; i < item.children.length; ++i)
            texts(item.children[i], out);
        return out;
    }

    function test_nothingLoadedShowsTheStationsAndWaits() {
        const shown = makePage(700, 0, 0);
        const shownTexts = texts(shown);
        verify(shownTexts.indexOf("Library radio") >= 0, shownTexts);
        verify(shownTexts.indexOf("Deep cuts") >= 0, shownTexts);
        verify(shownTexts.indexOf("Favourites") < 0, "no favourites known yet");
        verify(findChild(shown, "waiting").visible);
        compare(shown.home.visibleRows, ["stations"]);
    }

    function test_aLoadThatWaitsLongSaysTheServerIsSlowAboveTheRows() {
        const shown = makePage(700, 0, 0);
        const notice = findChild(shown, "slowNotice");
        const slow = "Your Jellyfin server is slow to answer.";
        verify(!notice.slow, "not at once");
        verify(texts(shown).indexOf(slow) < 0);
        notice.slowAfter = 50;
        tryCompare(notice, "slow", true);
        compare(texts(shown).filter(text => text === slow).length, 1, "said once, while the rows still wait");
        verify(findChild(shown, "waiting").visible, "the load goes on");
    }

    function test_mixesAndStationsPairFrom760_data() {
        return [{tag: "759", width: 759, paired: false}, {tag: "760", width: 760, paired: true}];
    }
    function test_mixesAndStationsPairFrom760(data) {
        const shown = makePage(data.width, 3, 0);
        compare(findChild(shown, "pairedRow") !== null, data.paired);
        compare(findChild(shown, "row:mixesForYou") !== null, !data.paired);
    }

    function test_theRowsAreMadeOnceTheWidthIsKnownAndKeptWhileTheirArrangementHolds() {
        const test = createTemporaryObject(fixture, testCase);
        const shown = keep(page.createObject(testCase, {home: test.home, width: 0, height: 800}));
        compare(findChild(shown, "row:stations"), null, "no rows before the page has its width");
        shown.width = 700;
        const stations = findChild(shown, "row:stations");
        verify(stations !== null);
        for (const width of [500, 759, 480]) {
            shown.width = width;
            compare(findChild(shown, "row:stations"), stations, "the row made at 700 still shows at " + width);
        }
    }

    function test_aTileMakesItsQueueMenuAtTheFirstRightClickAndItQueuesTheCollection() {
        const queue = createTemporaryObject(fakeQueue, testCase);
        const reference = JSON.stringify({album: {_0: "a1"}});
        const tile = createTemporaryObject(coverTile, testCase, {queueActions: queue, reference: reference});
        waitForRendering(tile);
        compare(findChild(tile, "menu"), null, "no menu before the first right click");
        mouseClick(tile, 30, 30, Qt.RightButton);
        const menu = findChild(tile, "menu");
        verify(menu !== null);
        tryVerify(() => menu.opened);
        compare(menu.keys(), ["playNext", "addToQueue", "addToPlaylist"], "the album's one menu");
        menu.itemAt(1).triggered();
        compare(queue.added, [[reference, 1]]);
    }

    function test_theMenuKeyOpensTheFocusedTilesQueueMenu_data() {
        return [{tag: "Menu", key: Qt.Key_Menu, modifiers: Qt.NoModifier},
                {tag: "Shift+F10", key: Qt.Key_F10, modifiers: Qt.ShiftModifier}];
    }
    function test_theMenuKeyOpensTheFocusedTilesQueueMenu(data) {
        const queue = createTemporaryObject(fakeQueue, testCase);
        const reference = JSON.stringify({playlist: {_0: {name: "Road"}}});
        const tile = createTemporaryObject(coverTile, testCase, {queueActions: queue, reference: reference});
        waitForRendering(tile);
        tile.forceActiveFocus(Qt.TabFocusReason);
        keyClick(data.key, data.modifiers);
        const menu = findChild(tile, "menu");
        verify(menu !== null);
        tryVerify(() => menu.opened);
        compare(menu.itemAt(0).text, "Play next");
        menu.close();
        const bare = createTemporaryObject(coverTile, testCase, {queueActions: queue, reference: ""});
        bare.forceActiveFocus(Qt.TabFocusReason);
        keyClick(data.key, data.modifiers);
        compare(findChild(bare, "menu"), null, "a tile with no collection has no menu");
    }

    Component {
        id: tileShelf
        Column {
            property alias shelf: shelf
            property alias after: after
            HomeShelf {
                id: shelf
                width: 400
                height: 220
                Repeater {
                    model: 8
                    HomeCoverTile { required property int index; title: "Album " + index; side: 140 }
                }
            }
            Button { id: after; text: "After" }
        }
    }

    // The arrows go from tile to tile along a shelf and stop at its ends.
    // A cover tile's texts stand at the leading edge, under the cover's right edge right to left (a set
    // alignment mirrors; the one inferred from a Latin text would stay at the left), and a title too long
    // for the tile is cut at its trailing end.
    function test_aCoverTilesTextsStandAtTheLeadingEdge_data() {
        return [{tag: "left to right", mirrored: false}, {tag: "right to left", mirrored: true}];
    }
    function test_aCoverTilesTextsStandAtTheLeadingEdge(data) {
        const host = createTemporaryObject(mirroredBox, testCase, {mirrored: data.mirrored});
        const tile = createTemporaryObject(coverTile, host);
        waitForRendering(tile);
        for (const name of ["title", "detail"])
            compare(findChild(tile, name).effectiveHorizontalAlignment, data.mirrored ? Text.AlignRight : Text.AlignLeft,
                    name);
        tile.title = "The Lighthouse Keeper (Original Score)";
        const title = findChild(tile, "title");
        tryVerify(() => title.truncated);
        compare(title.elide, Text.ElideRight, "a Latin title keeps its start, mirrored too");
    }

    function test_theCoverTilesStepByArrowsTakeSpaceAndTheShelfShowsTheFocusedOne() {
        const host = createTemporaryObject(tileShelf, testCase);
        const shelf = host.shelf;
        verify(shelf.overflows);
        const focused = () => shelf.Window.window.activeFocusItem;
        const inView = () => {
            const left = focused().mapToItem(shelf, 0, 0).x;
            return left >= 0 && left + focused().width <= shelf.width + 0.5;
        };
        shelf.forceActiveFocus();
        keyClick(Qt.Key_Tab);
        compare(focused().title, "Album 0", "Tab enters the shelf on its first tile");
        for (let i = 1; i < 8; ++i) {
            keyClick(Qt.Key_Right);
            compare(focused().title, "Album " + i, "the right arrow goes from tile to tile");
            verify(inView(), "the focused tile is scrolled into view");
        }
        keyClick(Qt.Key_Right);
        compare(focused().title, "Album 7", "the shelf's end stops the arrow");
        verify(shelf.contentX > 0);
        let clicked = 0;
        focused().clicked.connect(() => ++clicked);
        keyClick(Qt.Key_Space);
        compare(clicked, 1, "Space opens the focused tile");
        for (let i = 0; i < 4; ++i)
            keyClick(Qt.Key_Left);
        compare(focused().title, "Album 3");
        for (let i = 0; i < 3; ++i)
            keyClick(Qt.Key_Left);
        compare(focused().title, "Album 0");
        compare(shelf.contentX, 0, "back at the start");
    }

    // The shelf is one Tab stop: Tab leaves it from any tile, Shift+Tab comes back on the tile it left,
    // Home and End go to its ends, and right to left the arrows are mirrored.
    function test_aShelfIsOneTabStopWithHomeAndEndAndMirroredArrows() {
        const host = createTemporaryObject(tileShelf, testCase);
        const shelf = host.shelf;
        const focused = () => shelf.Window.window.activeFocusItem;
        shelf.forceActiveFocus();
        keyClick(Qt.Key_Tab);
        compare(focused().title, "Album 0");
        keyClick(Qt.Key_End);
        compare(focused().title, "Album 7", "End goes to the last tile");
        keyClick(Qt.Key_Home);
        compare(focused().title, "Album 0", "Home goes to the first tile");
        keyClick(Qt.Key_Right);
        keyClick(Qt.Key_Right);
        compare(focused().title, "Album 2");
        keyClick(Qt.Key_Tab);
        tryVerify(() => focused() === host.after, 1000, "Tab leaves the shelf for what follows it");
        keyClick(Qt.Key_Tab, Qt.ShiftModifier);
        tryVerify(() => focused().title === "Album 2", 1000, "Shift+Tab comes back on the tile it left");
        verify(focused().activeFocus);

        shelf.LayoutMirroring.enabled = true;
        shelf.LayoutMirroring.childrenInherit = true;
        keyClick(Qt.Key_Left);
        compare(focused().title, "Album 3", "right to left, the left arrow goes on");
        keyClick(Qt.Key_Right);
        compare(focused().title, "Album 2");
    }

    // Paired with the mixes, the stations stand in a column: one Tab stop, stepped by up and down.
    function test_thePairedStationsAreOneTabStopSteppedUpAndDown() {
        const shown = makePage(1000, 3, 0);
        const stations = findChild(shown, "stationList");
        verify(stations !== null);
        const tiles = [];
        for (let i = 0; i < stations.children.length; ++i) {
            if (stations.children[i].activeFocusOnTab)
                tiles.push(stations.children[i]);
        }
        verify(tiles.length >= 2, "stations shown");
        const focused = () => stations.Window.window.activeFocusItem;
        tiles[0].forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Down);
        compare(focused(), tiles[1], "Down goes to the next station");
        keyClick(Qt.Key_Up);
        compare(focused(), tiles[0]);
        keyClick(Qt.Key_Tab);
        tryVerify(() => tiles.indexOf(focused()) < 0, 1000, "Tab leaves the stations");
    }

    // The pages behind the headings step by arrows as the grids do, and are one Tab stop.
    function test_thePagesBehindTheHeadingsStepByArrows() {
        const test = createTemporaryObject(fixture, testCase);
        test.fill(0, 14);
        const shown = keep(mixesPage.createObject(testCase, {home: test.home, width: 1000, height: 600}));
        createTemporaryObject(afterButton, testCase, {y: 700});
        const grid = findChild(shown, "grid");
        tryVerify(() => grid.itemAtIndex(6) !== null);
        const focused = () => grid.Window.window.activeFocusItem;
        grid.itemAtIndex(0).forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Right);
        compare(grid.cellIndexOf(focused()), 1, "the right arrow goes to the next card");
        keyClick(Qt.Key_Down);
        compare(grid.cellIndexOf(focused()), 1 + grid.columnCount, "Down goes a row down");
        keyClick(Qt.Key_End);
        compare(grid.cellIndexOf(focused()), 13);
        keyClick(Qt.Key_Tab);
        tryVerify(() => !grid.inCell(focused()), 1000, "Tab leaves the grid");
    }

    function test_whatTakesTheKeyboardFocusScrollsIntoView() {
        const shown = makePage(700, 3, 6);
        shown.height = 300;
        const focusable = [];
        const collect = item => {
            if (item.activeFocusOnTab && item.visible)
                focusable.push(item);
            for (let i = 0; i < item.children.length; ++i)
                collect(item.children[i]);
        };
        collect(shown);
        const last = focusable[focusable.length - 1];
        const top = () => last.mapToItem(shown, 0, 0).y;
        verify(top() + last.height > shown.height, "the last tile starts out of view");
        last.forceActiveFocus(Qt.TabFocusReason);
        verify(top() >= 0 && top() + last.height <= shown.height, "in view at " + top());
        const first = focusable[0];
        first.forceActiveFocus(Qt.BacktabFocusReason);
        const firstTop = first.mapToItem(shown, 0, 0).y;
        verify(firstTop >= 0 && firstTop + first.height <= shown.height, "back in view at " + firstTop);
    }

    function test_aPairedRowOn1000HasCardsOf316() {
        const shown = makePage(1000, 3, 0);
        const card = findChild(shown, "pairedMixCard");
        verify(card !== null);
        compare(card.width, 316);
    }

    function test_theMixesPageColumns_data() {
        return [
            {tag: "1000 wide", width: 1000, fold: false, columns: 5},
            {tag: "1000 wide with a fold", width: 1000, fold: true, columns: 6},
            {tag: "300 wide", width: 300, fold: false, columns: 2},
        ];
    }
    function test_theMixesPageColumns(data) {
        const test = createTemporaryObject(fixture, testCase);
        test.fill(0, 14);
        let grid;
        if (data.fold) {
            const host = keep(folded.createObject(testCase, {home_: test.home, width: data.width, height: 600}));
            grid = findChild(host.page, "grid");
        } else {
            const shown = keep(mixesPage.createObject(testCase, {home: test.home, width: data.width, height: 600}));
            grid = findChild(shown, "grid");
        }
        compare(grid.columns, data.columns);
        compare(grid.count, 14, "every mix, not only the twelve of the row");
    }
}

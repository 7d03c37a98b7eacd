import QtQuick
import QtTest
import Ostrel.UI

// The column browser: its height bounds and handle, picks by click and by arrow keys, and
// type-to-select that prefers ordinary rows to pinned-first ones.
TestCase {
    id: testCase
    name: "ColumnBrowser"
    width: 700
    height: 500
    visible: true
    when: windowShown

    function item(id, title, extra) {
        return Object.assign({id: id, title: title}, extra || {});
    }
    function genres(selection) {
        return {title: "Genre", allTitle: "All Genres", pinned: [item("fav", "Favourites")],
                items: [item("g1", "Ambient"), item("g2", "Bossa Nova", {isListedFirst: true}), item("g3", "Blues"),
                        item("g4", "Classical", {mark: "12", detail: "3 hr"})],
                selection: selection};
    }

    Component {
        id: browserComponent
        OstrelColumnBrowser {
            id: browser
            property var picks: []
            width: 600
            storedHeight: 300
            maxHeight: 400
            onSelect: (column, id) => {
                picks.push([column, id]);
                const next = columns.slice();
                next[column] = Object.assign({}, next[column], {selection: id === "" ? null : id});
                columns = next;
            }
            onHeightEdited: h => storedHeight = h
        }
    }

    function make(properties) {
        const browser = createTemporaryObject(browserComponent, testCase, properties);
        waitForRendering(browser);
        return browser;
    }

    function test_heightStaysWithinItsBounds() {
        const data = [{stored: 100, max: 400, shown: 140}, {stored: 500, max: 400, shown: 400},
                      {stored: 300, max: 120, shown: 140}];
        for (const row of data) {
            const browser = make({columns: [genres(null)], storedHeight: row.stored, maxHeight: row.max});
            compare(browser.height, row.shown);
        }
    }

    function test_dragOnTheHandleResizesWithinTheBounds() {
        const browser = make({columns: [genres(null)]});
        const x = browser.width / 2;
        mousePress(browser, x, 300);
        mouseMove(browser, x, 340);
        mouseMove(browser, x, 360);
        compare(browser.storedHeight, 360);
        mouseMove(browser, x, 900);
        compare(browser.storedHeight, 400);
        mouseMove(browser, x, -400);
        compare(browser.storedHeight, 140);
        mouseRelease(browser, x, -400);
        compare(browser.dragStart, undefined);
    }

    function test_clicksAndArrowsPick() {
        const browser = make({columns: [genres(null), genres(null), genres(null)]});
        mouseClick(browser, 50, 28 * 3 + 28 + 14); // heading, first row, pinned row, then the second item
        compare(browser.picks[0], [0, "g2"]);
        keyClick(Qt.Key_Down);
        compare(browser.picks[1], [0, "g3"]);
        keyClick(Qt.Key_Up);
        keyClick(Qt.Key_Up);
        keyClick(Qt.Key_Up);
        compare(browser.picks[4], [0, "fav"]);
        keyClick(Qt.Key_Up);
        compare(browser.picks[5], [0, ""]);
        keyClick(Qt.Key_Up);
        compare(browser.picks.length, 6, "up on the first row picks nothing");
    }

    function test_typingSkipsPinnedFirstRowsWhileAnotherMatches() {
        const browser = make({columns: [genres(null), genres(null)]});
        mouseClick(browser, 450, 28 + 14); // the second column becomes the target
        keyClick("b");
        compare(browser.picks[browser.picks.length - 1], [1, "g3"]); // Blues, not the pinned-first Bossa Nova
        wait(1100);
        keyClick("b");
        keyClick("o");
        compare(browser.picks[browser.picks.length - 1], [1, "g2"]);
    }
}

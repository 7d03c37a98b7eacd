import QtQuick
import QtQuick.Controls
import QtTest
import Ostrel.UI
import Ostrel.Screens

// The queue page over a model set by hand: its sections, what the "Queue actions" menu offers, and the
// rows' clicks, removals and drops (named by entry id).
TestCase {
    id: testCase
    name: "QueuePage"
    width: 500
    height: 700
    visible: true
    when: windowShown

    Component {
        id: pageComponent
        QueueView {
            width: 500
            height: 700
            model: QueueListModel {}
        }
    }

    function entry(n) {
        return {id: "e" + n, title: "Track " + n, artist: "Band", duration: 200 + n};
    }
    function headings(page) {
        return page.rows.filter(row => row.kind === "heading").map(row => row.title);
    }

    function test_noCurrentEntryDisablesSaveAndUpNextStillShows() {
        const page = createTemporaryObject(pageComponent, testCase);
        compare(headings(page), ["Up next"]);
        const menu = findChild(page, "queueActions");
        verify(menu !== null && menu.visible);
        compare(menu.saveItem.enabled, false);
        compare(menu.addItem.enabled, false);
        compare(menu.clearItem.enabled, false);
    }

    function test_nothingUpcomingDisablesClearUpNextAndSaysSo() {
        const page = createTemporaryObject(pageComponent, testCase);
        page.model.current = entry(1);
        compare(headings(page), ["Playing", "Up next"]);
        const note = findChild(page, "nothingUpNext");
        verify(note !== null && note.visible, "an empty \"Up next\" says so");
        const menu = findChild(page, "queueActions");
        compare(menu.saveItem.enabled, true);
        compare(menu.clearItem.enabled, false);
        page.model.upcoming = [entry(2), entry(3)];
        compare(menu.clearItem.enabled, true);
        verify(!note.visible, "rows up next: no note");
        menu.clearItem.triggered();
        compare(page.model.calls, ["clearUpcoming"]);
    }

    function test_autoplayShowsItsSuggestionsOnlyWhileItGoesOn() {
        const page = createTemporaryObject(pageComponent, testCase);
        page.model.current = entry(1);
        page.model.autoplay = [entry(7)];
        compare(headings(page), ["Playing", "Up next"]);
        page.model.autoplayActive = true;
        compare(headings(page), ["Playing", "Up next", "Autoplay"]);
        verify(!findChild(page, "nothingUpNext").visible, "autoplay goes on after the queue");
        const heading = page.rows.find(row => row.title === "Autoplay");
        compare(heading.detail, "Similar tracks");
        tryVerify(() => findChild(page, "entry:e7") !== null);
        const row = findChild(findChild(page, "entry:e7"), "row");
        mouseClick(row);
        compare(page.model.calls, ["skipTo e7"]);
        verify(!findChild(page, "entry:e7").removable, "autoplay rows are not removed or moved");
    }

    function test_theSaveNoticeLastsFourSecondsAgainAfterANewOne() {
        const page = createTemporaryObject(pageComponent, testCase);
        let done = 0;
        page.saveNoticeDone.connect(() => done += 1);
        page.saveNotice = "Can't reach your Jellyfin server.";
        verify(findChild(page, "saveNotice").visible);
        wait(2500);
        page.saveNotice = "Something went wrong. Try again.";
        wait(2500);
        compare(done, 0, "a second notice starts the 4 s again");
        tryVerify(() => done === 1, 3000, "cleared 4 s after the last notice");
    }

    function test_rowsPlayRemoveAndDropByTheirIds() {
        const page = createTemporaryObject(pageComponent, testCase);
        page.model.current = entry(1);
        page.model.upcoming = [entry(2), entry(3), entry(4)];
        tryVerify(() => findChild(page, "entry:e4") !== null);
        mouseClick(findChild(findChild(page, "entry:e3"), "row"));
        findChild(page, "entry:e4").removed();
        const below = findChild(page, "entry:e4");
        // e2 let go below the middle of e4's row: it follows e4.
        page.moveDropped("e2", below.parent.parent.y + below.parent.parent.height - 2);
        // e4 let go above everything: it opens "Up next".
        page.moveDropped("e4", 0);
        compare(page.model.calls, ["skipTo e3", "remove e4", "move e2 after e4", "move e4 after "]);

        // The current row returns to the player.
        let back = 0;
        page.backToPlayer.connect(() => back += 1);
        mouseClick(findChild(findChild(page, "entry:e1"), "row"));
        compare(back, 1);
    }
}

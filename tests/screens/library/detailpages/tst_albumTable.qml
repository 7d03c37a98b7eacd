import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.Screens
import Ostrel.Screens.Test

// The album page's track table over a long album: the table reads the page's own track list (no copy
// of the tracks as values on the way), grouped by disc, and follows it; by keys Return plays the album
// from the current row. In one column a long album's table scrolls itself, making only the rows in view.
Item {
    id: window
    width: 1100
    height: 760

    function titles(count) {
        const list = [];
        for (let i = 1; i <= count; ++i)
            list.push("Take " + i);
        return list;
    }

    // A page of `count` tracks in one column (narrower than 720).
    Component {
        id: narrowAlbumPage
        Item {
            id: holder
            property alias page: page
            required property int count
            width: 600
            height: 700
            OstrelEnvironment.shell: OstrelShell.sidebar
            AlbumScreen {
                id: page
                anchors.fill: parent
                page: DetailPagesFixture.album(window.titles(holder.count))
            }
        }
    }

    Component {
        id: albumPage
        Item {
            property alias page: page
            anchors.fill: parent
            OstrelEnvironment.shell: OstrelShell.sidebar
            AlbumScreen {
                id: page
                anchors.fill: parent
                page: DetailPagesFixture.album(window.titles(300))
            }
        }
    }

    TestCase {
        name: "AlbumTable"
        when: windowShown

        function cleanupTestCase() {
            DetailPagesFixture.release();
        }

        function init() {
            DetailPagesFixture.reset();
        }

        function rowItems(list) {
            let made = 0;
            for (let i = 0; i < list.contentItem.children.length; ++i) {
                const item = list.contentItem.children[i];
                if (item.visible && item.height > 0)
                    ++made;
            }
            return made;
        }

        // In one column an ordinary album's table is as tall as its rows (the page scrolls them all);
        // a long one fills the view and makes only the rows it shows.
        function test_inOneColumnOnlyTheRowsInViewAreMade_data() {
            return [
                {tag: "ordinary", count: 12, fits: true},
                {tag: "long", count: 5000, fits: false},
            ];
        }

        function test_inOneColumnOnlyTheRowsInViewAreMade(data) {
            const holder = createTemporaryObject(narrowAlbumPage, window, {count: data.count});
            const screen = holder.page;
            verify(!screen.pinned);
            let table = null;
            tryVerify(() => (table = findChild(screen, "albumTracks")) !== null && table.visible, 5000);
            const model = table.table.trackTableModel;
            tryCompare(model, "count", data.count);
            const list = table.table.list;
            compare(table.fitsRows, data.fits);
            if (data.fits) {
                verify(rowItems(list) >= data.count, "every row of an ordinary album is shown in the page");
                compare(list.itemAtIndex(data.count - 1) !== null, true);
                return;
            }
            verify(table.height <= holder.height, "the long album's table is no taller than the view");
            verify(rowItems(list) < 60, "only the rows in view are made: " + rowItems(list));
            list.positionViewAtEnd();
            tryVerify(() => list.itemAtIndex(data.count - 1) !== null, 5000);
            verify(rowItems(list) < 60, "scrolling to the end makes only the rows in view");
        }

        function test_theTableReadsThePagesListAndPlaysFromTheCurrentRow() {
            const screen = createTemporaryObject(albumPage, window).page;
            let table = null;
            tryVerify(() => (table = findChild(screen, "albumTracks")) !== null && table.visible, 5000);
            const model = table.table.trackTableModel;
            tryCompare(model, "count", 300);
            verify(model.tracks === screen.page.tracks, "the table reads the page's list itself");
            compare(screen.page.tracks.count, 300);

            table.table.list.forceActiveFocus();
            keyClick(Qt.Key_End);
            keyClick(Qt.Key_Up);
            compare(model.currentRow, 298);
            keyClick(Qt.Key_Return);
            tryVerify(() => DetailPagesFixture.playerIndex() === 298, 5000);
            compare(DetailPagesFixture.playerQueue().length, 300);
            compare(DetailPagesFixture.playerQueue()[298], "Take 299");
        }
    }
}

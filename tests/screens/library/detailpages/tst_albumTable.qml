import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.Screens
import Ostrel.Screens.Test

// The album page's track table over a long album: the table reads the page's own track list (no copy
// of the tracks as values on the way), grouped by disc, and follows it; by keys Return plays the album
// from the current row.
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

import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.Screens
import Ostrel.Screens.Test

// The editor of a 5 000-entry playlist, beside the window's fold and without one: its table makes only
// the rows it shows, at the top and at the end, its rows read as "title, artist, time" with a named
// remove button each, and it fills the page's height instead of the rows' (so the page does not lay
// out every row).
Item {
    id: window
    width: 1100
    height: 760

    Component {
        id: plainPage
        Item {
            required property PlaylistModel playlist
            property alias page: page
            anchors.fill: parent
            OstrelEnvironment.shell: OstrelShell.sidebar
            PlaylistScreen {
                id: page
                anchors.fill: parent
                model: playlist
            }
        }
    }
    Component {
        id: foldedPage
        FoldReader {
            required property PlaylistModel playlist
            property alias page: page
            anchors.fill: parent
            OstrelEnvironment.shell: OstrelShell.sidebar
            PlaylistScreen {
                id: page
                anchors.fill: parent
                model: playlist
            }
        }
    }

    TestCase {
        name: "PlaylistEditor"
        when: windowShown

        function cleanupTestCase() {
            DetailPagesFixture.release();
        }

        function init() {
            DetailPagesFixture.reset();
        }

        // Rows a list has made (its delegates, recycled ones included).
        function rowsMade(list) {
            let made = 0;
            const children = list.contentItem.children;
            for (let i = 0; i < children.length; ++i)
                if (children[i].rowKind !== undefined)
                    ++made;
            return made;
        }

        function test_theEditorOfALongPlaylistMakesOnlyTheRowsItShows_data() {
            return [{tag: "one list", host: plainPage}, {tag: "beside the fold", host: foldedPage}];
        }
        function test_theEditorOfALongPlaylistMakesOnlyTheRowsItShows(data) {
            const titles = [];
            for (let i = 1; i <= 5000; ++i)
                titles.push("Song " + i);
            const page = createTemporaryObject(data.host, window, {playlist: DetailPagesFixture.playlist(titles, false)}).page;
            tryCompare(page.model, "loadState", 1);
            page.model.startEditing();
            tryVerify(() => findChild(page, "editTable") !== null, 5000, "the editor shows");
            const table = findChild(page, "editTable");
            const list = table.list;
            tryCompare(list, "count", 5000);
            waitForRendering(table);

            verify(table.height < window.height, "the table fills the page, not its rows: " + table.height);
            verify(list.interactive, "the table scrolls itself");
            // About a screenful: the rows shown, and those the layout let go waiting for reuse.
            const screenful = Math.ceil(list.height / 28) + 3;
            verify(rowsMade(list) > 0 && rowsMade(list) <= 2 * screenful,
                   rowsMade(list) + " rows made for " + screenful + " shown");

            const first = list.itemAtIndex(0);
            verify(first !== null);
            compare(first.Accessible.role, Accessible.Row);
            verify(/^Song 1, (.+, )?\d+:\d\d$/.test(first.Accessible.name), first.Accessible.name);
            compare(findChild(first, "removeControl").Accessible.name, "Remove Song 1");

            list.positionViewAtEnd();
            waitForRendering(table);
            verify(list.itemAtIndex(4999) !== null, "the last row shows at the end");
            verify(rowsMade(list) <= 2 * screenful, rowsMade(list) + " rows made at the end");
        }
    }
}

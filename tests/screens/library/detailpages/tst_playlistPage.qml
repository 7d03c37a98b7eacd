import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.Screens
import Ostrel.Screens.Test

// The playlist page's edits: what offline allows, a delete the server refuses and one it takes.
Item {
    id: window
    width: 1100
    height: 760

    Component {
        id: playlistPage
        Item {
            required property PlaylistModel playlist
            property int shell: OstrelShell.sidebar
            property alias page: page
            anchors.fill: parent
            OstrelEnvironment.shell: shell
            PlaylistScreen {
                id: page
                anchors.fill: parent
                model: playlist
            }
        }
    }
    SignalSpy {
        id: dismissals
        signalName: "dismissed"
    }

    TestCase {
        name: "PlaylistPage"
        when: windowShown

        // The player's loops end while the event loop still runs.
        function cleanupTestCase() {
            DetailPagesFixture.release();
        }

        function init() {
            DetailPagesFixture.reset();
            dismissals.clear();
        }

        function test_offlineRenameAndDeleteAreDisabled() {
            DetailPagesFixture.setOnline(false);
            const playlist = DetailPagesFixture.playlist(["Alpha", "Beta"], false);
            const page = createTemporaryObject(playlistPage, window, {playlist: playlist}).page;
            DetailPagesFixture.settle();
            verify(!page.menuEditsOffered);
            const menu = findChild(page, "playlistMenu").menu;
            const entries = {};
            for (let i = 0; i < menu.count; ++i) {
                const item = menu.itemAt(i);
                if (item && item.objectName !== "")
                    entries[item.objectName] = item;
            }
            for (const name of ["renamePlaylist", "deletePlaylist", "editPlaylist"]) {
                verify(entries[name] !== undefined, name);
                verify(!entries[name].enabled, name);
            }
        }

        function test_theHeadsCoverIsASquareOfTheShellsSide_data() {
            return [{tag: "sidebar", shell: OstrelShell.sidebar, side: 128},
                    {tag: "rail", shell: OstrelShell.rail, side: 112}];
        }
        function test_theHeadsCoverIsASquareOfTheShellsSide(data) {
            const playlist = DetailPagesFixture.playlist(["Alpha", "Beta"], false);
            const page = createTemporaryObject(playlistPage, window, {playlist: playlist, shell: data.shell}).page;
            tryCompare(page.model, "loadState", 1);
            const cover = findChild(page, "playlistCover");
            verify(cover.visible);
            compare(cover.width, data.side);
            compare(cover.height, data.side);
            // The titles stand beside the cover, 16 from it.
            const title = findChild(page, "playlistTitle");
            compare(title.mapToItem(cover, 0, 0).x, data.side + 16);
        }

        function test_aDeleteDismissesThePageOnlyWhenTheServerTookIt_data() {
            return [{tag: "refused", refuses: true, dismissals: 0}, {tag: "taken", refuses: false, dismissals: 1}];
        }
        function test_aDeleteDismissesThePageOnlyWhenTheServerTookIt(data) {
            const playlist = DetailPagesFixture.playlist(["Alpha", "Beta"], data.refuses);
            const page = createTemporaryObject(playlistPage, window, {playlist: playlist}).page;
            dismissals.target = page;
            tryCompare(page.model, "loadState", 1);
            compare(page.model.entryCount, 2);
            verify(page.menuEditsOffered);
            page.model.deleteFromServer();
            tryVerify(() => DetailPagesFixture.callCount("deleteItem p1") === 1);
            DetailPagesFixture.settle();
            compare(dismissals.count, data.dismissals);
            compare(page.model.name, "Road");
        }
    }
}

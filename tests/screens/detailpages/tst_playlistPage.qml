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
            property alias page: page
            property bool refuses: false
            anchors.fill: parent
            OstrelEnvironment.shell: OstrelShell.sidebar
            PlaylistScreen {
                id: page
                anchors.fill: parent
                model: DetailPagesFixture.playlist(["Alpha", "Beta"], parent.refuses)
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

        function init() {
            DetailPagesFixture.reset();
            dismissals.clear();
        }

        function test_offlineRenameAndDeleteAreDisabled() {
            DetailPagesFixture.setOnline(false);
            const page = createTemporaryObject(playlistPage, window).page;
            DetailPagesFixture.settle();
            verify(!page.menuEditsOffered);
            for (const name of ["renamePlaylist", "deletePlaylist", "editPlaylist"]) {
                const item = findChild(page, name);
                verify(item !== null, name);
                verify(!item.enabled, name);
            }
        }

        function test_aRefusedDeleteKeepsThePageAndATakenOneDismissesIt() {
            for (const refuses of [true, false]) {
                DetailPagesFixture.reset();
                dismissals.clear();
                const holder = createTemporaryObject(playlistPage, window, {refuses: refuses});
                const page = holder.page;
                dismissals.target = page;
                tryCompare(page.model, "loadState", 1);
                compare(page.model.entryCount, 2);
                verify(page.menuEditsOffered);
                page.model.deleteFromServer();
                tryVerify(() => DetailPagesFixture.callCount("deleteItem p1") === 1);
                DetailPagesFixture.settle();
                compare(dismissals.count, refuses ? 0 : 1, refuses ? "refused" : "taken");
                compare(page.model.name, "Road");
            }
        }
    }
}

import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.Screens
import Ostrel.Screens.Test

// The pages start under the window's toolbar band: in the window shell a page's area runs under the
// toolbar (60 high, plus the 40 of the page's own band on the rail), which the shell gives as the top
// safe inset. Once its model has loaded, nothing the page draws lies above that inset.
Item {
    id: window
    width: 1100
    height: 760

    // A page in the shell's page area: `inset` is the top safe inset the shell gives.
    Component {
        id: shellArea
        Item {
            property int shell: OstrelShell.sidebar
            property real inset: 60
            property Component page: null
            readonly property Item shown: loader.item
            anchors.fill: parent
            OstrelEnvironment.shell: shell
            OstrelEnvironment.safeInsets: OstrelLayout.insets(inset, 0, 0, 0)
            Loader {
                id: loader
                anchors.fill: parent
                sourceComponent: parent.page
            }
        }
    }
    Component {
        id: genrePage
        GenreScreen { model: DetailPagesFixture.genre(["Blue Train", "Afro Blue"], ["Coltrane"]) }
    }
    Component {
        id: folderPage
        FolderScreen { model: DetailPagesFixture.emptyFolder() }
    }
    Component {
        id: artistPage
        ArtistScreen { model: DetailPagesFixture.artist(["Sinnerman", "Be My Husband"]) }
    }
    Component {
        id: albumPage
        AlbumScreen { page: DetailPagesFixture.album(["So What", "Freddie"]) }
    }
    Component {
        id: playlistPage
        PlaylistScreen { model: DetailPagesFixture.playlist(["Road", "Trip"], false) }
    }
    Component {
        id: searchPage
        SearchScreen { model: DetailPagesFixture.search() }
    }

    TestCase {
        name: "PageTops"
        when: windowShown

        // The player's loops end while the event loop still runs.
        function cleanupTestCase() {
            DetailPagesFixture.release();
        }

        function init() {
            DetailPagesFixture.reset();
        }

        // The drawn items of `item` (visible, not empty, leaves of the tree) with their top in the window;
        // a cover's shadow (rings at a tenth of full opacity or less) may spill over the inset.
        function drawnTops(item, into) {
            if (!item.visible || item.opacity <= 0.1)
                return into;
            const children = item.children;
            if (children.length === 0 && item.width > 0 && item.height > 0
                    && (!(item instanceof Text) || item.text !== "")) {
                into.push({name: String(item) + " " + (item.text ?? item.objectName),
                           top: item.mapToItem(window, 0, 0).y});
            }
            for (let i = 0; i < children.length; ++i)
                drawnTops(children[i], into);
            return into;
        }

        function test_theLoadedPageLiesUnderTheToolbarBand_data() {
            return [
                {tag: "genre, sidebar", page: genrePage, shell: OstrelShell.sidebar, inset: 60, ready: "genreBand"},
                {tag: "genre, rail", page: genrePage, shell: OstrelShell.rail, inset: 100, ready: "genreBand"},
                {tag: "folder, sidebar", page: folderPage, shell: OstrelShell.sidebar, inset: 60, ready: "folderEmpty"},
                {tag: "artist, sidebar", page: artistPage, shell: OstrelShell.sidebar, inset: 60, ready: "topTrack1"},
                {tag: "album, sidebar", page: albumPage, shell: OstrelShell.sidebar, inset: 60, ready: "albumTracks"},
                {tag: "album, rail", page: albumPage, shell: OstrelShell.rail, inset: 100, ready: "albumTracks"},
                {tag: "playlist, sidebar", page: playlistPage, shell: OstrelShell.sidebar, inset: 60,
                 ready: "playlistTable"},
                {tag: "playlist, rail", page: playlistPage, shell: OstrelShell.rail, inset: 100, ready: "playlistTable"},
                {tag: "search, rail", page: searchPage, shell: OstrelShell.rail, inset: 100, ready: "searchField"},
            ];
        }
        function test_theLoadedPageLiesUnderTheToolbarBand(data) {
            const area = createTemporaryObject(shellArea, window, {shell: data.shell, inset: data.inset,
                                                                   page: data.page});
            let ready = null;
            tryVerify(() => (ready = findChild(area.shown, data.ready)) !== null && ready.visible);
            DetailPagesFixture.settle();
            waitForRendering(area.shown);
            const drawn = drawnTops(area.shown, []);
            verify(drawn.length > 0);
            const above = drawn.filter(entry => entry.top < data.inset - 0.5)
                               .map(entry => entry.name + " at " + entry.top);
            compare(above, []);
        }
    }
}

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
    // A genre whose albums and artists run well past the window's height.
    Component {
        id: tallGenrePage
        GenreScreen {
            model: DetailPagesFixture.genre(["Blue Train", "Afro Blue", "Giant Steps", "Ballads", "Crescent",
                                             "Impressions", "Olé", "Stellar Regions", "Sun Ship", "Transition",
                                             "Expression", "Meditations"],
                                            ["Coltrane", "Tyner", "Garrison", "Jones"])
        }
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

        // The views (flickables) in `item`, shown or not.
        function views(item, into) {
            if (item.contentY !== undefined && item.originY !== undefined)
                into.push(item);
            for (let i = 0; i < item.children.length; ++i)
                views(item.children[i], into);
            return into;
        }

        // A page opens at its top, also when what it holds is taller than the window, its head fills in
        // as it loads (the genre's artists) and the page takes the keyboard as it arrives (as the shell
        // gives it): every view in it stands at its start, the title and the band in view, and Tab goes
        // on into the page from there.
        function test_aTallPageOpensAtItsTop() {
            const area = createTemporaryObject(shellArea, window, {shell: OstrelShell.sidebar, inset: 60,
                                                                   page: tallGenrePage});
            let band = null;
            tryVerify(() => (band = findChild(area.shown, "genreBand")) !== null && band.visible);
            area.shown.forceActiveFocus(Qt.OtherFocusReason);
            DetailPagesFixture.settle();
            waitForRendering(area.shown);
            const tall = views(area.shown, []).filter(view => view.visible && view.contentHeight > view.height);
            verify(tall.length > 0, "a view runs past the window");
            for (const view of views(area.shown, []))
                fuzzyCompare(view.contentY, view.originY - view.topMargin, 0.5, String(view) + " at its start");
            const title = findChild(area.shown, "genreTitle");
            // Under the toolbar band and the grid's 16 above its head.
            compare(title.mapToItem(window, 0, 0).y, 60 + 16, "the title stands under the toolbar band");
            verify(band.mapToItem(window, 0, band.height).y <= window.height, "the band is in view");
            // The keyboard goes on into the page.
            keyClick(Qt.Key_Tab);
            let inPage = false;
            for (let at = window.Window.activeFocusItem; at; at = at.parent)
                inPage = inPage || at === area.shown;
            verify(inPage, "Tab lands in the page");
        }
    }
}

import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.Screens
import Ostrel.Screens.Test

// The Library tab's root page by shell: beside the rail the "Library" list of the categories with
// their counts; beside the sidebar the page of the selected category.
Item {
    id: window
    width: 1100
    height: 760

    Component {
        id: tab
        TabContent {
            anchors.fill: parent
            tabId: "library"
            session: PagesRig.session
        }
    }

    // What the window's shell reads: the page's actions through a binding.
    Component {
        id: chromeWatch
        QtObject {
            property Item page
            readonly property bool shows: page ? page.OstrelPageChrome.hasActions : false
        }
    }

    TestCase {
        name: "LibraryTab"
        when: windowShown

        function init() {
            PagesRig.reset(false);
        }

        function test_theRailShowsTheLibraryList() {
            window.OstrelEnvironment.shell = OstrelShell.rail;
            const content = createTemporaryObject(tab, window);
            const list = findChild(content, "librarySections");
            verify(list, "the rail's root is the library list");
            compare(list.OstrelPageChrome.title, "Library");
            compare(findChild(content, "sectionPage"), null);
            const albums = findChild(list, "category-albums");
            verify(albums);
            tryCompare(albums, "detail", "2 albums");
            mouseClick(albums);
            compare(PagesRig.session.libraryNavigator.selected, "albums");
            compare(PagesRig.session.libraryNavigator.depth, 1, "a click pushes the category's page");
        }

        function test_theSidebarShowsTheSelectedCategorysPage() {
            window.OstrelEnvironment.shell = OstrelShell.sidebar;
            PagesRig.session.libraryNavigator.selected = "genres";
            const content = createTemporaryObject(tab, window);
            const page = findChild(content, "sectionPage");
            verify(page, "the sidebar's root is the category page");
            compare(findChild(content, "librarySections"), null);
            compare(findChild(page, "pageTitle").text, "Genres");
            verify(findChild(page, "genresList"));
            compare(content.OstrelPageChrome.title, "Genres");
        }

        // Beside the sidebar a category page's title stands at one height whether or not the page
        // has actions, whose band the window reserves under its toolbar (a top inset of 100, not 60).
        function test_categoryTitlesShareOneHeightBesideTheSidebar_data() {
            return [
                {tag: "albums, with a sort menu", category: "albums", top: 100},
                {tag: "playlists, with a filter", category: "playlists", top: 100},
                {tag: "genres, no actions", category: "genres", top: 60},
                {tag: "favourites, no actions", category: "favourites", top: 60},
            ];
        }
        function test_categoryTitlesShareOneHeightBesideTheSidebar(data) {
            window.OstrelEnvironment.shell = OstrelShell.sidebar;
            window.OstrelEnvironment.safeInsets = OstrelLayout.insets(data.top, 0, 0, 0);
            PagesRig.session.libraryNavigator.selected = data.category;
            const content = createTemporaryObject(tab, window);
            const title = findChild(findChild(content, "sectionPage"), "pageTitle");
            compare(title.mapToItem(window, 0, 0).y, 60 + 16);
            window.OstrelEnvironment.safeInsets = OstrelLayout.insets(0, 0, 0, 0);
        }

        // Beside the sidebar one page shows each category in turn: the page actions are the shown
        // category's, none left behind by the one before (Albums' sort menu stayed over Artists).
        function test_thePageActionsFollowTheShownCategory_data() {
            return [
                {tag: "albums to artists", from: "albums", to: "artists", hasActions: false},
                {tag: "playlists to genres", from: "playlists", to: "genres", hasActions: false},
                {tag: "albums to favourites", from: "albums", to: "favourites", hasActions: false},
                {tag: "albums to playlists", from: "albums", to: "playlists", hasActions: true},
                {tag: "genres to albums", from: "genres", to: "albums", hasActions: true},
            ];
        }
        function test_thePageActionsFollowTheShownCategory(data) {
            window.OstrelEnvironment.shell = OstrelShell.sidebar;
            PagesRig.session.libraryNavigator.selected = data.from;
            const content = createTemporaryObject(tab, window);
            verify(findChild(content, "sectionPage"));
            const watch = createTemporaryObject(chromeWatch, window, {page: content});
            const before = content.OstrelPageChrome.actions;
            PagesRig.session.libraryNavigator.selected = data.to;
            tryCompare(watch, "shows", data.hasActions);
            // Past the old grid's deferred destruction too.
            wait(50);
            compare(watch.shows, data.hasActions);
            if (data.hasActions) {
                verify(content.OstrelPageChrome.actions !== before, "the new category's own actions");
                const menu = content.OstrelPageChrome.actions.createObject(window);
                verify(menu);
                menu.destroy();
            }
        }
    }
}

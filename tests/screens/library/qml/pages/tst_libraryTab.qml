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
    }
}

import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.Screens
import Ostrel.Screens.Test

// The favourites page's status line: the favourite tracks' count and the sum of the lengths they
// have, outside the tabs shell only.
Item {
    id: window
    width: 1100
    height: 760

    Component {
        id: page
        FavouritesPage {
            anchors.fill: parent
            model: PagesRig.session.library.favourites
            session: PagesRig.session
        }
    }

    TestCase {
        name: "Favourites"
        when: windowShown

        function init() {
            PagesRig.reset(false);
        }

        function test_threeTracksOf200And100SecondsAndNoLengthRead3Songs5Min() {
            window.OstrelEnvironment.shell = OstrelShell.sidebar;
            const shown = createTemporaryObject(page, window);
            const status = findChild(shown, "statusLine");
            tryCompare(status, "text", "3 songs \u00b7 5 min");
            verify(status.visible);
        }

        function test_theTabsShellShowsNoStatusLine() {
            window.OstrelEnvironment.shell = OstrelShell.tabs;
            const shown = createTemporaryObject(page, window);
            tryCompare(shown, "statusText", "3 songs \u00b7 5 min");
            verify(!findChild(shown, "statusLine").visible);
        }
    }
}

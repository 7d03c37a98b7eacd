import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.Screens
import Ostrel.Screens.Test

// The search page as the user types: the pause before a search, blank queries, nothing found, and a
// focus request.
Item {
    id: window
    width: 900
    height: 640

    Component {
        id: railSearch
        Item {
            property alias page: page
            anchors.fill: parent
            OstrelEnvironment.shell: OstrelShell.rail
            SearchScreen {
                id: page
                anchors.fill: parent
                model: DetailPagesFixture.search()
            }
        }
    }

    TestCase {
        name: "SearchPage"
        when: windowShown

        // The player's loops end while the event loop still runs.
        function cleanupTestCase() {
            DetailPagesFixture.release();
        }

        function init() {
            DetailPagesFixture.reset();
        }

        function searchCalls() {
            return DetailPagesFixture.calls().filter(call => call.startsWith("search "));
        }

        function test_threeKeysWithinThePauseSendOneSearchAfterTheLast() {
            DetailPagesFixture.answerSearch("abc", ["Abc Album"], ["Abc Song"]);
            const page = createTemporaryObject(railSearch, window).page;
            page.field.forceActiveFocus();
            keyClick(Qt.Key_A);
            DetailPagesFixture.advance(100);
            keyClick(Qt.Key_B);
            DetailPagesFixture.advance(100);
            keyClick(Qt.Key_C);
            DetailPagesFixture.advance(299);
            compare(searchCalls(), [], "each key restarts the pause");
            DetailPagesFixture.advance(1);
            compare(searchCalls(), ["search abc 12"]);
            compare(page.model.state, "ready");
            verify(!page.model.isEmpty);
        }

        function test_aQueryOfSpacesShowsTheHintAndSendsNothing() {
            const page = createTemporaryObject(railSearch, window).page;
            page.model.query = "   ";
            DetailPagesFixture.advance(1000);
            compare(searchCalls(), []);
            const hint = findChild(page, "searchHint");
            verify(hint.visible);
            compare(hint.text, "Search artists, albums, tracks and playlists");
        }

        function test_aQueryWithoutResultsSaysSoWithTheTrimmedText() {
            DetailPagesFixture.answerSearch("zzz", [], []);
            const page = createTemporaryObject(railSearch, window).page;
            page.model.query = " zzz ";
            DetailPagesFixture.advance(300);
            compare(searchCalls(), ["search zzz 12"], "the trimmed text is searched");
            const line = findChild(page, "nothingFound");
            verify(line !== null);
            compare(line.text, "Nothing found for \u201czzz\u201d.");
        }

        function test_aFocusRequestMovesTheKeyboardIntoTheFieldAndIsCleared() {
            const holder = createTemporaryObject(railSearch, window);
            holder.page.model.wantsFocus = true;
            tryVerify(() => holder.page.field.activeFocus);
            compare(holder.page.model.wantsFocus, false);
        }
    }
}

import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.Screens
import Ostrel.Screens.Test

// The artists browser's Artists column: "All" while the first list loads, "All (N artists)" once it
// is ready, and the Compilations row only when the library has compilation albums.
Item {
    id: window
    width: 1100
    height: 760

    Component {
        id: screen
        ArtistsBrowserScreen {
            anchors.fill: parent
            model: PagesRig.session.library.artistsBrowser
            compilations: PagesRig.session.library.compilationList
            navigator: PagesRig.session.libraryNavigator
        }
    }

    TestCase {
        name: "ArtistsBrowser"
        when: windowShown

        function artistsColumn(shown) {
            return findChild(shown, "columnBrowser").columns[0];
        }

        function test_theAllRowCountsTheArtistsAndNoCompilationsRowWithoutCompilations() {
            PagesRig.reset(false);
            const shown = createTemporaryObject(screen, window);
            tryVerify(() => artistsColumn(shown).allTitle === "All (1 artist)");
            compare(artistsColumn(shown).pinned.length, 0);
            compare(artistsColumn(shown).items[0].title, "ABBA");
        }

        function test_compilationsAreListedWhenSomeExist() {
            PagesRig.reset(true);
            const shown = createTemporaryObject(screen, window);
            tryVerify(() => artistsColumn(shown).pinned.length === 1);
            compare(artistsColumn(shown).pinned[0].title, "Compilations");
        }
    }
}

import QtQuick
import QtTest
import Ostrel.UI
import Ostrel.Screens
import Ostrel.Screens.Test

// The genre, folder and artist pages over their models: what a click plays, and the empty folder.
Item {
    id: window
    width: 1100
    height: 760

    Component {
        id: genrePage
        Item {
            property alias page: page
            anchors.fill: parent
            OstrelEnvironment.shell: OstrelShell.sidebar
            GenreScreen {
                id: page
                anchors.fill: parent
                model: DetailPagesFixture.genre(["Blue Train", "Afro Blue"], ["Coltrane"])
            }
        }
    }
    Component {
        id: folderPage
        Item {
            property alias page: page
            anchors.fill: parent
            OstrelEnvironment.shell: OstrelShell.sidebar
            FolderScreen {
                id: page
                anchors.fill: parent
                model: DetailPagesFixture.emptyFolder()
            }
        }
    }
    Component {
        id: artistPage
        Item {
            property alias page: page
            anchors.fill: parent
            OstrelEnvironment.shell: OstrelShell.sidebar
            ArtistScreen {
                id: page
                anchors.fill: parent
                model: DetailPagesFixture.artist(["Sinnerman", "Be My Husband", "Strange Fruit"])
            }
        }
    }

    Component {
        id: artistWithDownload
        Item {
            id: holder
            property alias page: page
            property int downloads: 0
            anchors.fill: parent
            OstrelEnvironment.shell: OstrelShell.sidebar
            ArtistScreen {
                id: page
                anchors.fill: parent
                model: DetailPagesFixture.artist(["Sinnerman"])
                downloadControl: Component {
                    OstrelQuietActionButton {
                        item: ({id: "download", symbol: "arrow.down.circle", label: "Download", isLit: false, scale: 1})
                        onTriggered: ++holder.downloads
                    }
                }
            }
        }
    }

    TestCase {
        name: "LibraryPages"
        when: windowShown

        // The player's loops end while the event loop still runs.
        function cleanupTestCase() {
            DetailPagesFixture.release();
        }

        function init() {
            DetailPagesFixture.reset();
        }

        function test_genrePlayFollowsTheGridsSortAndShuffleIgnoresIt() {
            const page = createTemporaryObject(genrePage, window).page;
            page.model.albums.sort = "year";
            const band = findChild(page, "genreBand");
            band.discClicked();
            tryVerify(() => DetailPagesFixture.callCount("scopeTracks genre:g1 sorted 50") === 1);
            compare(DetailPagesFixture.lastScopeSort(), "year");
            tryCompare(page.model, "notice", "Nothing to play here yet.");
            band.actionTriggered("shuffle");
            tryVerify(() => DetailPagesFixture.callCount("scopeTracks genre:g1 shuffled 50") === 1);
        }

        function test_anEmptyFolderSaysSo() {
            const page = createTemporaryObject(folderPage, window).page;
            const line = findChild(page, "folderEmpty");
            tryVerify(() => line.visible);
            compare(line.text, "This folder is empty.");
            compare(DetailPagesFixture.calls(), ["folderContents f1"]);
        }

        function test_theArtistsBandHoldsRadioShuffleAndDownloadAroundTheCentredDisc() {
            const holder = createTemporaryObject(artistWithDownload, window);
            const band = findChild(holder.page, "artistBand");
            tryCompare(band.trailing, "length", 1);
            compare(band.trailing[0].label, "Download");
            compare(band.leading[0].label, "Radio");
            const disc = findChild(band, "disc");
            fuzzyCompare(disc.mapToItem(band, disc.width / 2, 0).x, band.width / 2, 1);
            band.actionTriggered("download");
            compare(holder.downloads, 1);
        }

        function test_theMenuKeyAndShiftF10OpenTheFocusedAlbumsQueueMenu() {
            const page = createTemporaryObject(artistPage, window).page;
            let albums = null;
            tryVerify(() => (albums = findChild(page, "artistAlbums")) !== null);
            let cell = null;
            tryVerify(() => (cell = Array.from(albums.children).find(child => child.index === 0) ?? null) !== null);
            const catcher = findChild(page, "gridQueueMenu");
            for (const press of [() => keyClick(Qt.Key_Menu), () => keyClick(Qt.Key_F10, Qt.ShiftModifier)]) {
                catcher.row = -1;
                cell.forceActiveFocus();
                press();
                compare(catcher.row, 0);
                verify(catcher.rowReference !== "");
                keyClick(Qt.Key_Escape);
            }
        }

        function test_theArtistsThirdTopTrackPlaysTheTopTracksFromIndexTwo() {
            const page = createTemporaryObject(artistPage, window).page;
            tryCompare(page.model, "hasDetail", true);
            compare(page.model.heroDetail, "Jazz \u00b7 1 album");
            let row = null;
            tryVerify(() => (row = findChild(page, "topTrack2")) !== null);
            row.play();
            tryVerify(() => DetailPagesFixture.playerIndex() === 2);
            compare(DetailPagesFixture.playerQueue(), ["Sinnerman", "Be My Husband", "Strange Fruit"]);
        }
    }
}

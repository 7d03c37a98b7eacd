// The artists and album lists: the served list kept apart from what is shown, the fallback to
// downloaded music, the letter indexes, one request per album sort, and the shared compilation fill.
#include "OstrelScreens/library/albums/AlbumsModel.h"
#include "OstrelScreens/library/artists/ArtistsModel.h"
#include "OstrelScreens/library/context/LibraryLinks.h"
#include "tests/screens/library/LibraryModelRig.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace ostrel;
using namespace ostrel::test;

namespace {

using Albums = std::vector<Album>;
using Artists = std::vector<Artist>;

class ArtistsModelTest : public LibraryModelRig {
protected:
    // Declared before the model, which is given its address: members are built in this order and
    // destroyed in reverse, so the switch outlives the model.
    DownloadedOnly downloadedOnly;
    std::unique_ptr<ArtistsModel> model = std::make_unique<ArtistsModel>(context, &downloadedOnly);
};

// The index maps a letter to the first artist under it. "eagle" takes E, and "Élan" folds to the
// same letter without replacing it. "The Xx" is filed by its sort name "Xx", so it lands under X
// and not T. "2Pac" takes the hash, and "!!!" adds no entry of its own.
TEST_F(ArtistsModelTest, accentedAndPlainLettersShareTheirLetterAndDigitsGoUnderHash)
{
    server->answer("albumArtists", Artists{artist("d", "2Pac"), artist("e1", "eagle"), artist("e2", "Élan"),
                                           artist("x", "The Xx", "Xx"), artist("s", "!!!")});
    start(model->load());
    ASSERT_TRUE(finished(1));
    const std::map<std::string, ItemID> expected{
        {"#", ItemID::jellyfin("d")}, {"E", ItemID::jellyfin("e1")}, {"X", ItemID::jellyfin("x")}};
    EXPECT_EQ(model->index(), expected);
    // In fatal mode the tester aborts the run as soon as the row model breaks the rules of
    // QAbstractItemModel.
    QAbstractItemModelTester tester(model->rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model->rows()->rowCount(), 5);
    // Folding serves only the index; the row still shows the name with its accent.
    EXPECT_EQ(model->rows()->index(2, 0).data(Qt::UserRole + 1).toString(), QStringLiteral("Élan"));
}

// Nothing is held here, so the second load finds the list already served and sends no request.
// Loads that overlap before the first answer do each send one, as the test of a failing second
// load relies on.
TEST_F(ArtistsModelTest, theListIsFetchedOnceForTheAccount)
{
    server->answer("albumArtists", Artists{artist("a", "Abba")});
    start(model->load());
    start(model->load());
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(server->callCount("albumArtists"), 1u);
    EXPECT_EQ(ids(model->served()), std::vector<std::string>{"a"});
}

// In the table below, fellBack and reported are opposites: either downloaded music takes the place
// of the error, or the error is reported and the state says what went wrong.
struct FirstLoadCase {
    const char *name;
    ServerError::Kind error;
    bool downloaded;
    LoadState state;
    bool fellBack;
    bool reported;
};

class ArtistsFirstLoadTest : public ArtistsModelTest, public ::testing::WithParamInterface<FirstLoadCase> {};

// Two conditions must both hold for the fallback: the error is unreachable and something is
// downloaded. An unauthorized or other error ends in failed even with downloads present, so that a
// problem the server did answer with is not hidden behind local music.
TEST_P(ArtistsFirstLoadTest, fallsBackToDownloadedArtistsOnlyWhenTheServerCannotBeReached)
{
    const FirstLoadCase &c = GetParam();
    // The artists are listed out of order so that the sort shows. "The Beatles" sorts as
    // "Beatles", giving a, b, m; by its displayed name it would come after "mira".
    if (c.downloaded)
        downloads->listedArtists = {artist("m", "mira"), artist("b", "The Beatles", "Beatles"), artist("a", "Abba")};
    server->fail("albumArtists", ServerError(c.error));
    start(model->load());
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(model->state(), c.state);
    EXPECT_EQ(model->fellBack(), c.fellBack);
    EXPECT_EQ(reported->size(), c.reported ? 1u : 0u);
    if (c.fellBack) {
        EXPECT_EQ(ids(model->artists()), (std::vector<std::string>{"a", "b", "m"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ArtistsFirstLoadTest,
                         ::testing::Values(FirstLoadCase{"unreachableWithDownloads", ServerError::Kind::unreachable,
                                                         true, LoadState::ready, true, false},
                                           FirstLoadCase{"unreachableWithNothing", ServerError::Kind::unreachable,
                                                         false, LoadState::unreachable, false, true},
                                           FirstLoadCase{"unauthorizedWithDownloads", ServerError::Kind::unauthorized,
                                                         true, LoadState::failed, false, true},
                                           FirstLoadCase{"otherWithDownloads", ServerError::Kind::other, true,
                                                         LoadState::failed, false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Both loads have a request out before either is answered. Once the first has been applied there
// is something to show, so the second's failure is reported but leaves the list and the ready
// state alone.
TEST_F(ArtistsModelTest, aSecondLoadFailingAfterTheFirstAppliedOnlyReports)
{
    server->hold("albumArtists");
    server->answer("albumArtists", Artists{artist("a", "Abba")});
    start(model->load());
    start(model->load());
    // Only the first request is let go, and its load must be finished before the failure is
    // scripted, or the first load could receive the failure as well.
    server->releaseOldest("albumArtists");
    ASSERT_TRUE(finished(1));
    server->fail("albumArtists", ServerError::notFound());
    server->release("albumArtists");
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(model->state(), LoadState::ready);
    EXPECT_EQ(ids(model->artists()), std::vector<std::string>{"a"});
    EXPECT_EQ(*reported, std::vector{ServerError::Kind::notFound});
}

// The answer is a good one and arrives after the cancel. It is not kept for later either: loaded()
// stays false, so a later load has to ask again.
TEST_F(ArtistsModelTest, anAnswerForACancelledLoadChangesNothing)
{
    server->hold("albumArtists");
    server->answer("albumArtists", Artists{artist("a", "Abba")});
    CancelSource source;
    start(model->load(source.token()));
    source.cancel();
    server->release("albumArtists");
    ASSERT_TRUE(finished(1));
    EXPECT_FALSE(model->loaded());
    EXPECT_TRUE(model->artists().empty());
}

// Turning the switch on is enough to change the list, with one signal and before any load. The
// load that follows only has to settle the state at ready, without asking the server.
TEST_F(ArtistsModelTest, theDownloadedOnlySwitchShowsDownloadedArtistsAtOnceAndSendsNothing)
{
    downloads->listedArtists = {artist("m", "Mira")};
    QSignalSpy shown(model.get(), &ArtistsModel::shownChanged);
    downloadedOnly.setOn(true);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(ids(model->artists()), std::vector<std::string>{"m"});
    start(model->load());
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(model->state(), LoadState::ready);
    EXPECT_TRUE(server->calls().empty());
}

// --- albums ---------------------------------------------------------------------------------------------

class AlbumsModelTest : public LibraryModelRig {
protected:
    // "Hits" is in both the compilation answer and the name answer, so the tests can check that it
    // is pinned to the top without being listed twice. The year answer leaves it out and runs from
    // 1975 to 1971, an order the model shows as served.
    AlbumsModelTest()
    {
        server->answer("albums name compilations", Albums{album("v", "Hits", "Various Artists")});
        server->answer("albums name",
                       Albums{album("b", "Blue"), album("v", "Hits", "Various Artists"), album("h", "Horses")});
        server->answer("albums year", Albums{album("h", "Horses", {}, 1975), album("b", "Blue", {}, 1971)});
    }

    DownloadedOnly downloadedOnly;
    // Built from the rig's context and shared by the pages through a pointer. Like the switch, it
    // stands before the model that points to it, so it is destroyed after that model.
    CompilationList compilations{context};
    std::unique_ptr<AlbumsModel> main =
        std::make_unique<AlbumsModel>(context, AlbumsModel::Setup{std::nullopt, true, &compilations, &downloadedOnly});
};

// Answers are kept for each sort, so going name, year, name costs two album requests, not three.
// The compilations are asked for once, before the first album list, and the year load does not ask
// again.
TEST_F(AlbumsModelTest, aSortTheServerAnsweredIsShownAgainWithoutARequest)
{
    start(main->load());
    ASSERT_TRUE(finished(1));
    main->setSort(AlbumSort::year);
    start(main->load());
    ASSERT_TRUE(finished(2));
    // No pinning shows here, as the year answer contains no compilation.
    EXPECT_EQ(ids(main->albums()), (std::vector<std::string>{"h", "b"}));
    main->setSort(AlbumSort::name);
    start(main->load());
    ASSERT_TRUE(finished(3));

    EXPECT_EQ(main->state(), LoadState::ready);
    EXPECT_EQ(server->calls(), (std::vector<std::string>{"albums name compilations", "albums name", "albums year"}));
    // Compilations first; the letter H jumps to the ordinary album, not the pinned compilation.
    EXPECT_EQ(ids(main->albums()), (std::vector<std::string>{"v", "b", "h"}));
    // The rows show the kept answer through the pinned order.
    QAbstractItemModel *rows = main->rows();
    // The role is looked up by name, so the test does not depend on role numbers.
    const int idRole = rows->roleNames().key("id");
    std::vector<std::string> rowIDs;
    for (int row = 0; row < rows->rowCount(); ++row)
        rowIDs.push_back(rows->data(rows->index(row, 0), idRole).toString().toStdString());
    EXPECT_EQ(rowIDs, (std::vector<std::string>{"v", "b", "h"}));
    // What acts on a row reads the album the row shows, not the one at that place in the server's answer:
    // the cell's id, its menu's reference and its type-to-select key.
    for (int row = 0; row < rows->rowCount(); ++row) {
        // The two orders really differ: the server's answer is b, v, h and the rows are v, b, h.
        // Code that used a row number on the server's answer would open "b" from the row showing
        // "v".
        const QString shown = QString::fromStdString(rowIDs[static_cast<std::size_t>(row)]);
        EXPECT_EQ(LibraryLinks::idOf(rows, row), shown) << "row " << row;
        EXPECT_TRUE(LibraryLinks::reference(rows, row).contains(shown)) << "row " << row;
        EXPECT_EQ(LibraryLinks::key(rows, row, QStringLiteral("name")),
                  rows->data(rows->index(row, 0), rows->roleNames().key("title")).toString())
            << "row " << row;
    }
    // One past the last row gives an empty id rather than reading beyond the list.
    EXPECT_EQ(LibraryLinks::idOf(rows, rows->rowCount()), QString());
    // "Hits" comes first in the list and also starts with H, yet H points to "h": pinned
    // compilations are left out of the index, since a jump to H would otherwise go to the top.
    const std::map<std::string, ItemID> letters{{"B", ItemID::jellyfin("b")}, {"H", ItemID::jellyfin("h")}};
    EXPECT_EQ(main->index(), letters);
    main->setSort(AlbumSort::year);
    // Letters make no sense in year order, so there is no index at all, which differs from an
    // empty one.
    EXPECT_EQ(main->index(), std::nullopt);
}

// An answer belongs to the sort it was asked for, not to the one selected when it arrives. It is
// stored under name, while the loading state, which now describes the year request, stays as it
// is.
TEST_F(AlbumsModelTest, aLateAnswerForTheFormerSortIsKeptWithoutTouchingTheState)
{
    server->hold("albums name");
    start(main->load());
    main->setSort(AlbumSort::year);
    server->hold("albums year");
    start(main->load());
    server->release("albums name");
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(main->state(), LoadState::loading);
    EXPECT_TRUE(main->byOrder().contains(AlbumSort::name));
    server->release("albums year");
    ASSERT_TRUE(finished(2));
    // The late answer was worth keeping: switching back shows it at once, with no further load.
    main->setSort(AlbumSort::name);
    EXPECT_EQ(ids(main->albums()), (std::vector<std::string>{"v", "b", "h"}));
}

// The second page starts its load while the compilation request is still out. It must wait for
// that same request, and both pages then read the one result.
TEST_F(AlbumsModelTest, twoPagesLoadingTogetherShareOneCompilationRequest)
{
    AlbumsModel second(context, AlbumsModel::Setup{std::nullopt, true, &compilations, &downloadedOnly});
    server->hold("albums name compilations");
    start(main->load());
    start(second.load());
    server->release("albums name compilations");
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(server->callCount("albums name compilations"), 1u);
    EXPECT_EQ(compilations.state(), LoadState::ready);
    EXPECT_EQ(second.compilationIDs(), std::unordered_set<ItemID>{ItemID::jellyfin("v")});
}

// The first load fails, the second sends a new request, and the third sends none because the list
// is ready: two requests for three loads. A failure is therefore not remembered as a final result.
TEST_F(AlbumsModelTest, aFailedCompilationFillIsTriedAgainByTheNextLoad)
{
    server->fail("albums name compilations", ServerError::unreachable());
    awaitBlocking(compilations.load());
    EXPECT_EQ(compilations.state(), LoadState::unreachable);
    // The answer scripted in the fixture's constructor applies again from here.
    server->stopFailing("albums name compilations");
    awaitBlocking(compilations.load());
    awaitBlocking(compilations.load());
    EXPECT_EQ(compilations.state(), LoadState::ready);
    EXPECT_EQ(server->callCount("albums name compilations"), 2u);
}

// Downloaded albums stand in for compilations only if their artist is Various Artists, compared
// without regard to case or surrounding spaces, so " various artists " counts and "Mira" does not.
// The result is sorted by name: "Alpha" comes before "Zeta" although the store lists them the
// other way round.
TEST_F(AlbumsModelTest, theCompilationsPageFallsBackOnlyToAlbumsByVariousArtists)
{
    AlbumsModel page(context, AlbumsModel::Setup{AlbumFilter::compilations(), false, nullptr, &downloadedOnly});
    server->fail("albums name compilations", ServerError::unreachable());
    downloads->listedAlbums = {album("m", "Dusk", "Mira"), album("v2", "Zeta", " various artists "),
                               album("v1", "Alpha", "Various Artists")};
    start(page.load());
    ASSERT_TRUE(finished(1));
    EXPECT_TRUE(page.fellBack());
    EXPECT_EQ(page.state(), LoadState::ready);
    EXPECT_EQ(ids(page.albums()), (std::vector<std::string>{"v1", "v2"}));
    EXPECT_TRUE(reported->empty());

    // A new page, as the first already shows its fallback. The store is not empty, but nothing in
    // it passes the artist test, so this counts as having no fallback and the error is reported.
    AlbumsModel none(context, AlbumsModel::Setup{AlbumFilter::compilations(), false, nullptr, &downloadedOnly});
    downloads->listedAlbums = {album("m", "Dusk", "Mira")};
    start(none.load());
    // The count runs over the whole test, so the second load is number two.
    ASSERT_TRUE(finished(2));
    EXPECT_FALSE(none.fellBack());
    EXPECT_EQ(none.state(), LoadState::unreachable);
    EXPECT_EQ(*reported, std::vector{ServerError::Kind::unreachable});
}

// The store holds an album, but its genre is not matched against the page, so the page shows
// nothing downloaded and ends unreachable. Created without the switch, it answers std::nullopt
// when asked about it, which is distinct from off.
TEST_F(AlbumsModelTest, aGenrePageNeverFallsBack)
{
    AlbumsModel genre(context,
                      AlbumsModel::Setup{AlbumFilter::genre({ItemID::jellyfin("g1")}), false, nullptr, nullptr});
    downloads->listedAlbums = {album("m", "Dusk", "Mira")};
    server->fail("albums name genre:g1", ServerError::unreachable());
    start(genre.load());
    ASSERT_TRUE(finished(1));
    EXPECT_TRUE(genre.downloadedAlbums().empty());
    EXPECT_EQ(genre.state(), LoadState::unreachable);
    EXPECT_EQ(genre.showsDownloadedOnly(), std::nullopt);
}

struct DownloadedOrderCase {
    AlbumSort sort;
    std::vector<std::string> ids;
};

class DownloadedOrderTest : public AlbumsModelTest, public ::testing::WithParamInterface<DownloadedOrderCase> {};

// The store order is y, x, z. Names compare without case and by number: "album 2", "Album 9",
// "album 10" gives z, y, x. By artist, z without one comes first, and "B" and "b" are equal, so y
// stays before x. By year, x and z tie at 1999 and keep the store order, with y last for want of a
// year. By date added, 900 comes before 500 and the undated y is last.
TEST_P(DownloadedOrderTest, downloadedAlbumsFollowTheSortAndKeepTheStoreOrderForTies)
{
    Album dated = album("x", "album 10", "b", 1999);
    dated.dateAdded = Date{500};
    Album undated = album("y", "Album 9", "B");
    Album tie = album("z", "Zed", {}, 1999);
    // The sort name replaces the title for ordering: as "Zed" this album would come last by name
    // instead of first.
    tie.sortName = "album 2";
    tie.dateAdded = Date{900};
    downloads->listedAlbums = {undated, dated, tie};
    downloadedOnly.setOn(true);
    main->setSort(GetParam().sort);
    // The list is read without a load, so the order has to follow the switch and the sort
    // directly.
    EXPECT_EQ(ids(main->downloadedAlbums()), GetParam().ids);
}

INSTANTIATE_TEST_SUITE_P(Sorts, DownloadedOrderTest,
                         ::testing::Values(DownloadedOrderCase{AlbumSort::name, {"z", "y", "x"}},
                                           DownloadedOrderCase{AlbumSort::artist, {"z", "y", "x"}},
                                           DownloadedOrderCase{AlbumSort::year, {"x", "z", "y"}},
                                           DownloadedOrderCase{AlbumSort::dateAdded, {"z", "x", "y"}}));

// The empty call log covers the compilation request too, which a normal load by name would send
// first.
TEST_F(AlbumsModelTest, downloadedOnlySendsNothing)
{
    downloadedOnly.setOn(true);
    start(main->load());
    ASSERT_TRUE(finished(1));
    EXPECT_TRUE(server->calls().empty());
    EXPECT_EQ(main->state(), LoadState::ready);
}

// The model is destroyed while its load is suspended on the held reply. The coroutine must notice
// this when it resumes and return without using its members. The failure matters: with the model
// alive it would set the state and be reported, so the empty report list shows that the load
// stopped early, while finished(1) shows that it still ran to its end.
TEST_F(AlbumsModelTest, aModelGoneWhileItsLoadRunsIsNeverTouched)
{
    server->hold("albums name");
    server->fail("albums name", ServerError::unreachable());
    start(main->load());
    main.reset();
    server->release("albums name");
    ASSERT_TRUE(finished(1));
    EXPECT_TRUE(reported->empty());
}

} // namespace

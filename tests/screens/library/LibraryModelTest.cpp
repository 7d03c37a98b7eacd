// The library's root model: the section counts with their stale-answer guard and failure states, the
// sidebar's labels and the section list's lines, with downloaded music only and without.
#include "OstrelScreens/library/categories/LibraryModel.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "tests/screens/library/LibraryModelRig.h"

#include <QLocale>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Checks how LibraryModel turns the server's section counts, or the downloaded lists, into a
// state, count labels and detail lines. A test starts loads through the rig, which runs each to
// its first wait, then scripts, holds or releases the answers and waits with finished. The number
// given to finished is the total of loads ended since the test began, so it grows from step to
// step. The counts built here are fixed except for albums, compilations and favourites, and the
// album figure tells one answer from another.
LibraryCounts counts(int64_t albums, int64_t compilations = 0, int64_t favourites = 0)
{
    LibraryCounts made;
    made.artists = 3;
    made.albums = albums;
    made.compilations = compilations;
    made.soundtracks = 1;
    made.playlists = 4;
    made.genres = 5;
    made.folders = 2;
    made.favourites = favourites;
    return made;
}

class LibraryModelTest : public LibraryModelRig {
protected:
    // Labels group digits by the default locale, so it is fixed to get "1,234" on any machine. It
    // is global to the process, hence the reset in the destructor. This body runs after the model
    // member has been built.
    LibraryModelTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~LibraryModelTest() override { QLocale::setDefault(QLocale::c()); }

    // Held by pointer so that a test can destroy the model while its loads are still running. The
    // settings store is its own, so a downloaded-only switch does not reach the next test.
    std::unique_ptr<LibraryModel> model =
        std::make_unique<LibraryModel>(context, std::make_shared<MemorySettingsStore>());
};

TEST_F(LibraryModelTest, theNewerOfTwoAnswersArrivingInReverseOrderWins)
{
    server->hold("libraryCounts");
    start(model->load());
    start(model->load());
    server->answer("libraryCounts", counts(20));
    // The second request gets 20 first; the scripted answer is then changed, and the older request
    // ends with 10. Arrival order would leave 10, so 20 shows that request order decides.
    server->releaseNewest("libraryCounts");
    ASSERT_TRUE(finished(1));
    server->answer("libraryCounts", counts(10));
    server->release("libraryCounts");
    ASSERT_TRUE(finished(2));

    ASSERT_TRUE(model->counts());
    EXPECT_EQ(model->counts()->albums, 20);
    EXPECT_EQ(model->state(), LoadState::ready);
}

// The window shown and the library opened right after ask for the counts while the first answer is on
// its way: one request (each costs the server a list of every album), and a failed one is asked again.
TEST_F(LibraryModelTest, countsAskedWhileALoadIsOutAreAskedOnce)
{
    server->hold("libraryCounts");
    server->answer("libraryCounts", counts(7));
    start(model->loadIfNeeded());
    start(model->loadIfNeeded());
    // The first load is still held, so the one that ended is the second, which returned without a
    // request of its own.
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(server->callCount("libraryCounts"), 1u);
    server->release("libraryCounts");
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(model->countLabel(LibraryCategory::albums), "7");
    // Counts are held by now, so this load ends without asking and the call count stays at 1.
    start(model->loadIfNeeded());
    ASSERT_TRUE(finished(3));
    EXPECT_EQ(server->callCount("libraryCounts"), 1u);

    // A second model starts without counts but shares the server, so its two failed requests take
    // the call count from 1 to 3.
    std::unique_ptr<LibraryModel> failing =
        std::make_unique<LibraryModel>(context, std::make_shared<MemorySettingsStore>());
    server->fail("libraryCounts", ServerError::unreachable());
    start(failing->loadIfNeeded());
    ASSERT_TRUE(finished(4));
    start(failing->loadIfNeeded());
    ASSERT_TRUE(finished(5));
    EXPECT_EQ(server->callCount("libraryCounts"), 3u) << "a failed load leaves the next one free to ask";
}

TEST_F(LibraryModelTest, anUnreachableFirstLoadShowsItsStateUntilALoadSucceeds)
{
    server->fail("libraryCounts", ServerError::unreachable());
    start(model->loadIfNeeded());
    ASSERT_TRUE(finished(1));
    // With no counts to fall back on, the failure becomes the state; after a good load it would
    // only be reported.
    EXPECT_EQ(model->state(), LoadState::unreachable);
    EXPECT_FALSE(model->counts());
    EXPECT_EQ(*reported, std::vector{ServerError::Kind::unreachable});

    server->stopFailing("libraryCounts");
    server->answer("libraryCounts", counts(7));
    start(model->loadIfNeeded());
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(model->state(), LoadState::ready);
    EXPECT_EQ(model->countLabel(LibraryCategory::albums), "7");
}

TEST_F(LibraryModelTest, aFailedRefreshKeepsTheCountsAndReadyButIsReported)
{
    server->answer("libraryCounts", counts(7));
    start(model->load());
    ASSERT_TRUE(finished(1));
    server->fail("libraryCounts", ServerError::notFound());
    start(model->load());
    ASSERT_TRUE(finished(2));
    start(model->loadIfNeeded()); // counts are held: no request
    ASSERT_TRUE(finished(3));

    EXPECT_EQ(model->state(), LoadState::ready);
    EXPECT_EQ(model->counts()->albums, 7);
    EXPECT_EQ(*reported, std::vector{ServerError::Kind::notFound});
    // The first load and the failed refresh make two calls. The failure did not drop the counts,
    // so loadIfNeeded had nothing to ask.
    EXPECT_EQ(server->callCount("libraryCounts"), 2u);
}

TEST_F(LibraryModelTest, aCancelledLoadChangesNothingAndReportsNothing)
{
    server->hold("libraryCounts");
    server->fail("libraryCounts", ServerError::unauthorized());
    CancelSource source;
    start(model->load(source.token()));
    source.cancel();
    // Nothing is released: cancelling ends the load, and the scripted unauthorized error reaches
    // neither the state nor the handler.
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(model->state(), LoadState::loading);
    EXPECT_TRUE(reported->empty());
}

TEST_F(LibraryModelTest, labelsAndLinesFollowTheCountsOrWhatTheListsShow)
{
    // Before the first answer there is no label at all, which is different from a label of "0".
    EXPECT_FALSE(model->hasCompilations());
    EXPECT_EQ(model->countLabel(LibraryCategory::artists), std::nullopt);
    EXPECT_EQ(model->detail(LibraryCategory::albums), std::nullopt);

    server->answer("libraryCounts", counts(1234, 0, 1));
    start(model->load());
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(model->countLabel(LibraryCategory::albums), "1,234");
    EXPECT_EQ(model->detail(LibraryCategory::albums), "1,234 albums");
    EXPECT_EQ(model->detail(LibraryCategory::artists), "3 artists");
    // One soundtrack gives the singular "album", while the favourites line below has a single
    // wording for every number.
    EXPECT_EQ(model->detail(LibraryCategory::soundtracks), "1 album");
    EXPECT_EQ(model->detail(LibraryCategory::favourites), "1 artists, albums and tracks");
    EXPECT_FALSE(model->hasCompilations());

    // Downloaded only: the shown downloaded albums count, genres, folders and favourites say nothing.
    downloads->listedAlbums = {album("a1", "Low Tide", "Various Artists"), album("a2", "Dusk", "Mira")};
    downloads->listedArtists = {artist("r1", "Mira")};
    downloads->listedPlaylists = {playlist("p1", "Road")};
    // No load follows the switch: the labels come straight from the downloaded lists, and the
    // server's 1,234 no longer shows.
    model->downloadedOnly()->setOn(true);
    EXPECT_EQ(model->countLabel(LibraryCategory::albums), "2");
    EXPECT_EQ(model->countLabel(LibraryCategory::compilations), "1");
    EXPECT_EQ(model->countLabel(LibraryCategory::soundtracks), "0");
    EXPECT_EQ(model->countLabel(LibraryCategory::genres), std::nullopt);
    EXPECT_EQ(model->detail(LibraryCategory::artists), "1 artist");
    EXPECT_EQ(model->detail(LibraryCategory::playlists), "1 playlist");
    EXPECT_EQ(model->detail(LibraryCategory::favourites), std::nullopt);
    EXPECT_TRUE(model->hasCompilations());
    EXPECT_EQ(model->countLabelOf(QStringLiteral("albums")), QStringLiteral("2"));
    // Names are matched with their exact case, and an unknown one gives an empty string.
    EXPECT_EQ(model->countLabelOf(QStringLiteral("Albums")), QString());
}

TEST_F(LibraryModelTest, aModelClosedWhileItsLoadsRunIsNeverTouchedAgain)
{
    server->hold("libraryCounts");
    server->hold("albumArtists");
    server->hold("albums name compilations");
    server->hold("albums name");
    server->answer("libraryCounts", counts(1));
    server->answer("albumArtists", std::vector<Artist>{});
    server->answer("albums name compilations", std::vector<Album>{});
    server->answer("albums name", std::vector<Album>{});
    start(model->load());
    start(model->artists()->load());
    start(model->albums()->load());
    start(model->artistsBrowser()->load());
    // Four loads are suspended at this point, in the model and in the models reached through it.
    // The releases below resume them after their owner is gone, so they must end without using it.
    model.reset();
    server->release("libraryCounts");
    server->release("albumArtists");
    server->release("albums name compilations");
    server->release("albums name");
    // All four must still run to their end; the counter is shared with each running task and does
    // not depend on the model.
    ASSERT_TRUE(finished(4));
    EXPECT_TRUE(reported->empty());
}

} // namespace

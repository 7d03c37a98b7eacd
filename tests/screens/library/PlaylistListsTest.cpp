// The playlist lists: the library's (and home page's) list with its downloaded fallback, and the
// sidebar's list in listening-history order, where playlists are created and tracks are added.
#include "OstrelScreens/library/playlists/PlaylistsModel.h"
#include "OstrelScreens/library/playlists/SidebarPlaylistsModel.h"
#include "tests/screens/library/LibraryModelRig.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

using Playlists = std::vector<Playlist>;

// The model is given the address of downloadedOnly, so the switch is declared first: members are
// destroyed in reverse order and the model goes before what it points to.
class PlaylistsModelTest : public LibraryModelRig {
protected:
    DownloadedOnly downloadedOnly;
    std::unique_ptr<PlaylistsModel> model = std::make_unique<PlaylistsModel>(context, &downloadedOnly);
};

TEST_F(PlaylistsModelTest, loadsAgainOnlyAfterThePlaylistsRevisionMoved)
{
    server->answer("playlists", Playlists{playlist("p1", "Road")});
    start(model->load());
    start(model->load());
    // The number passed to finished covers the loads started so far in the test, which is why it
    // goes on to 3 below. Both loads finish here, yet the server sees a single request because the
    // revision did not move between them.
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(server->callCount("playlists"), 1u);
    EXPECT_EQ(model->state(), LoadState::ready);

    context.edits->raisePlaylistsRevision(); // renamed elsewhere
    // Holding the answer before the load starts keeps the reload in flight, so the next checks can
    // see that the old rows and the ready state stay up until the new list arrives.
    server->hold("playlists");
    server->answer("playlists", Playlists{playlist("p1", "Night Road")});
    start(model->load());
    EXPECT_EQ(model->state(), LoadState::ready);
    EXPECT_EQ(model->playlists()[0].name, "Road");
    server->release("playlists");
    ASSERT_TRUE(finished(3));
    EXPECT_EQ(model->playlists()[0].name, "Night Road");
    EXPECT_EQ(server->callCount("playlists"), 2u);
}

TEST_F(PlaylistsModelTest, theNewerOfTwoAnswersArrivingInReverseOrderWins)
{
    server->hold("playlists");
    start(model->load());
    // Without this raise the second load would not need an answer of its own. With it two requests
    // are held at once, and releaseNewest lets the later one finish first.
    context.edits->raisePlaylistsRevision();
    start(model->load());
    server->answer("playlists", Playlists{playlist("p2", "New")});
    server->releaseNewest("playlists");
    ASSERT_TRUE(finished(1));
    // The older request gets its answer last. Its "p1" must be dropped, or a slow early reply
    // would overwrite the newer list.
    server->answer("playlists", Playlists{playlist("p1", "Old")});
    server->release("playlists");
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(ids(model->playlists()), std::vector<std::string>{"p2"});
}

TEST_F(PlaylistsModelTest, anUnreachableFirstLoadShowsTheDownloadedPlaylistsByNameWithoutReporting)
{
    // The downloads are given with "b" before "A", so the expected pa, pb can only come from
    // sorting and not from keeping their order.
    downloads->listedPlaylists = {playlist("pb", "b"), playlist("pa", "A")};
    server->fail("playlists", ServerError::unreachable());
    start(model->load());
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(ids(model->playlists()), (std::vector<std::string>{"pa", "pb"}));
    EXPECT_TRUE(model->fellBack());
    EXPECT_EQ(model->state(), LoadState::ready);
    EXPECT_TRUE(reported->empty());
    EXPECT_EQ(model->rows()->rowCount(), 2);
}

// With no downloaded rows to show there is nothing to fall back on, so the same error that stays
// silent in the test above now sets the state and is reported.
TEST_F(PlaylistsModelTest, anUnreachableFirstLoadWithNothingDownloadedFailsAndReports)
{
    server->fail("playlists", ServerError::unreachable());
    start(model->load());
    ASSERT_TRUE(finished(1));
    EXPECT_FALSE(model->fellBack());
    EXPECT_EQ(model->state(), LoadState::unreachable);
    EXPECT_EQ(*reported, std::vector{ServerError::Kind::unreachable});
}

TEST_F(PlaylistsModelTest, downloadedOnlySendsNothingAndShowsTheDownloadedPlaylists)
{
    downloads->listedPlaylists = {playlist("pa", "A")};
    // The switch is set before the load and no "playlists" answer is scripted: the rows can come
    // only from the downloads, and the empty call list proves that no request was tried.
    downloadedOnly.setOn(true);
    start(model->load());
    ASSERT_TRUE(finished(1));
    EXPECT_TRUE(server->calls().empty());
    EXPECT_EQ(model->state(), LoadState::ready);
    EXPECT_EQ(ids(model->playlists()), std::vector<std::string>{"pa"});
}

// The order of the members matters: history is built from account and index, and the model takes a
// pointer to history, so each is declared after what it needs and destroyed before it.
class SidebarPlaylistsTest : public LibraryModelRig {
protected:
    Account account{QUrl("http://127.0.0.1:8096"), std::nullopt, "u1", "Mira", "token"};
    OfflineIndex index{std::nullopt};
    ListeningHistoryStore history{account, index};
    std::unique_ptr<SidebarPlaylistsModel> model = std::make_unique<SidebarPlaylistsModel>(context, &history);
};

TEST_F(SidebarPlaylistsTest, playlistsPlayedLatelyComeFirst)
{
    // A fixed moment keeps the test independent of the clock. "c" is played at that moment and "b"
    // 86400 seconds, one day, earlier, so they lead as c, b; "a" and "d" have no history and
    // follow in the server's order.
    const Date today = Date::fromUnixSeconds(1'700'000'000);
    history.record(HistoryEntry{HistorySubject::playlist(ItemID::jellyfin("b")), "B", {}, {}, {}, today + -86400});
    history.record(HistoryEntry{HistorySubject::playlist(ItemID::jellyfin("c")), "C", {}, {}, {}, today});
    server->answer("playlists",
                   Playlists{playlist("a", "A"), playlist("b", "B"), playlist("c", "C"), playlist("d", "D")});
    start(model->load());
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(ids(model->playlists()), (std::vector<std::string>{"c", "b", "a", "d"}));
}

TEST_F(SidebarPlaylistsTest, aFirstLoadThatFailsFallsBackOnOtherErrorsTooAndAlwaysReports)
{
    downloads->listedPlaylists = {playlist("pa", "A")};
    server->fail("playlists", ServerError::other());
    start(model->load());
    ASSERT_TRUE(finished(1));
    EXPECT_TRUE(model->fellBack());
    EXPECT_EQ(ids(model->playlists()), std::vector<std::string>{"pa"});
    // Falling back does not silence the error here, whereas the library's list above shows its
    // downloaded rows without reporting an unreachable server.
    EXPECT_EQ(*reported, std::vector{ServerError::Kind::other});
}

TEST_F(SidebarPlaylistsTest, aNewPlaylistIsSentTrimmedAppendedAndRaisesTheRevisionOnce)
{
    // A name of nothing but white space is empty once trimmed, so no playlist is made and no
    // request goes out.
    EXPECT_EQ(awaitBlocking(model->createPlaylist(" \n ")), std::nullopt);
    EXPECT_TRUE(server->calls().empty());

    // The scripted key holds the trimmed name, so a name sent with its spaces or line break would
    // not match this answer.
    server->answer("createPlaylist Road Trip", playlist("p9", "Road Trip"));
    const auto created = awaitBlocking(model->createPlaylist("  Road Trip \n"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->id.rawValue, "p9");
    // No load has run yet: the created playlist alone fills the served list and marks it as
    // loaded.
    EXPECT_EQ(ids(model->served()), std::vector<std::string>{"p9"});
    EXPECT_TRUE(model->loaded());
    EXPECT_EQ(context.edits->playlistsRevision(), 1);

    // servedRevision stayed: the next load asks the server.
    server->answer("playlists", Playlists{playlist("p9", "Road Trip")});
    start(model->load());
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(server->callCount("playlists"), 1u);
}

// A server whose playlist is made even when the caller stopped waiting (the request was already out).
class CommittedCreateServer : public ScriptedMusicServer {
public:
    // The caller's token is left unnamed and an empty one is passed on, so cancelling the caller
    // cannot end the held call.
    QCoro::Task<Playlist> createPlaylist(std::string name, std::vector<Track>, CancelToken) override
    {
        return respond<Playlist>("createPlaylist " + name, {});
    }
};

TEST(SidebarPlaylistsCancelTest, aPlaylistMadeWhileItsTaskWasCancelledStillReachesTheLists)
{
    auto server = std::make_shared<CommittedCreateServer>();
    const LibraryContext context = LibraryContext::make(
        {.server = server, .player = nullptr, .downloads = nullptr, .watch = nullptr, .onServerError = {}});
    auto model = std::make_unique<SidebarPlaylistsModel>(context, nullptr);
    server->hold("createPlaylist Road");
    server->answer("createPlaylist Road", LibraryModelRig::playlistNamed("p9", "Road"));
    CancelSource source;
    // The task outlives the model that started it: it is suspended on the held answer when the
    // model is destroyed. Whatever runs after the release must therefore not touch the model. The
    // revision can still be raised because it belongs to the edits reached through context, which
    // lives to the end of the test.
    QCoro::Task<std::optional<Playlist>> creating = model->createPlaylist("Road", source.token());
    // The page closes (its task cancelled, its model gone) before the server answers.
    source.cancel();
    model.reset();
    server->release("createPlaylist Road");
    // The cancelled caller gets no playlist back, but the revision still moves, so lists that
    // watch it know to load again.
    EXPECT_EQ(awaitBlocking(std::move(creating)), std::nullopt);
    EXPECT_EQ(context.edits->playlistsRevision(), 1);
}

TEST_F(SidebarPlaylistsTest, addingTracksRaisesThePlaylistsAndTheEntriesRevisions)
{
    // An empty list of tracks returns without a request.
    awaitBlocking(model->addTracks({}, ItemID::jellyfin("p1")));
    EXPECT_TRUE(server->calls().empty());

    server->succeed("addToPlaylist p1");
    awaitBlocking(model->addTracks({ItemID::jellyfin("t1"), ItemID::jellyfin("t2")}, ItemID::jellyfin("p1")));
    // Two counters move for one edit: the one for the lists of playlists, and the one kept for
    // p1's own entries, so that an open page of p1 can tell its rows are out of date.
    EXPECT_EQ(context.edits->playlistsRevision(), 1);
    EXPECT_EQ(context.edits->entriesRevision(ItemID::jellyfin("p1")), 1);
}

TEST_F(SidebarPlaylistsTest, aFailedEditIsReportedAndBecomesTheNotice)
{
    server->fail("addToPlaylist p1", ServerError::unreachable());
    awaitBlocking(model->addTracks({ItemID::jellyfin("t1")}, ItemID::jellyfin("p1")));
    server->fail("createPlaylist Road", ServerError::refused());
    EXPECT_EQ(awaitBlocking(model->createPlaylist("Road")), std::nullopt);

    // Each failure is reported in the order it happened. The revision stays at 0 because nothing
    // changed on the server, so no list is told to load again.
    EXPECT_EQ(*reported, (std::vector{ServerError::Kind::unreachable, ServerError::Kind::refused}));
    EXPECT_EQ(context.edits->notice(), "Something went wrong. Try again.");
    EXPECT_EQ(context.edits->playlistsRevision(), 0);
}

} // namespace

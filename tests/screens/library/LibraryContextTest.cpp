// The library context: where a collection's tracks come from (the stored copy, the server, the
// offline fall-back), playing a whole genre, artist or library, and what follows a playlist edit
// (revision, download store, watch model). Over a real Player with a fake engine and a scripted
// server, fake downloads and a watch model over memory settings.
#include "OstrelCore/watch/WatchSettings.h"
#include "OstrelScreens/library/folders/FolderModel.h"
#include "OstrelScreens/library/genres/GenreModel.h"
#include "OstrelScreens/watch/WatchPlaylistsModel.h"
#include "tests/playback/PlayerFixture.h"
#include "tests/screens/library/FakeLibraryDownloads.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Keeps the order of the tracks, so the expectations check order as well as content.
std::vector<std::string> ids(const std::vector<Track> &tracks)
{
    std::vector<std::string> out;
    for (const auto &t : tracks)
        out.push_back(t.id().rawValue);
    return out;
}

Album albumWithID(const std::string &raw)
{
    Album album;
    album.id = ItemID::jellyfin(raw);
    return album;
}

// --- track sources ---------------------------------------------------------------------------------------

struct TracksCase {
    // Also the test's name in the generated suite, so it must be unique and made of letters,
    // digits or underscores.
    const char *name;
    CollectionRef collection;
    bool online;
    std::optional<ServerError::Kind> serverError; // none: the server answers t5, t6
    // The expected track ids in order; empty too for the cases that throw.
    std::vector<std::string> tracks;
    // The kind of error that tracks() must throw; none when it must return.
    std::optional<ServerError::Kind> failure;
    // Calls of any kind made to the server in the whole case. 0 proves that the store alone gave
    // the answer.
    size_t serverCalls;
    // What availability() says before the tracks are asked for. It rests on the store and on being
    // online, so a server that then turns out unreachable does not change it.
    DetailSource availability;
};

// GoogleTest finds this by argument lookup and prints the case's name on a failure instead of its
// raw bytes.
void PrintTo(const TracksCase &c, std::ostream *out)
{
    *out << c.name;
}

class LibraryTracksTest : public ::testing::TestWithParam<TracksCase> {};

// Each case runs against the same store, laid out below, and differs in the collection asked for,
// whether the computer is online and how the server replies. The expectations cover availability,
// the tracks, the error and the number of server calls.
TEST_P(LibraryTracksTest, comeFromTheStoredCopyOrTheServer)
{
    const TracksCase &c = GetParam();
    auto server = std::make_shared<ScriptedMusicServer>();
    auto downloads = std::make_shared<FakeLibraryDownloads>();
    // Album "a" is kept with t1 and t2 (t2 not on disk yet); album "b" (t3) only through the downloaded
    // artist "ar"; playlist "p" holds t4 and t7 (t7 not on disk), and is downloading; playlist "q" is
    // kept with nothing on disk; nothing of album "z", artist "zz" or playlist "r".
    downloads->albums["a"] = {track(1), track(2)};
    downloads->albums["b"] = {track(3)};
    downloads->missing = {"t2", "t7", "t8"};
    downloads->artistAlbums["ar"] = {"a", "b"};
    // Download states are keyed by collection id, here kind, source and raw id. Neither "a" nor
    // "b" has a state of its own; they count as kept because this artist, whose albums they are,
    // is downloaded.
    downloads->states["artist:jellyfin:ar"] = DownloadState{DownloadState::Kind::downloaded};
    downloads->playlists["p"] = {track(4), track(7)};
    // One of two, in step with the layout: t4 is on disk and t7 is missing.
    downloads->states["playlist:jellyfin:p"] = DownloadState::downloading(1, 2);
    downloads->playlists["q"] = {track(8)};
    downloads->states["playlist:jellyfin:q"] = DownloadState::downloading(0, 1);
    // With no state for "ar2", neither the artist nor the album is kept, so the server is asked
    // first. The track t9 is not among the missing ones, which lets the fall-back find it when the
    // server can't be reached.
    downloads->albums["y"] = {track(9)}; // only on disk through "ar2", not downloaded as a whole
    downloads->artistAlbums["ar2"] = {"y"};
    // Album "w" was just asked for: its download is being prepared (0 of 0), the store has no tracks.
    downloads->states["album:jellyfin:w"] = DownloadState::downloading(0, 0);
    downloads->online = c.online;
    const std::vector<Track> served{track(5), track(6)};
    const std::string &raw = c.collection.itemID().rawValue;
    // The text under which the scripted server files the expected call: "albumTracks z" for album
    // "z", "playlistEntries r" for playlist "r", and for artist "ar2" a sorted scope with a limit
    // of 500. The single track also lands in the last branch, but its case makes no call, so the
    // key goes unused there.
    const std::string key = c.collection.albumValue()      ? "albumTracks " + raw
                            : c.collection.playlistValue() ? "playlistEntries " + raw
                                                           : "scopeTracks artist:" + raw + " sorted 500";
    if (c.serverError)
        server->fail(key, ServerError(*c.serverError));
    else if (c.collection.playlistValue())
        server->answer(key, std::vector<PlaylistEntry>{{"e5", track(5)}, {"e6", track(6)}});
    else
        server->answer(key, served);

    // Finding a collection's tracks needs neither a player nor a watch model, so both are null.
    const LibraryContext library = LibraryContext::make(
        {.server = server, .player = nullptr, .downloads = downloads, .watch = nullptr, .onServerError = {}});
    // Asked before the tracks, so any call it made would show in the call count below, which is 0
    // for the cases answered by the store.
    EXPECT_EQ(library.availability(c.collection), c.availability);
    std::optional<ServerError::Kind> failure;
    std::vector<Track> tracks;
    // Only a ServerError is an expected outcome; another exception would leave the test body and
    // fail it. When one is thrown, tracks stays empty, which is why the failing cases list no
    // tracks.
    try {
        tracks = awaitBlocking(library.tracks(c.collection, false));
    } catch (const ServerError &error) {
        failure = error.kind();
    }
    EXPECT_EQ(ids(tracks), c.tracks);
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(server->calls().size(), c.serverCalls);
}

using K = ServerError::Kind;
using S = DetailSource;

// Online, a kept collection gives its stored tracks even if some are not on disk: artist "ar" goes
// through "a" and then "b" to give t1, t2, t3. Offline, t2 drops out of "a". Album "w" has a state
// but no tracks, so online it costs one call although its availability is storeFull, and offline
// it is empty. For "ar2", unreachable falls back to t9, while notFound throws, since the server
// did reply.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryTracksTest,
    ::testing::Values(
        TracksCase{"aTrackGivesItself", CollectionRef::track(track(9)), true, {}, {"t9"}, {}, 0, S::server},
        TracksCase{"onlineAKeptAlbumGivesEveryStoredTrack",
                   CollectionRef::album(albumWithID("a")),
                   true,
                   {},
                   {"t1", "t2"},
                   {},
                   0,
                   S::storeFull},
        TracksCase{"offlineAKeptAlbumGivesWhatIsOnDisk",
                   CollectionRef::album(albumWithID("a")),
                   false,
                   {},
                   {"t1"},
                   {},
                   0,
                   S::storeHeld},
        TracksCase{"anAlbumOfADownloadedArtistCountsAsKept",
                   CollectionRef::album(albumWithID("b")),
                   true,
                   {},
                   {"t3"},
                   {},
                   0,
                   S::storeFull},
        TracksCase{"aDownloadingPlaylistGivesItsStoredEntries",
                   CollectionRef::playlist(Playlist{ItemID::jellyfin("p")}),
                   true,
                   {},
                   {"t4", "t7"},
                   {},
                   0,
                   S::storeFull},
        TracksCase{"offlineAKeptPlaylistWithNothingOnDiskIsEmptyWithoutAsking",
                   CollectionRef::playlist(Playlist{ItemID::jellyfin("q")}),
                   false,
                   {},
                   {},
                   {},
                   0,
                   S::storeHeld},
        TracksCase{"aKeptArtistGivesItsAlbumsAlbumByAlbum",
                   CollectionRef::artist(Artist{ItemID::jellyfin("ar")}),
                   true,
                   {},
                   {"t1", "t2", "t3"},
                   {},
                   0,
                   S::storeFull},
        TracksCase{"onlineADownloadBeingPreparedComesFromTheServer",
                   CollectionRef::album(albumWithID("w")),
                   true,
                   {},
                   {"t5", "t6"},
                   {},
                   1,
                   S::storeFull},
        TracksCase{"offlineADownloadBeingPreparedIsEmptyWithoutAsking",
                   CollectionRef::album(albumWithID("w")),
                   false,
                   {},
                   {},
                   {},
                   0,
                   S::storeHeld},
        TracksCase{"somethingNotKeptComesFromTheServer",
                   CollectionRef::album(albumWithID("z")),
                   true,
                   {},
                   {"t5", "t6"},
                   {},
                   1,
                   S::server},
        TracksCase{"aPlaylistNotKeptComesFromItsServerEntries",
                   CollectionRef::playlist(Playlist{ItemID::jellyfin("r")}),
                   true,
                   {},
                   {"t5", "t6"},
                   {},
                   1,
                   S::server},
        TracksCase{"unreachableAnArtistNotKeptGathersItsDownloadedAlbums",
                   CollectionRef::artist(Artist{ItemID::jellyfin("ar2")}),
                   true,
                   K::unreachable,
                   {"t9"},
                   {},
                   1,
                   S::server},
        TracksCase{"unreachableWithNothingDownloadedFails",
                   CollectionRef::album(albumWithID("z")),
                   true,
                   K::unreachable,
                   {},
                   K::unreachable,
                   1,
                   S::server},
        TracksCase{"anotherErrorFailsEvenWithDownloads",
                   CollectionRef::artist(Artist{ItemID::jellyfin("ar2")}),
                   true,
                   K::notFound,
                   {},
                   K::notFound,
                   1,
                   S::server}),
    [](const auto &info) { return std::string(info.param.name); });

// Contexts are passed about by value, so the edit state has to be a shared object: a revision
// moved through one copy must be seen through the others.
TEST(LibraryContextTest, everyCopySharesTheOneEditState)
{
    const LibraryContext library = LibraryContext::make({.server = std::make_shared<ScriptedMusicServer>(),
                                                         .player = nullptr,
                                                         .downloads = nullptr,
                                                         .watch = nullptr,
                                                         .onServerError = {}});
    const LibraryContext copy = library; // NOLINT(performance-unnecessary-copy-initialization)
    // Asserted first, because two null pointers would also compare equal in the next check.
    ASSERT_TRUE(library.edits);
    EXPECT_EQ(copy.edits, library.edits);
    // A context without a download store is allowed: nothing counts as downloaded, and the server
    // is the source.
    EXPECT_TRUE(library.downloadedTracks(CollectionRef::album(albumWithID("a"))).empty());
    EXPECT_EQ(library.availability(CollectionRef::album(albumWithID("a"))), DetailSource::server);
}

// --- play ------------------------------------------------------------------------------------------------

class LibraryPlayTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        // The context takes the player as a raw pointer, so the player has to exist before the
        // context is made.
        makePlayer();
        library = LibraryContext::make({
            .server = server,
            .player = player.get(),
            .downloads = nullptr,
            .watch = nullptr,
            .onServerError = [this](const ServerError &error) { reported.push_back(error); },
        });
    }

    // Returns the message to show, or nullopt when playing started. The two member ids end up in
    // the scripted call as "genre:g1,g2".
    std::optional<std::string> playGenre(LibraryPlayOrder order)
    {
        return awaitBlocking(library.play(LibraryScope::genre({ItemID::jellyfin("g1"), ItemID::jellyfin("g2")}),
                                          std::move(order), PlayContext{"Jazz"}));
    }

    LibraryContext library;
    // Filled by the context's error callback, which holds this fixture's address. It tells an
    // error that was passed on from a result that merely gave a message.
    std::vector<ServerError> reported;
};

TEST_F(LibraryPlayTest, fiftyTracksOfTheScopePlayInTheServersOrder)
{
    serve(album(3));
    // The answer is in neither ascending nor descending order, so sorting or reversing it on the
    // way to the queue would show.
    server->answer("scopeTracks genre:g1,g2 shuffled 50", std::vector<Track>{track(3), track(1), track(2)});
    EXPECT_EQ(playGenre(LibraryPlayOrder::shuffled()), std::nullopt);
    settle();
    // Not shuffled again here: the server's random order is the queue's.
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t3", "t1", "t2"}));
    // The flag stays off although a shuffled play was asked for: shuffling happened on the server,
    // and the player takes the list as it comes.
    EXPECT_FALSE(player->shuffle());
    EXPECT_EQ(player->playingFrom(), std::optional<std::string>("Jazz"));
    EXPECT_TRUE(reported.empty());
}

// An empty answer gives a message but is no error, so nothing is reported. Both failures are
// reported, but only unreachable has its own text; notFound gets the general one. The queue is
// checked after each case, on the same player.
TEST_F(LibraryPlayTest, nothingToPlayOrAFailureSaysSoAndPlaysNothing)
{
    struct Case {
        std::optional<ServerError> error; // none: an empty list
        const char *text;
        size_t reports;
    };
    for (const Case &c : {Case{std::nullopt, "Nothing to play here yet.", 0},
                          Case{ServerError::unreachable(), "Can't reach your Jellyfin server.", 1},
                          Case{ServerError::notFound(), "Something went wrong. Try again.", 1}}) {
        // Cleared so that the number of reports belongs to this case alone.
        reported.clear();
        if (c.error)
            server->fail("scopeTracks genre:g1,g2 sorted 50", *c.error);
        else
            server->answer("scopeTracks genre:g1,g2 sorted 50", std::vector<Track>{});
        // The sort by year is not part of the scripted key, which just says "sorted", so this test
        // does not check which sort was sent.
        EXPECT_EQ(playGenre(LibraryPlayOrder::sorted(AlbumSort::year)), std::optional<std::string>(c.text));
        EXPECT_EQ(reported.size(), c.reports) << c.text;
        if (c.error) {
            EXPECT_EQ(reported.front(), *c.error);
        }
        EXPECT_TRUE(player->queue().empty()) << c.text;
        // The cases share one key, so a failure left in place would carry over into the next case.
        server->stopFailing("scopeTracks genre:g1,g2 sorted 50");
    }
}

// A folder's tracks, a whole genre and a genre's radio, each played from its page's model through to
// the Player (under the sanitizers, a temporary freed twice by an awaited call shows here).
TEST_F(LibraryPlayTest, aFolderAGenreAndAGenresRadioPlayFromTheirPagesModels)
{
    // Serves t1 to t4, which covers the tracks that the folder, the genre and the radio play
    // below.
    serve(album(4));
    MusicFolder rock;
    rock.id = ItemID::jellyfin("f");
    rock.name = "Rock";
    FolderModel folder(rock, library);
    server->answer("folderContents f", FolderContents{{}, album(3)});
    awaitBlocking(folder.load());
    ASSERT_EQ(folder.tracks().size(), 3u);

    // The index is zero-based and picks where to start, not what to queue: the queue holds the
    // whole folder and the current track is t2.
    awaitBlocking(folder.play(1));
    settle();
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t2", "t3"}));
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(1));
    EXPECT_EQ(player->playingFrom(), std::optional<std::string>("Rock"));

    // Here the player does the shuffling, unlike the genre's shuffled play further down. The order
    // is random, so the flag and the length are checked instead of the titles.
    awaitBlocking(folder.shuffle());
    settle();
    EXPECT_TRUE(player->shuffle());
    EXPECT_EQ(player->queue().size(), 3u);
    EXPECT_EQ(player->playingFrom(), std::optional<std::string>("Rock"));

    // The genre's own id differs from its members' ids so that the calls can be told apart:
    // playing the genre asks for g1 and g2, while its radio asks for g.
    GenreModel genre(library, Genre::make(ItemID::jellyfin("g"), "Jazz", 2,
                                          std::vector{ItemID::jellyfin("g1"), ItemID::jellyfin("g2")}));
    server->answer("scopeTracks genre:g1,g2 shuffled 50", std::vector<Track>{track(2), track(4)});
    awaitBlocking(genre.play(LibraryPlayOrder::shuffled()));
    settle();
    // The genre's two tracks replace the folder's three; they are not added to them.
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t2", "t4"}));
    EXPECT_EQ(player->playingFrom(), std::optional<std::string>("Jazz"));
    // A notice would hold the message of a play that failed or found nothing.
    EXPECT_EQ(genre.notice(), std::nullopt);

    server->answer("instantMix genre:g 50", std::vector<Track>{track(3), track(1)});
    awaitBlocking(genre.startRadio());
    settle();
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t3", "t1"}));
    // Asserted, since the next line reads through the optional.
    ASSERT_TRUE(player->playContext());
    EXPECT_EQ(player->playContext()->title, "Jazz Radio");
    EXPECT_TRUE(reported.empty());
}

// --- after a playlist edit -------------------------------------------------------------------------------

class FakeWatchLink final : public WatchLinking {
public:
    // The link reports no watch at all, so the counters below are what the tests learn from it.
    std::optional<WatchStatus> status() const override { return std::nullopt; }
    bool isWatchAppInstalled() const override { return false; }
    bool isPaired() const override { return false; }
    int64_t accountGeneration() const override { return 0; }
    void sync() override { ++syncs; }
    void playlistsChanged() override { ++changes; }

    // Requests for a full sync, as after a reload of the watch model that dropped a pick.
    int syncs = 0;
    // Messages that a playlist on the watch was renamed or had its entries edited.
    int changes = 0;
};

class PlaylistChangedTest : public ::testing::Test {
protected:
    PlaylistChangedTest()
    {
        // Filled in before the pick is stored, because the settings are written and later read
        // back with this account.
        account.serverURL = QUrl("https://music.example");
        account.userID = "u1";
        // Stored before the watch model is made over the same settings, so "w" is already on the
        // watch when a test begins.
        WatchSettings::setPlaylists({{ItemID::jellyfin("w"), "On the Watch"}}, account, *defaults);
        watch = std::make_shared<WatchPlaylistsModel>(WatchPlaylistsModel::Setup{
            .account = account, .server = server, .defaults = defaults, .link = &link, .onServerError = {}});
        library = LibraryContext::make(
            {.server = server, .player = nullptr, .downloads = downloads, .watch = watch, .onServerError = {}});
    }

    // The arguments together say what happened. A name means a rename; no name with listChanged
    // false means the entries were edited; no name with listChanged true is how a deletion
    // arrives. The call blocks until the follow-up work is done, so the expectations can come
    // straight after it.
    void changed(const std::string &raw, std::optional<std::string> name, bool listChanged)
    {
        awaitBlocking(library.playlistChanged(ItemID::jellyfin(raw), std::move(name), listChanged));
    }

    Account account;
    std::shared_ptr<ScriptedMusicServer> server = std::make_shared<ScriptedMusicServer>();
    std::shared_ptr<MemorySettingsStore> defaults = std::make_shared<MemorySettingsStore>();
    std::shared_ptr<FakeLibraryDownloads> downloads = std::make_shared<FakeLibraryDownloads>();
    // Declared before the watch model, which is given its address, and therefore destroyed after
    // it.
    FakeWatchLink link;
    std::shared_ptr<WatchPlaylistsModel> watch;
    LibraryContext library;
};

// The revision stands for the list of playlists, not for their entries: editing entries leaves it
// at 0, and a changed list moves it to 1. The download store, the link and the server are left
// alone in both cases.
TEST_F(PlaylistChangedTest, aPlaylistNeitherKeptNorOnTheWatchOnlyMovesTheRevisionWhenTheListChanged)
{
    changed("p", std::nullopt, false);
    EXPECT_EQ(library.edits->playlistsRevision(), 0);
    changed("p", std::nullopt, true);
    EXPECT_EQ(library.edits->playlistsRevision(), 1);
    EXPECT_EQ(downloads->syncs, 0);
    EXPECT_TRUE(downloads->renames.empty());
    EXPECT_EQ(link.changes + link.syncs, 0);
    EXPECT_TRUE(server->calls().empty());
}

TEST_F(PlaylistChangedTest, aKeptPlaylistIsRenamedInTheStoreAndSyncedAgain)
{
    // A download still being prepared, 0 of 0, counts as kept just like a finished one, so a
    // rename in that moment is not lost to the store.
    for (const DownloadState state :
         {DownloadState{DownloadState::Kind::downloaded}, DownloadState::downloading(0, 0)}) {
        downloads->states["playlist:jellyfin:p"] = state;
        // Both records are emptied so that each round shows exactly one rename and one sync.
        downloads->syncs = 0;
        downloads->renames.clear();
        changed("p", std::string("Road Trip"), true);
        EXPECT_EQ(downloads->renames, (std::vector<std::pair<std::string, std::string>>{{"p", "Road Trip"}}));
        EXPECT_EQ(downloads->syncs, 1);
    }
    // Entries added: synced, not renamed.
    downloads->syncs = 0;
    changed("p", std::nullopt, false);
    EXPECT_EQ(downloads->syncs, 1);
    // This is the rename from the loop's last round, which was not cleared; the edit added none.
    EXPECT_EQ(downloads->renames.size(), 1u);
}

TEST_F(PlaylistChangedTest, aPlaylistOnTheWatchFollowsTheRenameAndTellsTheLink)
{
    changed("w", std::string("Renamed"), true);
    // Read from the settings, not from the model, so the new name is shown to be stored.
    EXPECT_EQ(WatchSettings::playlists(account, *defaults),
              (std::vector<WatchPlaylistPick>{{ItemID::jellyfin("w"), "Renamed"}}));
    EXPECT_EQ(link.changes, 1);
    changed("w", std::nullopt, false); // entries edited
    // The second message comes from the entries alone: the link is told even when the name stays
    // the same.
    EXPECT_EQ(link.changes, 2);
    EXPECT_TRUE(server->calls().empty());
}

TEST_F(PlaylistChangedTest, aDeletedPlaylistOnTheWatchReloadsTheWatchModelInstead)
{
    // The server's list no longer holds "w", which is how the reload finds out that the pick is
    // gone.
    server->answer("playlists", std::vector<Playlist>{Playlist{ItemID::jellyfin("other"), "Other"}});
    changed("w", std::nullopt, true);
    // The link is not told of a changed playlist, as there is none left to send; the reload asks
    // for a sync instead.
    EXPECT_EQ(link.changes, 0);
    EXPECT_EQ(server->calls(), std::vector<std::string>{"playlists"});
    // The reload dropped the deleted playlist from the picks and asked the link to sync.
    EXPECT_FALSE(watch->isPicked(ItemID::jellyfin("w")));
    EXPECT_TRUE(WatchSettings::playlists(account, *defaults).empty());
    EXPECT_EQ(link.syncs, 1);
    EXPECT_EQ(library.edits->playlistsRevision(), 1);
}

} // namespace

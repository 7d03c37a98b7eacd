// The command layer over a real Player (fake engine, scripted server): resuming from the stored
// snapshot, favourite marks and their errors, queue edits, radio and collection starts, history
// recording, the lookups with their error mappings and the shared playlists list.
#include "tests/app/CommandsFixture.h"

#include "OstrelCore/playback/NowPlayingSnapshot.h"
#include "OstrelPlatform/async/TaskScope.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

using Kind = IntentFailure::Kind;
using Ref = LibraryItemEntity::Ref;
using EntityKind = LibraryItemEntity::Kind;

// Builds the reference a command is given. The name is what the caller remembers, not necessarily
// the server's: tests pass "Stored Name" or "Then" to see which of the two names wins.
Ref refTo(EntityKind kind, const std::string &raw, const std::string &name)
{
    return Ref{kind, ItemID::jellyfin(raw), name};
}

// Flattens each entity to "kind:name", so a single comparison covers kind, name and order; a
// playlist named Mix becomes "playlist:Mix". Ids are left out and have to be checked separately.
std::vector<std::string> entityNames(const std::vector<LibraryItemEntity> &entities)
{
    std::vector<std::string> names;
    for (const auto &entity : entities)
        names.push_back(std::string(rawValue(entity.ref.kind)) + ":" + entity.ref.name);
    return names;
}

// --- setPlaying ----------------------------------------------------------------------------------

enum class Stored { none, withoutTrack, albumTrack, looseTrack, unplayableTrack };

// One row: the state before the call, the argument of setPlaying, and what failure, queue, source
// title and engine command must follow.
struct SetPlayingCase {
    const char *name;
    bool loaded; // an album of two tracks was started and paused
    bool playing;
    Stored stored;
    // Empty means the call must succeed, as failureOf then yields no kind.
    std::optional<Kind> failure;
    std::vector<std::string> queue;
    std::optional<std::string> playingFrom;
    std::string engineCommand; // the engine's last command afterwards ("" none; "load" any load)
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the raw bytes of the struct. It has to stay in the namespace of the struct.
void PrintTo(const SetPlayingCase &c, std::ostream *out)
{
    *out << c.name;
}

class SetPlayingTest : public CommandsFixture, public ::testing::WithParamInterface<SetPlayingCase> {};

// Runs setPlaying against a paused two-track queue or an empty player, each combined with a stored
// snapshot or none. The rows show that a loaded queue wins and that the snapshot matters just when
// playing is asked for with nothing loaded.
TEST_P(SetPlayingTest, followsTheQueueOrTheStoredSnapshot)
{
    const SetPlayingCase &c = GetParam();
    if (c.loaded) {
        startAlbum(2);
        player->pause();
    } else {
        makePlayer();
    }
    // The setup itself sends engine commands, among them a pause. Without clearing them, the row
    // that pauses a loaded album would pass on the setup's pause.
    engine->clearCommands();
    if (c.stored != Stored::none) {
        // Starts with texts but no track. The withoutTrack row saves it like this and expects
        // nothingToPlay, so texts alone are not enough to resume.
        NowPlayingSnapshot snapshot{"Track 7", "Someone", false, std::nullopt, std::nullopt};
        if (c.stored != Stored::withoutTrack) {
            Track stored = track(7);
            // A loose track gets no album title here and is expected to play under its own title,
            // "Track 7"; the others play under "Blue Train".
            if (c.stored != Stored::looseTrack)
                stored.setAlbumTitle("Blue Train");
            snapshot.track = stored;
            // Refusing the playback plan lets the command find a stored track that then cannot
            // start. The row expects an empty queue, no source title and no engine command left
            // behind.
            if (c.stored == Stored::unplayableTrack)
                server->fail("playbackPlan t7", ServerError::notFound());
            else
                serve({stored});
        }
        snapshot.save(defaults.get());
    }
    makeCommands();

    EXPECT_EQ(failureOf(commands->setPlaying(c.playing)), c.failure);
    EXPECT_EQ(queueTitles(), c.queue);
    EXPECT_EQ(player->playingFrom(), c.playingFrom);
    // With no command sent, back() on the empty list would be undefined, so the empty string
    // stands for "none". A load carries an argument after the word, hence the prefix check for it
    // below.
    const std::string last = engine->commands().empty() ? "" : engine->commands().back();
    if (c.engineCommand == "load")
        EXPECT_TRUE(last.starts_with("load ")) << last;
    else
        EXPECT_EQ(last, c.engineCommand);
}

// Two rows store a track that must be ignored: pausing with nothing loaded still sends "pause" and
// queues nothing, and resuming a paused album keeps t1 and t2 instead of replacing them with t7.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetPlayingTest,
    ::testing::Values(
        SetPlayingCase{"pausingWithNothingLoadedSucceeds", false, false, Stored::albumTrack, {}, {}, {}, "pause"},
        SetPlayingCase{"pausingPausesWhatIsLoaded", true, false, Stored::none, {}, {"t1", "t2"}, "Album", "pause"},
        SetPlayingCase{
            "resumingAPausedTrackStartsNothingNew", true, true, Stored::albumTrack, {}, {"t1", "t2"}, "Album", "play"},
        SetPlayingCase{
            "nothingLoadedAndNothingStoredFails", false, true, Stored::none, Kind::nothingToPlay, {}, {}, ""},
        SetPlayingCase{
            "aSnapshotWithoutTrackFails", false, true, Stored::withoutTrack, Kind::nothingToPlay, {}, {}, ""},
        SetPlayingCase{"theStoredTrackPlaysAloneUnderItsAlbumsTitle",
                       false,
                       true,
                       Stored::albumTrack,
                       {},
                       {"t7"},
                       "Blue Train",
                       "load"},
        SetPlayingCase{"aStoredTrackWithoutAlbumPlaysUnderItsOwnTitle",
                       false,
                       true,
                       Stored::looseTrack,
                       {},
                       {"t7"},
                       "Track 7",
                       "load"},
        SetPlayingCase{"aStoredTrackThatDoesNotStartFails",
                       false,
                       true,
                       Stored::unplayableTrack,
                       Kind::nothingToPlay,
                       {},
                       {},
                       ""}),
    [](const auto &info) { return std::string(info.param.name); });

// --- favourites ----------------------------------------------------------------------------------

struct FavouriteCase {
    const char *name;
    bool playing;
    // Empty means the server accepts the mark.
    std::optional<ServerError::Kind> serverFailure;
    std::optional<Kind> failure;
};

void PrintTo(const FavouriteCase &c, std::ostream *out)
{
    *out << c.name;
}

class FavouriteTest : public CommandsFixture, public ::testing::WithParamInterface<FavouriteCase> {};

// Follows one mark through its places: the failure the caller sees, the request sent, the local
// favourite state and the two separate report lists.
TEST_P(FavouriteTest, marksTheCurrentTrackOrSaysWhyNot)
{
    const FavouriteCase &c = GetParam();
    if (c.playing)
        startAlbum(2);
    makeCommands();
    // The script names t1 because startAlbum leaves the first track current. It is set up even
    // when nothing plays, so the request count below is what proves that nothing was sent.
    if (c.serverFailure)
        server->fail("setFavourite t1 true", ServerError(*c.serverFailure));
    else
        server->succeed("setFavourite t1 true");

    EXPECT_EQ(failureOf(commands->setFavourite(true)), c.failure);
    // Counts by prefix, so a request for another track or with the value false would be noticed
    // too.
    EXPECT_EQ(server->callCountWithPrefix("setFavourite "), c.playing ? 1u : 0u);
    // A refused mark is put back and reported by the edits, never by the command layer.
    EXPECT_EQ(edits->isFavourite(ItemID::jellyfin("t1"), false), c.playing && !c.serverFailure);
    // The failure reaches the edits' own report list once, while the command layer's list stays
    // empty; otherwise the same error would be reported twice.
    EXPECT_EQ(editReports.size(), c.serverFailure ? 1u : 0u);
    EXPECT_TRUE(reports.empty());
}

// Unreachable and unauthorized keep a meaning of their own for the caller, while notFound and
// other both become failed. Starting a collection maps those last two to nothingToPlay instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, FavouriteTest,
    ::testing::Values(FavouriteCase{"nothingPlayingSendsNothing", false, {}, Kind::nothingToPlay},
                      FavouriteCase{"accepted", true, {}, {}},
                      FavouriteCase{"unreachable", true, ServerError::Kind::unreachable, Kind::unreachable},
                      FavouriteCase{"sessionRejected", true, ServerError::Kind::unauthorized, Kind::signedOut},
                      FavouriteCase{"itemMissing", true, ServerError::Kind::notFound, Kind::failed},
                      FavouriteCase{"otherwiseRefused", true, ServerError::Kind::other, Kind::failed}),
    [](const auto &info) { return std::string(info.param.name); });

class SessionCommandsTest : public CommandsFixture {};

// Unlike setFavourite, favouriteCurrent returns a value, the title of the track it marked, and the
// mark must also be visible in the shared edits.
TEST_F(SessionCommandsTest, favouritingTheCurrentTrackAnswersItsTitle)
{
    startAlbum(2);
    makeCommands();
    server->succeed("setFavourite t1 true");
    EXPECT_EQ(awaitBlocking(commands->favouriteCurrent()), "Track 1");
    EXPECT_TRUE(edits->isFavourite(ItemID::jellyfin("t1"), false));
}

// --- queue edits, radio, history and settings ------------------------------------------------------

TEST_F(SessionCommandsTest, removeTakesEachUpcomingEntryAndAnEmptyListNothing)
{
    startAlbum(4);
    makeCommands();
    awaitBlocking(commands->remove({}));
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t2", "t3", "t4"}));

    // A copy taken before the removal, so the ids stay readable while the player changes its own
    // queue.
    const auto queue = player->queue();
    // The ids belong to t4, t1 and t2, deliberately out of queue order. t1 is current and
    // survives, t4 and t2 go, which leaves t1 and t3.
    awaitBlocking(commands->remove({queue[3].id, queue[0].id, queue[1].id}));
    // The current entry stays; the player's rule.
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t3"}));
}

// With no context passed, the source title falls back to plain "Radio" and no history entry is
// made. startItemRadio, tested further down, names the item and does record.
TEST_F(SessionCommandsTest, aRadioWithoutContextPlaysUnderRadioAndRecordsNoHistory)
{
    makePlayer();
    makeCommands();
    serve({track(8), track(9)});
    // The scripted key has to match the request text exactly, including the seed's kind and id, so
    // this also checks how the album seed is passed on.
    server->answer("instantMix album:al 50", std::vector<Track>{track(8), track(9)});
    awaitBlocking(commands->startRadio(RadioSource::seed(MixSeed::album(ItemID::jellyfin("al"))), std::nullopt));
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t8", "t9"}));
    EXPECT_EQ(player->playingFrom(), std::optional<std::string>("Radio"));
    EXPECT_TRUE(history->entries.empty());
}

// play() is handed its tracks and leaves the history alone, while playCollection() looks the
// tracks up itself and records one entry.
TEST_F(SessionCommandsTest, aControllersPlayRecordsNoHistoryButAShortcutsDoes)
{
    makePlayer();
    makeCommands();
    serve(album(2));
    const PlayContext context = PlayContext::album(Album{ItemID::jellyfin("a"), "Album A"});
    // The last argument is a zero-based start index: 1 starts at the second track, t2.
    awaitBlocking(commands->play(album(2), context, false, 1));
    EXPECT_EQ(player->currentTrack()->id().rawValue, "t2");
    EXPECT_TRUE(history->entries.empty());

    server->answer("albumDetail a", AlbumDetail{Album{ItemID::jellyfin("a"), "Album A"}, album(2)});
    server->answer("albumTracks a", album(2)); // the tracks; the detail names the context
    awaitBlocking(commands->playCollection(refTo(EntityKind::album, "a", "Album A"), false));
    // The history was empty after play(), so this one entry comes from playCollection().
    ASSERT_EQ(history->entries.size(), 1u);
    EXPECT_EQ(player->playingFrom(), std::optional<std::string>("Album A"));
}

// Makes a handoff of tracks t1 to tn, each entry under a fresh id. The current index counts from
// zero and may be missing, which is different from having no entries: handoffOf(3, 0) has t1
// current.
QueueHandoff handoffOf(int n, std::optional<int64_t> current)
{
    QueueHandoff handoff;
    for (int i = 1; i <= n; ++i)
        handoff.entries.push_back(RemoteEntry{QUuid::createUuid(), track(i)});
    handoff.currentIndex = current;
    return handoff;
}

TEST_F(SessionCommandsTest, aHandedQueueIsTakenOverMovedAndHandedBack)
{
    makePlayer();
    makeCommands();
    serve(album(3));
    // A handoff without a current entry starts nothing, so Now Playing is not opened.
    awaitBlocking(commands->takeOver(handoffOf(3, std::nullopt)));
    // The three entries were valid, so it is the missing current index that keeps both the counter
    // and the queue untouched.
    EXPECT_EQ(takenOver, 0);
    EXPECT_TRUE(player->queue().empty());

    awaitBlocking(commands->takeOver(handoffOf(3, 0)));
    EXPECT_EQ(takenOver, 1);
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t2", "t3"}));

    const auto queue = player->queue();
    // The second argument names the entry the moved ones go right behind: moving t3 behind t1
    // turns t1, t2, t3 into t1, t3, t2.
    awaitBlocking(commands->move({queue[2].id}, queue[0].id));
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t3", "t2"}));

    // Handing back clears the current track as well as the queue, so nothing is left to resume
    // here.
    awaitBlocking(commands->handBack());
    EXPECT_TRUE(player->queue().empty());
    EXPECT_FALSE(player->currentTrack());
}

TEST_F(SessionCommandsTest, speakerModeIsStoredAtOnce)
{
    makeCommands();
    awaitBlocking(commands->setSpeakerMode(true));
    // Read through a new model over the same settings store, so a value kept merely in memory by
    // the command layer would not pass.
    EXPECT_TRUE(RemoteSettingsModel(defaults).speakerMode());
}

// --- collection play ---------------------------------------------------------------------------------

TEST_F(SessionCommandsTest, anEmptyPlaylistFailsAndLeavesTheQueueAlone)
{
    // Something has to be queued first, or an unchanged queue could not be told from one that was
    // emptied.
    startAlbum(2);
    makeCommands();
    server->answer("playlistEntries p1", std::vector<PlaylistEntry>{});
    EXPECT_EQ(failureOf(commands->playCollection(refTo(EntityKind::playlist, "p1", "Empty"), false)),
              Kind::nothingToPlay);
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t2"}));
    // An empty answer is a successful request. The caller gets a failure, but the error handler
    // hears nothing.
    EXPECT_TRUE(reports.empty());
}

TEST_F(SessionCommandsTest, shufflingAnArtistAsksForRandomOrderAndAnAlbumForItsOwn)
{
    makePlayer();
    makeCommands();
    serve(album(3));
    // For an artist the random order is part of the request, so the server picks the tracks; the
    // player's shuffle is switched on as well.
    server->answer("scopeTracks artist:ar shuffled 500", album(3));
    awaitBlocking(commands->playCollection(refTo(EntityKind::artist, "ar", "Nina"), true));
    EXPECT_TRUE(player->shuffle());
    EXPECT_EQ(player->playingFrom(), std::optional<std::string>("Nina"));

    server->answer("albumDetail a", AlbumDetail{Album{ItemID::jellyfin("a"), "Album A"}, album(3)});
    server->answer("albumTracks a", album(3)); // the tracks; the detail names the context
    awaitBlocking(commands->playCollection(refTo(EntityKind::album, "a", "Album A"), true));
    EXPECT_TRUE(player->shuffle());
    // Still the one request from the artist. The shuffled album takes its track list from the
    // album itself and is mixed by the player.
    EXPECT_EQ(server->callCountWithPrefix("scopeTracks "), 1u);

    // Without shuffle the same artist is asked for in sorted order, and the play must also switch
    // off the shuffle that the album before it left on.
    server->answer("scopeTracks artist:ar sorted 500", album(3));
    awaitBlocking(commands->playCollection(refTo(EntityKind::artist, "ar", "Nina"), false));
    EXPECT_FALSE(player->shuffle());
}

TEST_F(SessionCommandsTest, anItemRadioPlaysUnderTheItemsNameAndAnEmptyStationFails)
{
    makePlayer();
    makeCommands();
    serve({track(8), track(9)});
    server->answer("instantMix album:al 50", std::vector<Track>{track(8), track(9)});
    awaitBlocking(commands->startItemRadio(refTo(EntityKind::album, "al", "Blue Train")));
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t8", "t9"}));
    // The title is made from the reference's name plus " Radio", here "Blue Train" to "Blue Train
    // Radio".
    EXPECT_EQ(player->playingFrom(), std::optional<std::string>("Blue Train Radio"));
    EXPECT_EQ(history->entries.size(), 1u);

    // A station with nothing to offer leaves nothing current in a fresh session.
    player->handBack();
    // The station answers with an empty list, which is no server error; the failure comes from
    // nothing being current after the start. With t8 still playing, that could not be observed.
    server->answer("poolTracks library random 100", std::vector<Track>{});
    EXPECT_EQ(failureOf(commands->startStation(StationChoice::library)), Kind::nothingToPlay);
}

TEST_F(SessionCommandsTest, aDownloadedAlbumPlaysWithoutAskingTheServer)
{
    makePlayer();
    makeCommands();
    serve(album(2));
    // The downloads hold the tracks, the mark for the whole album and the saved album record. The
    // record's title, "Kept Title", wins over the name in the reference.
    libraryDownloads->albums["a"] = album(2);
    libraryDownloads->whole.insert("album:jellyfin:a");
    libraryDownloads->savedAlbums["a"] = Album{ItemID::jellyfin("a"), "Kept Title"};
    awaitBlocking(commands->playCollection(refTo(EntityKind::album, "a", "Stored Name"), false));
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(player->playingFrom(), std::optional<std::string>("Kept Title"));
    // No album detail was scripted either, so both the tracks and the context title have to come
    // from the downloads.
    EXPECT_EQ(server->callCountWithPrefix("albumDetail "), 0u);
}

TEST_F(SessionCommandsTest, anAlbumFromTheServerIsAskedForOnceForItsTracksAndItsContext)
{
    makePlayer();
    makeCommands();
    serve(album(3));
    server->answer("albumDetail a", AlbumDetail{Album{ItemID::jellyfin("a"), "Album A"}, album(3)});
    // Scripted although it must not be asked for: a needless second request would succeed and then
    // show up in the count at the end.
    server->answer("albumTracks a", album(3));
    awaitBlocking(commands->playCollection(refTo(EntityKind::album, "a", "Stored Name"), false));
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t2", "t3"}));
    EXPECT_EQ(player->playingFrom(), std::optional<std::string>("Album A"));
    EXPECT_EQ(server->callCount("albumDetail a"), 1u);
    EXPECT_EQ(server->callCount("albumTracks a"), 0u) << "the details carry the track list";
}

// The context is needed for its title alone, so a failed lookup is swallowed: no exception, no
// report, the reference's own name as title and no subtitle.
TEST_F(SessionCommandsTest, aPlayContextWithoutAlbumDetailFallsBackToTheStoredName)
{
    makePlayer();
    makeCommands();
    server->fail("albumDetail a", ServerError::unreachable());
    const PlayContext context = awaitBlocking(commands->playContext(refTo(EntityKind::album, "a", "Stored Name")));
    EXPECT_EQ(context.title, "Stored Name");
    EXPECT_FALSE(context.subtitle);
    EXPECT_TRUE(reports.empty());
}

// A server error kind and the failure a caller must see for it. The same pair is checked for a
// play, a search and the suggestions.
struct PlayFailureCase {
    const char *name;
    ServerError::Kind error;
    Kind failure;
};

void PrintTo(const PlayFailureCase &c, std::ostream *out)
{
    *out << c.name;
}

class PlayFailureTest : public CommandsFixture, public ::testing::WithParamInterface<PlayFailureCase> {};

// Each of the three commands has to do two things with an error: report the original to the
// handler and throw the mapped kind. The list grows by one per command, even for equal errors, and
// so ends at three.
TEST_P(PlayFailureTest, aServerErrorIsReportedAndMapped)
{
    const PlayFailureCase &c = GetParam();
    makeCommands();
    server->fail("playlistEntries p1", ServerError(c.error));
    EXPECT_EQ(failureOf(commands->playCollection(refTo(EntityKind::playlist, "p1", "Mix"), false)), c.failure);
    EXPECT_EQ(reports, std::vector<ServerError>{ServerError(c.error)});

    server->fail("search blue 5", ServerError(c.error));
    EXPECT_EQ(failureOf(commands->searchEntities("blue")), c.failure);
    server->fail("playlists", ServerError(c.error));
    EXPECT_EQ(failureOf(commands->suggestedEntities()), c.failure);
    EXPECT_EQ(reports.size(), 3u);
}

// Unauthorized becomes signedOut. For notFound and other the answer is nothingToPlay, even when
// the command was a search or a suggestion.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayFailureTest,
    ::testing::Values(PlayFailureCase{"unreachable", ServerError::Kind::unreachable, Kind::unreachable},
                      PlayFailureCase{"unauthorized", ServerError::Kind::unauthorized, Kind::signedOut},
                      PlayFailureCase{"notFound", ServerError::Kind::notFound, Kind::nothingToPlay},
                      PlayFailureCase{"other", ServerError::Kind::other, Kind::nothingToPlay}),
    [](const auto &info) { return std::string(info.param.name); });

// --- lookups -------------------------------------------------------------------------------------------

TEST_F(SessionCommandsTest, searchListsPlaylistsThenAlbumsThenArtistsAndNoTracks)
{
    makeCommands();
    // Fills in the groups in a different order from the expected one, and adds tracks, so that the
    // sorting by kind and the dropping of tracks both show. Of 15 results, 2 playlists, 5 albums
    // and 3 artists remain.
    SearchResults results;
    for (int i = 1; i <= 3; ++i)
        results.artists.push_back(Artist{ItemID::jellyfin("ar" + std::to_string(i)), "Artist " + std::to_string(i)});
    for (int i = 1; i <= 5; ++i) {
        results.albums.push_back(Album{ItemID::jellyfin("al" + std::to_string(i)), "Album " + std::to_string(i)});
        results.tracks.push_back(track(i));
    }
    results.playlists = {playlistNamed("p1", "Mix 1"), playlistNamed("p2", "Mix 2")};
    server->answer("search blue 5", results);

    const auto found = awaitBlocking(commands->searchEntities("blue"));
    EXPECT_EQ(entityNames(found),
              (std::vector<std::string>{"playlist:Mix 1", "playlist:Mix 2", "album:Album 1", "album:Album 2",
                                        "album:Album 3", "album:Album 4", "album:Album 5", "artist:Artist 1",
                                        "artist:Artist 2", "artist:Artist 3"}));
    // The id has to be the one derived from the reference, so that it and the reference describe
    // the same item.
    EXPECT_EQ(found[0].id, LibraryItemEntity::identifier(found[0].ref));
}

// A lookup can end in three ways: an entity, no entity without a failure, or a failure.
// resolvedName and failure are both empty in the middle one.
struct ResolveCase {
    const char *name;
    std::optional<ServerError::Kind> error; // none: the server answers under the name "Renamed"
    bool downloaded;
    std::optional<std::string> resolvedName; // none: no entity
    std::optional<Kind> failure;
    bool reported;
};

void PrintTo(const ResolveCase &c, std::ostream *out)
{
    *out << c.name;
}

class ResolveTest : public CommandsFixture, public ::testing::WithParamInterface<ResolveCase> {};

// Asks the server first and turns to the downloads just when it cannot be reached. The reference's
// stored name is used in that case, since no newer one is known.
TEST_P(ResolveTest, aStoredAlbumReferenceResolvesByTheServerOrTheDownloads)
{
    const ResolveCase &c = GetParam();
    makeCommands();
    if (c.downloaded)
        libraryDownloads->albums["a"] = album(2);
    if (c.error)
        server->fail("albumDetail a", ServerError(*c.error));
    else
        server->answer("albumDetail a", AlbumDetail{Album{ItemID::jellyfin("a"), "Renamed"}, album(2)});

    // Caught by hand because the test needs the returned entity as well as the failure kind. An
    // exception of another type would escape and fail the test.
    std::optional<LibraryItemEntity> entity;
    std::optional<Kind> failure;
    try {
        entity = awaitBlocking(commands->entities(refTo(EntityKind::album, "a", "Stored Name")));
    } catch (const IntentFailure &error) {
        failure = error.kind();
    }
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(entity ? std::optional(entity->ref.name) : std::nullopt, c.resolvedName);
    if (entity)
        EXPECT_EQ(entity->id, LibraryItemEntity::identifier(entity->ref));
    EXPECT_EQ(reports.size(), c.reported ? 1u : 0u);
}

// The sessionRejected row has the album downloaded and still fails, so downloads do not hide a
// rejected session. Deletion and the offline answer from downloads are normal results and go
// unreported.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveTest,
    ::testing::Values(
        ResolveCase{"found", {}, false, "Renamed", {}, false},
        ResolveCase{"deletedGivesNothing", ServerError::Kind::notFound, false, {}, {}, false},
        ResolveCase{"offlineButDownloaded", ServerError::Kind::unreachable, true, "Stored Name", {}, false},
        ResolveCase{"offlineAndNotDownloaded", ServerError::Kind::unreachable, false, {}, Kind::unreachable, true},
        ResolveCase{"sessionRejected", ServerError::Kind::unauthorized, true, {}, Kind::signedOut, true},
        ResolveCase{"otherwiseRefused", ServerError::Kind::other, false, {}, Kind::nothingToPlay, true}),
    [](const auto &info) { return std::string(info.param.name); });

// The id decides, not the name: p2 is stored as "Then" and comes back as "Now". An id missing from
// the list gives no entity rather than a failure.
TEST_F(SessionCommandsTest, aPlaylistResolvesByIdUnderItsCurrentName)
{
    makeCommands();
    server->answer("playlists", std::vector<Playlist>{playlistNamed("p1", "Old"), playlistNamed("p2", "Now")});
    const auto found = awaitBlocking(commands->entities(refTo(EntityKind::playlist, "p2", "Then")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->ref.name, "Now");
    EXPECT_FALSE(awaitBlocking(commands->entities(refTo(EntityKind::playlist, "gone", "Gone"))));
}

// --- the shared playlists list -----------------------------------------------------------------------

TEST_F(SessionCommandsTest, thePlaylistsAreKeptThirtySecondsPerRevision)
{
    makeCommands();
    server->answer("playlists", std::vector<Playlist>{playlistNamed("p1", "Mix")});
    const auto first = awaitBlocking(commands->suggestedEntities());
    EXPECT_EQ(entityNames(first), std::vector<std::string>{"playlist:Mix"});
    // Moves the wall clock that ages the kept list. At 10 s it is still used, so both reads leave
    // the count at one.
    wall->advance(10s);
    EXPECT_EQ(awaitBlocking(commands->suggestedEntities()), first);
    EXPECT_EQ(awaitBlocking(commands->suggestedEntities()), first); // the kept list outlives a read
    EXPECT_EQ(server->callCount("playlists"), 1u);

    wall->advance(20s); // 30 s after the fetch: no longer fresh
    awaitBlocking(commands->suggestedEntities());
    EXPECT_EQ(server->callCount("playlists"), 2u);

    // No time has passed since the second fetch, so the raised revision alone must cause the
    // third.
    edits->raisePlaylistsRevision(); // a playlist was created
    awaitBlocking(commands->suggestedEntities());
    EXPECT_EQ(server->callCount("playlists"), 3u);
    // Resolving a playlist reference uses the same list.
    awaitBlocking(commands->entities(refTo(EntityKind::playlist, "p1", "Mix")));
    EXPECT_EQ(server->callCount("playlists"), 3u);
}

// The commands are taken by value, so the coroutine's frame keeps them alive while it is
// suspended. The output is a bare pointer and must outlive the task.
QCoro::Task<void> suggestInto(std::shared_ptr<SessionCommands> commands, std::vector<LibraryItemEntity> *out)
{
    *out = co_await commands->suggestedEntities();
}

TEST_F(SessionCommandsTest, requestsDuringAFetchShareIt)
{
    makeCommands();
    server->answer("playlists", std::vector<Playlist>{playlistNamed("p1", "Mix")});
    server->hold("playlists");
    // Declared before the scope because locals are destroyed in reverse order: the scope goes
    // first, while the vectors its tasks write into still exist.
    std::vector<LibraryItemEntity> a, b;
    TaskScope scope;
    scope.start(suggestInto(commands, &a));
    scope.start(suggestInto(commands, &b));
    // Both tasks are suspended by now but a single request waits at the server, so the second
    // caller joined the fetch of the first.
    EXPECT_EQ(server->waitingCount("playlists"), 1u);
    server->release("playlists");
    ASSERT_TRUE(runEventsUntil([&] { return scope.activeCount() == 0; }));
    EXPECT_EQ(entityNames(a), std::vector<std::string>{"playlist:Mix"});
    EXPECT_EQ(a, b);
    EXPECT_EQ(server->callCount("playlists"), 1u);
}

// The fetch starts under one revision and ends under the next. Its waiter still gets the list, but
// keeping it would hide the edit from later callers.
TEST_F(SessionCommandsTest, aFetchThatEndsAfterAPlaylistEditIsHandedOnButNotKept)
{
    makeCommands();
    server->answer("playlists", std::vector<Playlist>{playlistNamed("p1", "Mix")});
    server->hold("playlists");
    std::vector<LibraryItemEntity> a;
    TaskScope scope;
    scope.start(suggestInto(commands, &a));
    // Has to happen while the answer is held back; after the release it would just test an
    // ordinary revision change.
    edits->raisePlaylistsRevision();
    server->release("playlists");
    ASSERT_TRUE(runEventsUntil([&] { return scope.activeCount() == 0; }));
    EXPECT_EQ(entityNames(a), std::vector<std::string>{"playlist:Mix"});
    awaitBlocking(commands->suggestedEntities());
    // The clock was not moved, so a kept list would still be fresh and the count would have stayed
    // at one.
    EXPECT_EQ(server->callCount("playlists"), 2u);
}

TEST_F(SessionCommandsTest, afterShutdownNothingReachesThePlayerOrTheErrorHandler)
{
    // Gives the commands a player with a loaded queue, so that next and pause would have something
    // to act on if they got through.
    startAlbum(2);
    makeCommands();
    server->fail("search blue 5", ServerError::unauthorized());
    server->hold("search blue 5");
    std::optional<Kind> failure;
    bool cancelled = false;
    TaskScope scope;
    // The lambda captures nothing and takes what it needs as parameters. Parameters are copied
    // into the coroutine's frame, while captures would live in the temporary lambda, which is gone
    // after this statement though the task is still waiting.
    scope.start(
        [](std::shared_ptr<SessionCommands> c, std::optional<Kind> *failure, bool *cancelled) -> QCoro::Task<void> {
            // The two outcomes are recorded apart, because before a shutdown this same server
            // error would arrive as a signedOut failure.
            try {
                co_await c->searchEntities("blue");
            } catch (const IntentFailure &error) {
                *failure = error.kind();
            } catch (const CancellationError &) {
                *cancelled = true;
            }
        }(commands, &failure, &cancelled));
    // Shut down while the request is still held, so the unauthorized answer arrives late. It must
    // end as a cancellation and must not reach the error handler.
    commands->shutdown();
    server->release("search blue 5");
    ASSERT_TRUE(runEventsUntil([&] { return scope.activeCount() == 0; }));
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(failure);
    EXPECT_TRUE(reports.empty());

    engine->clearCommands();
    // After shutdown these two finish quietly without touching the engine, whereas setPlaying
    // tells its caller with signedOut.
    awaitBlocking(commands->next());
    awaitBlocking(commands->pause());
    EXPECT_TRUE(engine->commands().empty());
    EXPECT_EQ(failureOf(commands->setPlaying(true)), Kind::signedOut);
}

} // namespace

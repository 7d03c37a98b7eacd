// Queue actions of the library context over a real Player with a fake engine: enqueueing given or
// resolved tracks, a download still being prepared, failures as the edits' notice, and the play state
// that pages label their Play button from; the playlist page's play toggle.
#include "OstrelScreens/queue/QueueActions.h"
#include "OstrelCore/json/Json.h"
#include "OstrelScreens/library/album/AlbumModel.h"
#include "OstrelScreens/library/playlist/PlaylistModel.h"
#include "OstrelUI/table/TrackValues.h"
#include "tests/playback/PlayerFixture.h"
#include "tests/screens/library/FakeLibraryDownloads.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Queues collections through a LibraryContext and reads the outcome from the player's queue, the
// server's call log and the edits' notice. Tracks handed over with a collection are queued as they
// are; without them the context has to find them, which for an album here means an "albumTracks"
// request. The engine's state is set by hand, because a page's play state depends both on the
// engine and on whether the page's subject is what the queue was started from. The album and
// playlist models are built on the same context, so their buttons act on the same queue.
Album albumA()
{
    Album album;
    album.id = ItemID::jellyfin("a");
    album.title = "Blue";
    return album;
}

class QueueActionsTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        // The player must exist before the context is made, since the context is given its raw
        // pointer.
        makePlayer();
        // Errors passed to the callback are collected in reported, so a test can tell an error
        // that was reported from one that became a notice.
        library = LibraryContext::make({.server = server,
                                        .player = player.get(),
                                        .downloads = kept,
                                        .watch = nullptr,
                                        .onServerError = [this](const ServerError &e) { reported.push_back(e); }});
    }

    // Leaving tracks empty means that the context must resolve the collection. The settle()
    // afterwards lets the player finish its own work before the queue is read.
    void enqueue(CollectionRef collection, QueuePlacement placement, std::vector<Track> tracks = {})
    {
        awaitBlocking(library.enqueue(std::move(collection), placement, std::move(tracks)));
        settle();
    }

    std::shared_ptr<FakeLibraryDownloads> kept = std::make_shared<FakeLibraryDownloads>();
    LibraryContext library;
    std::vector<ServerError> reported;
};

TEST_F(QueueActionsTest, givenTracksAreQueuedWithoutAskingAndAnEmptyQueuePlaysThemWithTheContext)
{
    serve(album(3));
    EXPECT_EQ(library.playState(HistorySubject::album(ItemID::jellyfin("a"))), CollectionPlayState::idle);
    // The queue is empty, so placing at the end also starts playback and makes the album the play
    // context, seen below as "Blue".
    enqueue(CollectionRef::album(albumA()), QueuePlacement::end, {track(1), track(2)});
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(player->playingFrom(), std::optional<std::string>("Blue"));
    EXPECT_EQ(server->callCountWithPrefix("albumTracks "), 0u);

    engine->setState(AudioEngineState::playing);
    EXPECT_EQ(library.playState(HistorySubject::album(ItemID::jellyfin("a"))), CollectionPlayState::playing);
    // The engine is playing, but not this album: the subject has to match as well.
    EXPECT_EQ(library.playState(HistorySubject::album(ItemID::jellyfin("b"))), CollectionPlayState::idle);
    engine->setState(AudioEngineState::paused);
    EXPECT_EQ(library.playState(HistorySubject::album(ItemID::jellyfin("a"))), CollectionPlayState::paused);

    // A single track goes next, with no context and no request.
    enqueue(CollectionRef::track(track(3)), QueuePlacement::next);
    // "Next" means right behind the current t1, so t3 lands before t2 and not at the end.
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t3", "t2"}));
    EXPECT_EQ(player->playingFrom(), std::optional<std::string>("Blue"));
}

TEST_F(QueueActionsTest, theQueuePlayedToItsEndIsIdleThoughTheSubjectMatches)
{
    serve(album(2));
    enqueue(CollectionRef::album(albumA()), QueuePlacement::end, album(2));
    // The play context still names the album after the last track, so the match of subjects alone
    // would give a wrong label; the ended queue decides.
    playTwoThrough();
    ASSERT_TRUE(player->engineQueueEnded());
    EXPECT_EQ(library.playState(HistorySubject::album(ItemID::jellyfin("a"))), CollectionPlayState::idle);
}

TEST_F(QueueActionsTest, aDownloadBeingPreparedIsQueuedFromTheServerWhileOnline)
{
    serve(album(2));
    // The download has no tracks to offer yet, so the server is asked although an entry for the
    // album exists.
    kept->states["album:jellyfin:a"] = DownloadState::downloading(0, 0);
    server->answer("albumTracks a", album(2));
    enqueue(CollectionRef::album(albumA()), QueuePlacement::next);
    EXPECT_EQ(server->callCount("albumTracks a"), 1u);
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t2"}));

    // Offline nothing can be had: nothing is queued, nothing is shown, nothing is asked.
    kept->states["album:jellyfin:b"] = DownloadState::downloading(0, 0);
    kept->online = false;
    Album b = albumA();
    // A different id gives requests for this album their own key, so the call made for the first
    // album does not blur the count.
    b.id = ItemID::jellyfin("b");
    enqueue(CollectionRef::album(b), QueuePlacement::end);
    EXPECT_EQ(server->callCountWithPrefix("albumTracks b"), 0u);
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(library.edits->notice(), std::nullopt);
}

TEST_F(QueueActionsTest, aResolutionFailureBecomesTheEditsNotice)
{
    struct Case {
        ServerError error;
        const char *notice;
    };
    for (const Case &c : {Case{ServerError::unreachable(), "Can't reach your Jellyfin server."},
                          Case{ServerError::notFound(), "Something went wrong. Try again."}}) {
        // The fixture lives through both rounds, so the first round's error has to be cleared for
        // the comparison below.
        reported.clear();
        server->fail("albumTracks a", c.error);
        enqueue(CollectionRef::album(albumA()), QueuePlacement::end);
        EXPECT_EQ(library.edits->notice(), std::optional<std::string>(c.notice));
        EXPECT_EQ(reported, std::vector<ServerError>{c.error});
        // A failed resolution leaves the queue untouched, and this also lets the second round
        // start from an empty queue.
        EXPECT_TRUE(player->queue().empty());
    }
}

TEST_F(QueueActionsTest, aCancelledEnqueueReportsNothing)
{
    // The hold keeps the request out, so the cancel comes first and the failure arrives
    // afterwards, at the release.
    server->hold("albumTracks a");
    server->fail("albumTracks a", ServerError::unreachable());
    CancelSource source;
    // The empty track list matters: with tracks given there would be no request to cancel.
    QCoro::Task<void> queueing =
        library.enqueue(CollectionRef::album(albumA()), QueuePlacement::end, {}, source.token());
    source.cancel();
    server->release("albumTracks a");
    awaitBlocking(std::move(queueing));
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(library.edits->notice(), std::nullopt);
}

TEST_F(QueueActionsTest, theAlbumPageQueuesTheTracksItShows)
{
    serve(album(2));
    // Only the detail is answered. The page passes on the tracks it loaded with it, so queue()
    // needs no "albumTracks" request.
    server->answer("albumDetail a", AlbumDetail{albumA(), album(2)});
    AlbumModel model(albumA(), library);
    awaitBlocking(model.load());
    awaitBlocking(model.queue(QueuePlacement::end));
    settle();
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(server->callCountWithPrefix("albumTracks "), 0u);
}

TEST_F(QueueActionsTest, thePlaylistsPlayToggleResumesItsOwnQueueOrStartsItFromTheTop)
{
    serve(album(3));
    Playlist playlist;
    playlist.id = ItemID::jellyfin("p");
    playlist.name = "Road Trip";
    // The playlist starts at t2, so its queue cannot be mistaken for the album's, which holds t1.
    server->answer("playlistEntries p", std::vector<PlaylistEntry>{{"e2", track(2)}, {"e3", track(3)}});
    PlaylistModel model(playlist, library);
    awaitBlocking(model.load());

    // Another queue plays: the toggle starts this playlist from its first track.
    enqueue(CollectionRef::album(albumA()), QueuePlacement::end, {track(1)});
    engine->setState(AudioEngineState::playing);
    // The playing queue belongs to the album, so the toggle replaces it instead of pausing it.
    awaitBlocking(model.togglePlay());
    settle();
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t2", "t3"}));
    EXPECT_EQ(player->playingFrom(), std::optional<std::string>("Road Trip"));

    // Its own queue: the toggle pauses and resumes it.
    engine->setState(AudioEngineState::playing);
    // Which command is sent is not checked. More commands with the same queue show that the toggle
    // acted on the running playback and did not start the list over.
    const size_t commands = engine->commands().size();
    awaitBlocking(model.togglePlay());
    EXPECT_GT(engine->commands().size(), commands);
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t2", "t3"}));
}

// A row played from the playlist's table (its tracks in the table's order) plays the playlist: the
// play context names it, so the page's button then pauses it instead of starting it over.
TEST_F(QueueActionsTest, aRowPlayedFromThePlaylistsTableKeepsThePlaylistAsWhatPlays)
{
    serve(album(3));
    Playlist playlist;
    playlist.id = ItemID::jellyfin("p");
    playlist.name = "Road Trip";
    server->answer("playlistEntries p",
                   std::vector<PlaylistEntry>{{"e1", track(1)}, {"e2", track(2)}, {"e3", track(3)}});
    PlaylistModel model(playlist, library);
    awaitBlocking(model.load());

    // The tracks come in the table's order, here the reverse of the playlist's, and the index
    // counts in that order: 1 is t2.
    model.playShown(trackValues::trackList({track(3), track(2), track(1)}), 1);
    settle();
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t3", "t2", "t1"}));
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(1));
    // Asserted first because the next line reads through the optional.
    ASSERT_TRUE(player->playContext());
    EXPECT_EQ(player->playContext()->subject, std::optional(HistorySubject::playlist(playlist.id)));
    engine->setState(AudioEngineState::playing);
    settle();
    EXPECT_EQ(model.playStateValue(), 1) << "the page's button reads Pause";

    // Nothing shown, nothing played.
    model.playShown(QVariantList{}, 0);
    // An empty list must leave the running queue as it is, not replace it with nothing.
    settle();
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t3", "t2", "t1"}));
}

} // namespace

namespace {

TEST_F(QueueActionsTest, aMenusReferenceIsReadBeforeAnythingIsQueued)
{
    serve(album(2));
    QueueActions actions(library);
    // Well-formed JSON is not enough: the empty album here and the long string below parse but are
    // refused all the same.
    EXPECT_FALSE(actions.enqueueReference("{\"album\":{}}", 1));
    EXPECT_FALSE(actions.enqueueReference("not json", 0));
    EXPECT_FALSE(actions.enqueueReference(QString("\"%1\"").arg(QString(70000, 'x')), 0));
    // The local name hides the track() helper, hence the full qualification on the right.
    const std::string track = encodeJson(CollectionRef::track(ostrel::test::track(2)));
    EXPECT_FALSE(actions.enqueueReference(QString::fromStdString(track), 2)); // no such placement
    // True says that the reference was accepted. The queueing itself runs on in the event loop, so
    // the queue is waited for and not read at once.
    EXPECT_TRUE(actions.enqueueReference(QString::fromStdString(track), 1));
    ASSERT_TRUE(runEventsUntil([&] { return !player->queue().empty(); }));
    EXPECT_EQ(queueTitles(), std::vector<std::string>{"t2"});
}

} // namespace

// Now Playing's models over a real Player (fake engine, scripted server): the session's player model
// that the player components read, the Now Playing model (routes, the album year, saving the queue)
// and the artwork wash that follows the current cover.
#include "OstrelScreens/nowplaying/WashModel.h"
#include "OstrelScreens/player/SessionPlayerModel.h"
#include "OstrelScreens/session/NowPlayingModel.h"
#include "tests/playback/PlayerFixture.h"

#include <QSignalSpy>

#include <algorithm>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Shared start for the model tests. The context stays empty until startDressed() or the test
// itself fills it, and it takes a raw player pointer, so makePlayer() has to come first and models
// are built after that.
class NowPlayingTest : public PlayerFixture {
protected:
    // A streamed album of n tracks whose tracks carry an artist, an album title and a cover.
    std::vector<Track> dressedAlbum(int n)
    {
        std::vector<Track> tracks = album(n);
        for (Track &t : tracks) {
            t.setArtist("The Tidewater Band");
            t.setArtistID(ItemID::jellyfin("ar"));
            t.setAlbumTitle("Low Tide");
            // Every track gets the same cover, which the wash tests rely on: moving to the next
            // track does not change the artwork.
            t.setArtwork(Artwork{ItemID::jellyfin("a"), "tag-a"});
        }
        return tracks;
    }

    void startDressed(int n)
    {
        // The album is built twice with equal contents: once for the server to know the tracks,
        // once for the player to take over.
        serve(dressedAlbum(n));
        makePlayer();
        context = LibraryContext::make({.server = server,
                                        .player = player.get(),
                                        .onServerError = [this](const ServerError &e) { contextErrors.push_back(e); }});
        play(dressedAlbum(n));
        settle();
    }

    // Counts the albumDetail requests so far.
    int64_t albumDetailCalls() const
    {
        // A running total over the whole test, so the expectations grow from check to check
        // instead of starting at zero again.
        return std::count_if(server->calls().begin(), server->calls().end(),
                             [](const std::string &call) { return call.starts_with("albumDetail "); });
    }

    static AlbumDetail albumWithYear(const std::string &raw, std::optional<int64_t> year)
    {
        AlbumDetail detail;
        detail.album.id = ItemID::jellyfin(raw);
        detail.album.title = "Low Tide";
        detail.album.year = year;
        return detail;
    }

    LibraryContext context;
    std::vector<ServerError> contextErrors;
};

// The model is made while a track already plays, so the first checks cover what it reads on
// construction; the later ones cover changes that reach it through the player.
TEST_F(NowPlayingTest, thePlayerModelShowsTheCurrentTrackAndForgetsItWhenTheQueueEnds)
{
    startDressed(2);
    SessionPlayerModel model(context);
    EXPECT_TRUE(model.hasTrack());
    EXPECT_EQ(model.title(), QStringLiteral("Track 1"));
    EXPECT_EQ(model.artist().toString(), QStringLiteral("The Tidewater Band"));
    EXPECT_EQ(model.detail().toString(), QStringLiteral("The Tidewater Band \u2014 Low Tide"));
    EXPECT_EQ(model.duration().toDouble(), 200.0);
    EXPECT_EQ(model.artwork().toMap().value(QStringLiteral("item")).toString(), QStringLiteral("a"));
    EXPECT_EQ(model.artwork().toMap().value(QStringLiteral("tag")).toString(), QStringLiteral("tag-a"));
    EXPECT_FALSE(model.playerName().isValid()) << "playing here names no remote player";
    EXPECT_TRUE(model.volume().isValid()) << "this device's volume can be set";
    EXPECT_EQ(model.playingFrom(), QStringLiteral("Album"));

    // Attached after the first checks, so it counts just what next() sets off. One track change
    // may be told in several signals, hence at least one.
    QSignalSpy changes(&model, &PlayerModel::changed);
    player->next();
    settle();
    EXPECT_EQ(model.title(), QStringLiteral("Track 2"));
    EXPECT_GE(changes.count(), 1);

    player->handBack(); // stops and empties the queue
    settle();
    EXPECT_FALSE(model.hasTrack());
    // Without a track the title is an empty string, while the detail, duration and artwork are
    // invalid variants, which QML sees as undefined.
    EXPECT_EQ(model.title(), QString());
    EXPECT_FALSE(model.detail().isValid());
    EXPECT_FALSE(model.duration().isValid());
    EXPECT_FALSE(model.artwork().isValid());
}

TEST_F(NowPlayingTest, theDetailLeavesOutWhatTheTrackLacks)
{
    const struct {
        std::optional<std::string> artist;
        std::optional<std::string> album;
        QVariant detail;
    } cases[] = {
        {"Ada", "Engines", QStringLiteral("Ada \u2014 Engines")},
        {"Ada", std::nullopt, QStringLiteral("Ada")},
        {std::nullopt, "Engines", QStringLiteral("Engines")},
        {std::nullopt, std::nullopt, QVariant()},
    };
    makePlayer();
    context = LibraryContext::make({.server = server, .player = player.get()});
    SessionPlayerModel model(context);
    // One model goes through all the cases, so each track must also clear what the one before it
    // left: the last case turns "Engines" into an invalid variant.
    for (const auto &c : cases) {
        Track t = track(1);
        t.setArtist(c.artist);
        t.setAlbumTitle(c.album);
        serve({t});
        play({t});
        settle();
        EXPECT_EQ(model.detail(), c.detail) << c.detail.toString().toStdString();
    }
}

TEST_F(NowPlayingTest, repeatAndShuffleFollowThePlayerAndItsActions)
{
    startDressed(2);
    SessionPlayerModel model(context);
    const struct {
        RepeatMode mode;
        const char *symbol;
        bool lit;
    } cases[] = {
        {RepeatMode::all, "repeat", true}, {RepeatMode::one, "repeat.1", true}, {RepeatMode::off, "repeat", false}};
    // The order of the table matters, since each step cycles on from the last: off to all, all to
    // one, one back to off. "all" and "off" share a symbol and differ only in being lit.
    for (const auto &c : cases) {
        model.cycleRepeat();
        EXPECT_EQ(player->repeatMode(), c.mode);
        EXPECT_EQ(model.repeatSymbol(), QString::fromLatin1(c.symbol));
        EXPECT_EQ(model.isRepeating(), c.lit);
    }
    model.toggleShuffle();
    EXPECT_TRUE(player->shuffle());
    EXPECT_TRUE(model.isShuffled());

    QSignalSpy seeks(&model, &SessionPlayerModel::seekCountChanged);
    // No events run between the seek and the checks: the count and the new position must be there
    // as soon as seek() returns.
    model.seek(42);
    EXPECT_EQ(seeks.count(), 1);
    EXPECT_EQ(model.seekCount(), 1);
    EXPECT_DOUBLE_EQ(model.position(), 42);
}

// The mark comes from the context's edits, keyed by item id, and shows without running any events.
// Toggling is handed to the hook; the test expects one call for one toggle.
TEST_F(NowPlayingTest, theHeartShowsTheEditsMarkAndRunsTheFavouriteHook)
{
    startDressed(1);
    SessionPlayerModel model(context);
    int favourites = 0;
    model.onFavourite = [&] { ++favourites; };
    EXPECT_FALSE(model.isFavourite());
    context.edits->setMarks({{ItemID::jellyfin("t1"), true}});
    EXPECT_TRUE(model.isFavourite());
    model.toggleFavourite();
    EXPECT_EQ(favourites, 1);
}

TEST_F(NowPlayingTest, aPlayerModelOutlivingItsPlayerShowsNothingAndIgnoresActions)
{
    startDressed(1);
    SessionPlayerModel model(context);
    ASSERT_TRUE(model.hasTrack());
    // The fixture gives up its player while the model lives on; the event turns let pending player
    // work end. Every action after that has to cope with a player that is gone, and the seek to 3
    // leaves the position at 0.
    player.reset();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(model.hasTrack());
    model.toggle();
    model.next();
    model.seek(3);
    model.changeVolume(0.5);
    EXPECT_EQ(model.position(), 0);
}

// A route needs the id, a line needs the text, and the arrow needs both. An album id without a
// title gives a route but an empty line; a title without an id gives plain "Low Tide" with no
// arrow.
TEST_F(NowPlayingTest, theRoutesAreMadeOfTheCurrentTrack)
{
    const struct {
        const char *name;
        std::optional<std::string> albumID;
        std::optional<std::string> albumTitle;
        std::optional<std::string> artistID;
        std::optional<std::string> artist;
        bool albumRoute;
        bool artistRoute;
        QString albumLine;
        QString artistLine;
    } cases[] = {
        {"everything", "a", "Low Tide", "ar", "Ada", true, true, QStringLiteral("Low Tide \u203a"),
         QStringLiteral("Ada \u203a")},
        {"no album title", "a", std::nullopt, "ar", "Ada", true, true, QString(), QStringLiteral("Ada \u203a")},
        {"no album id", std::nullopt, "Low Tide", std::nullopt, "Ada", false, false, QStringLiteral("Low Tide"),
         QStringLiteral("Ada")},
        {"artist id without artist", "a", "Low Tide", "ar", std::nullopt, true, true, QStringLiteral("Low Tide \u203a"),
         QString()},
    };
    makePlayer();
    context = LibraryContext::make({.server = server, .player = player.get()});
    NowPlayingModel model(context);
    for (const auto &c : cases) {
        Track t = track(1);
        t.setAlbumID(c.albumID ? std::optional(ItemID::jellyfin(*c.albumID)) : std::nullopt);
        t.setAlbumTitle(c.albumTitle);
        t.setArtistID(c.artistID ? std::optional(ItemID::jellyfin(*c.artistID)) : std::nullopt);
        t.setArtist(c.artist);
        serve({t});
        play({t});
        settle();
        EXPECT_EQ(model.albumRoute().has_value(), c.albumRoute) << c.name;
        EXPECT_EQ(model.artistRoute().has_value(), c.artistRoute) << c.name;
        EXPECT_EQ(model.albumLine(), c.albumLine) << c.name;
        EXPECT_EQ(model.artistLine(), c.artistLine) << c.name;
        if (const auto route = model.albumRoute()) {
            ASSERT_TRUE(route->albumValue()) << c.name;
            // A missing title does not prevent the route; it travels as an empty string.
            EXPECT_EQ(route->albumValue()->title, c.albumTitle.value_or("")) << c.name;
        }
        if (const auto route = model.artistRoute()) {
            EXPECT_TRUE(route->browseArtistValue()) << c.name << ": the artists browser, not the artist page";
        }
    }

    // Going to a route closes Now Playing with its side pages and hands the route on.
    std::vector<LibraryRoute> routes;
    // The player is still on the last case's track, which has an album id, so goToAlbum() has a
    // route to hand on.
    model.route = [&](const LibraryRoute &route) { routes.push_back(route); };
    model.open();
    model.show(QStringLiteral("lyrics"));
    model.goToAlbum();
    EXPECT_FALSE(model.isOpen());
    EXPECT_TRUE(model.path().isEmpty());
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_TRUE(routes[0].albumValue());
}

TEST_F(NowPlayingTest, showReplacesTheSidePagesAndTellsOnlyOfAChange)
{
    // Made without a context: the path and the side are the model's own state and need no player.
    NowPlayingModel model;
    QSignalSpy paths(&model, &NowPlayingModel::pathChanged);
    model.show(QStringLiteral("queue"));
    model.show(QStringLiteral("queue"));
    EXPECT_EQ(model.path(), QStringList{QStringLiteral("queue")});
    EXPECT_EQ(paths.count(), 1);
    // Starts from two pages to show that show() replaces the path: queue and lyrics become lyrics
    // alone, with nothing appended.
    model.setPath({QStringLiteral("queue"), QStringLiteral("lyrics")});
    model.show(QStringLiteral("lyrics"));
    EXPECT_EQ(model.path(), QStringList{QStringLiteral("lyrics")});
    EXPECT_EQ(model.side(), QStringLiteral("lyrics"));
    model.close();
    EXPECT_TRUE(model.path().isEmpty());
    EXPECT_EQ(model.side(), QStringLiteral("lyrics")) << "the side chosen last is kept";
}

TEST_F(NowPlayingTest, theAlbumYearIsAskedOnceAndOnlyKeptWhileTheTrackIsOnThatAlbum)
{
    startDressed(3);
    NowPlayingModel model(context);

    // An album the server knows no year of is asked again next time.
    server->answer("albumDetail a", albumWithYear("a", std::nullopt));
    // An answer without a year is not cached, so two loads make two requests. The year 1994 brings
    // the total to three, and it stays there because later loads find it cached.
    awaitBlocking(model.loadYear(ItemID::jellyfin("a")));
    EXPECT_TRUE(model.years().empty());
    awaitBlocking(model.loadYear(ItemID::jellyfin("a")));
    EXPECT_EQ(albumDetailCalls(), 2);

    server->answer("albumDetail a", albumWithYear("a", 1994));
    awaitBlocking(model.loadYear(ItemID::jellyfin("a")));
    EXPECT_EQ(model.year(), 1994);
    EXPECT_EQ(model.albumLine(), QStringLiteral("Low Tide \u00b7 1994 \u203a"));
    awaitBlocking(model.loadYear(ItemID::jellyfin("a")));
    EXPECT_EQ(albumDetailCalls(), 3) << "a cached year asks nothing";
    // No album means nothing to ask, so the total does not move.
    awaitBlocking(model.loadYear(std::nullopt));
    EXPECT_EQ(albumDetailCalls(), 3);

    // An answer for an album the track has left is dropped, and so is its failure.
    server->answer("albumDetail b", albumWithYear("b", 2001));
    // The track is still on album "a", so the answer for "b" arrives for an album that is not
    // current and must not enter the cache.
    awaitBlocking(model.loadYear(ItemID::jellyfin("b")));
    EXPECT_FALSE(model.years().contains(ItemID::jellyfin("b")));
    server->fail("albumDetail c", ServerError::unauthorized());
    awaitBlocking(model.loadYear(ItemID::jellyfin("c")));
    EXPECT_TRUE(contextErrors.empty());
}

// The counterpart of the dropped failure: here the failing album is the current one, so the error
// reaches the context's handler, exactly once.
TEST_F(NowPlayingTest, aFailedYearGoesToTheServerErrorHandlerWhileTheTrackIsOnTheAlbum)
{
    startDressed(1);
    NowPlayingModel model(context);
    server->fail("albumDetail a", ServerError::unauthorized());
    awaitBlocking(model.loadYear(ItemID::jellyfin("a")));
    ASSERT_EQ(contextErrors.size(), 1u);
    EXPECT_EQ(contextErrors[0], ServerError::unauthorized());
    EXPECT_TRUE(model.saveNotice() == std::nullopt) << "no notice is shown";
}

TEST_F(NowPlayingTest, aYearAnsweredAfterTheModelWentTouchesNothing)
{
    startDressed(1);
    auto model = std::make_unique<NowPlayingModel>(context);
    server->answer("albumDetail a", albumWithYear("a", 1994));
    // The answer is held so that the request is surely in flight when the model goes; the wait
    // ends as soon as the server has seen the call.
    server->hold("albumDetail a");
    model->followAlbum(QStringLiteral("a"));
    runEventsUntil([&] { return albumDetailCalls() == 1; }, std::chrono::milliseconds(500));
    model.reset();
    server->release("albumDetail a");
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    // The count shows that nothing was asked again. The main check is that the released answer
    // gets through without touching the destroyed model.
    EXPECT_EQ(albumDetailCalls(), 1);
}

TEST_F(NowPlayingTest, savingTheQueueNamesItsOutcome)
{
    startDressed(2);
    NowPlayingModel model(context);
    QSignalSpy notices(&model, &NowPlayingModel::saveNoticeChanged);

    model.setName(QStringLiteral("  \n "));
    awaitBlocking(model.saveQueue());
    EXPECT_EQ(std::count_if(server->calls().begin(), server->calls().end(),
                            [](const std::string &call) { return call.starts_with("createPlaylist"); }),
              0)
        << "a blank name creates nothing";
    EXPECT_EQ(notices.count(), 0);

    server->fail("createPlaylist Drive", ServerError::unreachable());
    // The spaces and the line break must be trimmed, since the script knows the call as
    // "createPlaylist Drive".
    model.setName(QStringLiteral(" Drive\n"));
    awaitBlocking(model.saveQueue());
    EXPECT_EQ(model.saveNoticeText(), QStringLiteral("Can't reach your Jellyfin server."));

    server->stopFailing("createPlaylist Drive");
    Playlist created;
    created.id = ItemID::jellyfin("p1");
    created.name = "Drive";
    server->answer("createPlaylist Drive", created);
    const int64_t before = context.edits->playlistsRevision();
    // Saved again without setting the name, so a failed save must have kept it. Success clears the
    // notice and raises the playlists revision by exactly one.
    awaitBlocking(model.saveQueue());
    EXPECT_EQ(model.saveNotice(), std::nullopt);
    EXPECT_EQ(context.edits->playlistsRevision(), before + 1);

    player->handBack();
    settle();
    // The server would still create "Drive"; what has changed is that the queue is empty, and that
    // ends in the general notice.
    awaitBlocking(model.saveQueue());
    EXPECT_EQ(model.saveNoticeText(), QStringLiteral("Something went wrong. Try again."));
}

TEST_F(NowPlayingTest, aSaveAnsweredAfterTheModelWentTouchesNothing)
{
    startDressed(1);
    auto model = std::make_unique<NowPlayingModel>(context);
    server->hold("createPlaylist Drive");
    server->answer("createPlaylist Drive", Playlist{});
    model->setName(QStringLiteral("Drive"));
    // save() starts the work without waiting for it, so the model can be destroyed while the
    // answer is held. If the save carried on afterwards, the revision would rise as it does after
    // a finished save.
    model->save();
    const int64_t before = context.edits->playlistsRevision();
    model.reset();
    server->release("createPlaylist Drive");
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(context.edits->playlistsRevision(), before);
}

TEST_F(NowPlayingTest, addingTheQueueToAPlaylistTakesEveryEntry)
{
    startDressed(3);
    NowPlayingModel model(context);
    // Moves on to the second entry, so that the first counts as played and could wrongly be left
    // out.
    player->next();
    settle();
    model.addQueueToPlaylist();
    ASSERT_TRUE(model.addRequest());
    EXPECT_EQ(model.addRequest()->tracks.size(), 3u) << "played entries too";
    EXPECT_EQ(model.addRequest()->title, "Queue");

    player->handBack();
    settle();
    // The earlier request is still there after the queue is emptied; an unchanged id shows that no
    // new request took its place.
    const QUuid before = model.addRequest()->id;
    model.addQueueToPlaylist();
    EXPECT_EQ(model.addRequest()->id, before) << "an empty queue asks nothing";
}

// The wash over a palette loader that counts its loads and answers from a script.
class WashTest : public NowPlayingTest {
protected:
    // The lambda is not a coroutine itself. It passes `this` and the URL as arguments, which live
    // in the coroutine's frame, so the load does not depend on the lambda's captures.
    WashModel::PaletteLoader loader()
    {
        return
            [this](QUrl url, CancelToken) -> QCoro::Task<std::optional<ArtworkPalette>> { return answer(this, url); };
    }
    static QCoro::Task<std::optional<ArtworkPalette>> answer(WashTest *self, QUrl url)
    {
        // Recorded first, so failed loads count as well. The coroutine never suspends, which lets
        // tests check the count and the palette right after the call that starts a load.
        self->loads.push_back(url);
        // Thrown inside a coroutine, the error is kept in the task and reaches whoever awaits it,
        // not the caller that started the load.
        if (self->failing)
            throw ServerError::unreachable();
        co_return self->palette;
    }
    // The red value serves as a label: tests tell by it which scripted palette the wash is
    // showing.
    static ArtworkPalette paletteOf(double red)
    {
        ArtworkPalette palette;
        palette.base = ArtworkPalette::Colour{red, 0, 0};
        palette.colours = {palette.base};
        return palette;
    }

    // A palette after a second on the clock, unless the token is cancelled first.
    static QCoro::Task<std::optional<ArtworkPalette>> slowAnswer(ManualClock *clock, CancelToken token, int *answered)
    {
        co_await sleepFor(*clock, std::chrono::seconds(1), token);
        // Reached only when the sleep ran to its end, so a count of zero means the load never got
        // past it.
        ++*answered;
        co_return paletteOf(0.1);
    }

    // The script is read when a load runs, so a test sets `failing` and `palette` before the step
    // that starts the load.
    std::vector<QUrl> loads;
    bool failing = false;
    std::optional<ArtworkPalette> palette = paletteOf(0.5);
};

TEST_F(WashTest, twoTracksOfOneAlbumLoadThePaletteOnceAndAFailureIsRetriedByTheNextTrack)
{
    startDressed(3);
    failing = true;
    // A track is already playing, so the constructor itself starts the first load.
    WashModel wash(player.get(), server, loader());
    EXPECT_EQ(loads.size(), 1u);
    EXPECT_FALSE(wash.palette()) << "the failed load shows nothing";
    EXPECT_TRUE(loads[0].toString().contains(QStringLiteral("maxWidth=600")));

    failing = false;
    // The cover is the same as before, so only the earlier failure can cause a second load. The
    // third track then finds the palette loaded and the count stays at two.
    player->next();
    settle();
    EXPECT_EQ(loads.size(), 2u) << "the next track of the album retries";
    EXPECT_EQ(wash.palette(), paletteOf(0.5));

    player->next();
    settle();
    EXPECT_EQ(loads.size(), 2u) << "a loaded cover is not asked again";
}

TEST_F(WashTest, theFeaturedPaletteShowsWhileNothingPlays)
{
    makePlayer();
    WashModel wash(player.get(), server, loader());
    palette = paletteOf(0.25);
    wash.setFeatured(Artwork{ItemID::jellyfin("f"), "tf"});
    wash.setFeatured(Artwork{ItemID::jellyfin("f"), "tf"});
    EXPECT_EQ(loads.size(), 1u) << "the same featured artwork loads once";
    EXPECT_EQ(wash.palette(), paletteOf(0.25));

    // A playing cover wins; when the queue ends the featured palette is back at once.
    palette = paletteOf(0.75);
    std::vector<Track> tracks = dressedAlbum(1);
    serve(tracks);
    play(tracks);
    settle();
    EXPECT_EQ(wash.palette(), paletteOf(0.75));
    player->handBack();
    settle();
    // The loader would answer 0.75 by now, so seeing 0.25 proves that the featured palette was
    // kept and not loaded again.
    EXPECT_EQ(wash.palette(), paletteOf(0.25));

    // With neither a playing cover nor a featured one there is nothing left to show.
    wash.setFeatured(std::nullopt);
    EXPECT_FALSE(wash.palette());
}

TEST_F(WashTest, aTrackWithoutArtworkKeepsTheColoursAndStopEndsTheFollowing)
{
    startDressed(1);
    WashModel wash(player.get(), server, loader());
    ASSERT_EQ(wash.palette(), paletteOf(0.5));
    // This track has no artwork, and the wash keeps the last colours instead of going blank
    // between covers.
    Track bare = track(7);
    serve({bare});
    play({bare});
    settle();
    EXPECT_EQ(wash.palette(), paletteOf(0.5));

    wash.stop();
    std::vector<Track> tracks = dressedAlbum(1);
    // A cover not seen before, so a wash that still followed the player would have to load it and
    // the count would reach two.
    tracks[0].setArtwork(Artwork{ItemID::jellyfin("other"), "x"});
    serve(tracks);
    play(tracks);
    settle();
    EXPECT_EQ(loads.size(), 1u) << "a stopped wash follows nothing";
}

TEST_F(WashTest, aPaletteAnsweredAfterTheWashWentTouchesNothing)
{
    startDressed(1);
    ManualClock clock;
    int answered = 0;
    const WashModel::PaletteLoader slow = [&](QUrl, CancelToken token) -> QCoro::Task<std::optional<ArtworkPalette>> {
        return slowAnswer(&clock, std::move(token), &answered);
    };
    auto wash = std::make_unique<WashModel>(player.get(), server, slow);
    // Destroyed while the load sleeps on the clock, which has not moved yet.
    wash.reset();
    // Two seconds are past the one-second sleep, so without cancellation the load would finish
    // here and `answered` would be 1.
    clock.advance(std::chrono::seconds(2));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(answered, 0) << "the load ended with the wash";
}

} // namespace
} // namespace ostrel::test

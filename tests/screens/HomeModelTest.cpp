// The home model over a scripted server: the load state after failed loads, late answers of an older
// load, the stored snapshot, the row caps, artist lines; its starts over a real Player (fake engine);
// and the home page's layout rules and relative times.
#include "OstrelScreens/home/HomeModel.h"
#include "OstrelCore/home/HomeCalendar.h"
#include "OstrelCore/home/HomeSettings.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelScreens/home/HomeLayout.h"
#include "OstrelScreens/home/RelativeTimeText.h"
#include "OstrelStore/history/ListeningHistoryStore.h"
#include "OstrelStore/index/OfflineIndex.h"
#include "tests/playback/PlayerFixture.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>

namespace ostrel::test {
namespace {

// Seconds counted from 2001-01-01T00:00:00Z, not from 1970. The same moment is 1718452800 as a
// Unix time, and 1718452800 - 978307200 = 740145600.
constexpr double noon = 740145600; // 2024-06-15T12:00:00Z
constexpr double day = 86400;

// The id and the title both come from n alone, so homeAlbum(9) is the same album wherever a test
// builds it.
Album homeAlbum(int n)
{
    Album value;
    value.id = ItemID::jellyfin("album" + std::to_string(n));
    value.title = "Album " + std::to_string(n);
    return value;
}

// Numbers run from 1 to count, so a shorter list is the beginning of a longer one. Tests that
// script several answers for one read therefore tell them apart by size, and need a different
// count for each.
std::vector<Album> homeAlbums(int count)
{
    std::vector<Album> values;
    for (int n = 1; n <= count; ++n)
        values.push_back(homeAlbum(n));
    return values;
}

// Scripts every home read with an empty answer (the test then overrides what it needs).
void answerEmpty(ScriptedMusicServer &server)
{
    // The keys are the exact text of the calls, limits included. A key that differs in a single
    // number scripts another call, so a change to a limit in the model has to be followed here and
    // in the tests below that name the key again.
    server.answer("poolTracks library mostPlayed 150", std::vector<Track>{});
    server.answer("genres", std::vector<Genre>{});
    server.answer("albumReleaseDates", std::vector<Album>{});
    server.answer("playlists", std::vector<Playlist>{});
    server.answer("recentlyPlayedTracks 100", std::vector<Track>{});
    server.answer("recentlyAddedAlbums 13", std::vector<Album>{});
    server.answer("hasFavourites", false);
    // The one answer here that isn't empty or false. It gives the subtitle its second part, as in
    // "on Jellyfin · Attic".
    server.answer("serverName", std::optional<std::string>("Attic"));
}

// Shares the scripted server and the player of the playback fixture, and adds a fixed time and a
// record of reported errors. A test scripts the server first, then makes the model, then loads,
// because a load starts its reads as soon as refresh() is called.
class HomeModelTest : public PlayerFixture {
protected:
    // Without arguments the model has neither a snapshot store nor a settings store, so its rows
    // come from the scripted answers alone. The error callback and the clock both capture this
    // fixture, so a model must not outlive the test that made it.
    std::unique_ptr<HomeModel> makeModel(std::shared_ptr<HomeSnapshotStore> snapshots = nullptr,
                                         std::shared_ptr<SettingsStore> defaults = nullptr)
    {
        LibraryContext::Services services;
        services.server = server;
        // The pointer is read here, once. A test that starts playback has to call makePlayer()
        // before makeModel(), or the model gets whatever the fixture held earlier.
        services.player = player.get();
        services.onServerError = [this](const ServerError &error) { reported.push_back(error); };
        HomeModel::Setup setup;
        setup.context = LibraryContext::make(std::move(services));
        setup.snapshots = std::move(snapshots);
        setup.defaults = std::move(defaults);
        // Reads the field at each call instead of copying its value, so a test may move the time
        // under a living model.
        setup.clock = [this] { return Date{clock}; };
        // A fixed zone keeps the day number the same on every machine. With the local zone, noon
        // UTC could already belong to the next date.
        setup.calendar = makeCalendar("UTC");
        return std::make_unique<HomeModel>(std::move(setup));
    }

    std::vector<ServerError> reported;
    double clock = noon;
};

// All eight reads of a load fail in the same way, which is what makes the state unreachable. The
// next test changes just one of the eight errors and ends in another state.
TEST_F(HomeModelTest, everyContentReadUnreachableEndsUnreachableAndShowsTheFailure)
{
    for (const char *key : {"poolTracks library mostPlayed 150", "genres", "albumReleaseDates", "playlists",
                            "recentlyPlayedTracks 100", "recentlyAddedAlbums 13", "hasFavourites", "serverName"})
        server->fail(key, ServerError::unreachable());
    const auto model = makeModel();
    awaitBlocking(model->refresh());
    EXPECT_EQ(model->state(), LoadState::unreachable);
    EXPECT_TRUE(model->showsFailure());
    EXPECT_EQ(model->visibleRows(), std::vector<HomeRow>{HomeRow::stations}) << "Stations always show";
    EXPECT_EQ(reported.size(), 8u) << "every failure is reported as it arrives";
    // A failed read does not mark its row as attempted, so the row still counts as not loaded.
    // Compare the snapshot test, where attempted rows are not asked for again.
    EXPECT_TRUE(model->attempted().empty());
}

TEST_F(HomeModelTest, anUnauthorizedAmongTheErrorsEndsFailedAndReachesTheHandler)
{
    for (const char *key : {"poolTracks library mostPlayed 150", "genres", "albumReleaseDates", "playlists",
                            "recentlyAddedAlbums 13", "hasFavourites", "serverName"})
        server->fail(key, ServerError::unreachable());
    // One error of another kind among seven unreachable ones is enough to turn the end state from
    // unreachable to failed.
    server->fail("recentlyPlayedTracks 100", ServerError::unauthorized());
    const auto model = makeModel();
    awaitBlocking(model->refresh());
    EXPECT_EQ(model->state(), LoadState::failed);
    // Counts just this kind, since the seven unreachable errors are reported to the same handler.
    // Exactly one means the error is neither lost nor reported twice.
    EXPECT_EQ(std::count(reported.begin(), reported.end(), ServerError::unauthorized()), 1);
}

// Two loads of one model: the first fills a row, the second fails for that row and two others. The
// ASSERT between them matters, because without rows from the first load the later checks would say
// nothing about keeping them.
TEST_F(HomeModelTest, aFailedRefreshKeepsTheRowsItHasAndOnlyThenStandsAboveThem)
{
    answerEmpty(*server);
    server->answer("recentlyAddedAlbums 13", homeAlbums(3));
    const auto model = makeModel();
    awaitBlocking(model->refresh());
    ASSERT_EQ(model->recentlyAdded().size(), 3u);

    server->fail("recentlyAddedAlbums 13", ServerError::unreachable());
    server->fail("playlists", ServerError::unreachable());
    server->fail("recentlyPlayedTracks 100", ServerError::unreachable());
    awaitBlocking(model->reload());
    EXPECT_EQ(model->recentlyAdded().size(), 3u) << "a failed answer changes no data";
    EXPECT_FALSE(model->showsFailure()) << "a row has content";
    EXPECT_EQ(model->state(), LoadState::ready) << "the mix inputs and release dates still arrived";
}

// Makes two loads overlap and lets the newer one answer first. The three scripted sizes 5, 2 and 7
// all differ, so the final size of 2 can only come from the second load, whichever script the
// older call ends up with.
TEST_F(HomeModelTest, anAnswerOfAnOlderLoadChangesNothing)
{
    answerEmpty(*server);
    server->answer("recentlyAddedAlbums 13", homeAlbums(5));
    server->hold("recentlyAddedAlbums 13");
    const auto model = makeModel();
    auto first = model->refresh();
    // The first call must already be waiting on the server before the reload begins. Otherwise
    // there would be no older answer left to arrive late.
    ASSERT_TRUE(runEventsUntil([&] { return server->waitingCount("recentlyAddedAlbums 13") == 1; }));

    // A reload overtakes it; its own answer comes first.
    server->answer("recentlyAddedAlbums 13", homeAlbums(2));
    auto second = model->reload();
    ASSERT_TRUE(runEventsUntil([&] { return server->waitingCount("recentlyAddedAlbums 13") == 2; }));
    // Lets go of the reload's call and leaves the first one waiting, which reverses the order in
    // which they were made.
    server->releaseNewest("recentlyAddedAlbums 13");
    ASSERT_TRUE(runEventsUntil([&] { return model->recentlyAdded().size() == 2; }));
    server->answer("recentlyAddedAlbums 13", homeAlbums(7));
    server->release("recentlyAddedAlbums 13");
    // Both loads are awaited before the last check, so the older answer has been handled by then
    // and a wrong overwrite would show.
    awaitBlocking(std::move(first));
    awaitBlocking(std::move(second));
    EXPECT_EQ(model->recentlyAdded().size(), 2u);
}

// The model asks for 13 albums, one more than it shows, and the extra one tells it that there are
// more. With 13 the row shows 12 and hasMore is true; with 12 it shows the same 12 and hasMore is
// false.
TEST_F(HomeModelTest, aRowOfThirteenShowsTwelveAndHasMoreAndOneOfTwelveDoesNot)
{
    for (const auto &[count, more] : {std::pair{13, true}, std::pair{12, false}}) {
        SCOPED_TRACE(count);
        answerEmpty(*server);
        server->answer("recentlyAddedAlbums 13", homeAlbums(count));
        const auto model = makeModel();
        awaitBlocking(model->refresh());
        EXPECT_EQ(model->shownRecentlyAddedRows()->rowCount(), 12);
        EXPECT_EQ(model->hasMore(HomeRow::recentlyAdded), more);
        EXPECT_EQ(model->moreRowNames().contains(QStringLiteral("recentlyAdded")), more);
    }
}

TEST_F(HomeModelTest, nothingLoadedShowsOnlyTheTwoStationsAndTheFavouritesOnceKnown)
{
    answerEmpty(*server);
    server->answer("hasFavourites", true);
    // Holding this single read shows that the favourites station depends on it: the list has two
    // stations while the answer is open and three after its release.
    server->hold("hasFavourites");
    const auto model = makeModel();
    EXPECT_EQ(model->state(), LoadState::loading);
    EXPECT_EQ(model->subtitle(), "on Jellyfin");
    auto load = model->refresh();
    EXPECT_EQ(model->stations(), (std::vector<Station>{Station::library, Station::deepCuts}));
    server->release("hasFavourites");
    awaitBlocking(std::move(load));
    EXPECT_EQ(model->stations(), (std::vector<Station>{Station::library, Station::deepCuts, Station::favourites}));
    EXPECT_EQ(model->subtitle(), "on Jellyfin \u00b7 Attic");
}

// Stores a snapshot dated yesterday, starts a model from it, then dates the same rows today and
// starts another. Only the day number differs between the two stored records, so it alone decides
// whether the On This Day row is restored and the release dates are read again.
TEST_F(HomeModelTest, aSnapshotOfYesterdayRestoresAllButOnThisDayAndOneOfTodayMarksBothDayRowsDone)
{
    OfflineIndex index(folder.path());
    Account account;
    account.serverURL = QUrl("http://127.0.0.1:1");
    account.userID = "u1";
    HomeSnapshot stored;
    stored.day = dayNumber(Date{noon}, *makeCalendar("UTC")) - 1;
    stored.recentlyAdded = homeAlbums(2);
    stored.onThisDay = {OnThisDayAlbum{homeAlbum(9), 1990}};
    stored.genreAndDecadeMixes = {HomeMix::decadeMix(1990, std::nullopt)};
    HomeSnapshotStore(account, index).save(stored);

    answerEmpty(*server);
    // These two reads would replace the restored rows with their empty answers. Held back, they
    // leave the checks below looking at what came from the snapshot.
    server->hold("recentlyAddedAlbums 13");
    server->hold("genres");
    // A second store over the same account and index. The rows can reach the model only through
    // the index, not through the object that saved them.
    const auto yesterday = makeModel(std::make_shared<HomeSnapshotStore>(account, index));
    auto load = yesterday->refresh();
    // Nothing has run the event loop since refresh() was called, so the restore happens within
    // that call.
    EXPECT_EQ(yesterday->recentlyAdded().size(), 2u) << "restored before any answer";
    EXPECT_TRUE(yesterday->onThisDay().empty());
    EXPECT_EQ(yesterday->genreAndDecadeMixes().size(), 1u);
    EXPECT_EQ(yesterday->state(), LoadState::ready);
    EXPECT_EQ(server->callCount("albumReleaseDates"), 1u) << "the day rows are due again";
    server->release("recentlyAddedAlbums 13");
    server->release("genres");
    awaitBlocking(std::move(load));

    // The whole record is written again under today's number, so the second start begins with
    // these rows whatever the first model left in the index.
    stored.day = *stored.day + 1;
    HomeSnapshotStore(account, index).save(stored);
    // The first model has already made this call, so the check compares with the count so far
    // instead of with zero.
    const std::size_t before = server->callCount("albumReleaseDates");
    const auto today = makeModel(std::make_shared<HomeSnapshotStore>(account, index));
    awaitBlocking(today->refresh());
    EXPECT_EQ(today->onThisDay().size(), 1u);
    EXPECT_TRUE(today->attempted().contains(HomeRow::onThisDay));
    EXPECT_TRUE(today->attempted().contains(HomeRow::genreAndDecadeMixes));
    EXPECT_EQ(server->callCount("albumReleaseDates"), before);
}

// The genre row shows as soon as the genres arrive; the plays that rank it come later and must not
// reorder what already shows. The snapshot keeps the ranked order, for the next start.
TEST_F(HomeModelTest, theGenreRowKeepsTheOrderItShowedInWhenItsRankingArrives)
{
    const Genre jazz = Genre::make(ItemID::jellyfin("g1"), "Jazz");
    const Genre rock = Genre::make(ItemID::jellyfin("g2"), "Rock");
    Track played = track(1);
    played.setGenres(std::vector<std::string>{"Rock"});
    played.setPlayCount(12);
    answerEmpty(*server);
    server->answer("genres", std::vector<Genre>{jazz, rock});
    server->answer("poolTracks library mostPlayed 150", std::vector<Track>{played});
    for (const char *mix : {"instantMix genre:g1 20", "instantMix genre:g2 20"})
        server->answer(mix, std::vector<Track>{}); // the artist lines of the mixes for you
    server->hold("poolTracks library mostPlayed 150");
    const auto model = makeModel();
    auto load = model->refresh();
    // Reads the model anew at each call, so the same lambda gives the order before and after the
    // ranking arrives.
    const auto ids = [&] {
        std::vector<std::string> shown;
        for (const HomeMix &mix : model->genreAndDecadeMixes())
            shown.push_back(mix.id());
        return shown;
    };
    const std::vector<std::string> unranked{HomeMix::genreMix(jazz, std::nullopt).id(),
                                            HomeMix::genreMix(rock, std::nullopt).id()};
    // Awaiting the load here would never end, because it still waits for the held plays. Running
    // events until the row fills stops at the moment that matters.
    ASSERT_TRUE(runEventsUntil([&] { return !model->genreAndDecadeMixes().empty(); }));
    EXPECT_EQ(ids(), unranked) << "before the plays: the server's order";

    server->release("poolTracks library mostPlayed 150");
    awaitBlocking(std::move(load));
    EXPECT_EQ(ids(), unranked) << "Rock, played more, does not jump ahead of what showed";
    // Proves that the check above means something. If the ranking also put Jazz first, the shown
    // order would stay the same even without the rule that keeps it.
    EXPECT_EQ(HomeMix::genreAndDecadeMixes({jazz, rock}, {played}, {}).front().id(), unranked[1])
        << "the ranking itself puts Rock first";
}

// Covers the rule behind the genre row test without a model or server. Mixes that already show
// keep their order, new ones follow, and missing ones are dropped: shown 1970, 1990, 1980 against
// a ranking of 1980, 1970 loses 1990 and gives 1970, 1980.
TEST(HomeLayout, aRebuiltRowKeepsTheOrderItShowedIn)
{
    const auto decade = [](int64_t year) { return HomeMix::decadeMix(year, std::nullopt); };
    const auto starts = [](const std::vector<HomeMix> &mixes) {
        std::vector<std::string> ids;
        for (const HomeMix &mix : mixes)
            ids.push_back(mix.id());
        return ids;
    };
    const struct {
        std::vector<int64_t> shown, ranked, kept;
    } cases[] = {
        {{}, {1990, 1970}, {1990, 1970}},                       // nothing showed: the ranking
        {{1970, 1990}, {1990, 1970}, {1970, 1990}},             // reranked: the shown order stays
        {{1970, 1990}, {1980, 1990, 1970}, {1970, 1990, 1980}}, // a new mix comes after the shown ones
        {{1970, 1990, 1980}, {1980, 1970}, {1970, 1980}},       // a mix the ranking lacks goes
    };
    for (const auto &c : cases) {
        std::vector<HomeMix> shown, ranked, kept;
        for (int64_t year : c.shown)
            shown.push_back(decade(year));
        for (int64_t year : c.ranked)
            ranked.push_back(decade(year));
        for (int64_t year : c.kept)
            kept.push_back(decade(year));
        EXPECT_EQ(starts(homeKeptOrder(shown, ranked)), starts(kept)) << c.shown.size() << " shown";
    }
}

TEST_F(HomeModelTest, artistLinesNameTheFirstEightOtherArtistsAndAFailedLineIsAskedAgain)
{
    // Makes one track per name, numbered from 1, so a repeated artist still comes from different
    // tracks. That lets the lines below check that names are merged by artist.
    const auto byArtist = [](std::vector<std::string> names) {
        std::vector<Track> tracks;
        for (std::size_t i = 0; i < names.size(); ++i) {
            Track t = track(int(i) + 1);
            t.setPrimaryArtist(names[i]);
            tracks.push_back(t);
        }
        return tracks;
    };
    EXPECT_EQ(homeArtistNames(byArtist({"A", "B", "A", "C"}), std::nullopt), "A, B, C");
    // The second argument is an artist to leave out. When no other artist remains the result is an
    // empty string, not the left-out name.
    EXPECT_EQ(homeArtistNames(byArtist({"Seed", "Seed"}), std::string("Seed")), "");
    EXPECT_EQ(homeArtistNames(byArtist({"1", "2", "3", "4", "5", "6", "7", "8", "9"}), std::nullopt),
              "1, 2, 3, 4, 5, 6, 7, 8");

    // A decade mix asks for the decade's 20 most played tracks, not an instant mix.
    server->answer("poolTracks decade:1990 mostPlayed 20", byArtist({"X", "Y"}));
    EXPECT_EQ(awaitBlocking(homeArtistLine(HomeMix::decadeMix(1990, std::nullopt), server, {})),
              std::optional<std::string>("X, Y"));
    server->fail("instantMix genre:g1 20", ServerError::unreachable());
    // The result carries the error, so it can still be reported, while failed() stays false so
    // that a missing artist line cannot change the outcome of a load.
    const HomeLanded failed = awaitBlocking(
        homeFetchArtistLine(HomeMix::genreMix(Genre::make(ItemID::jellyfin("g1"), "Jazz"), std::nullopt), server, {}));
    EXPECT_TRUE(failed.error.has_value());
    EXPECT_FALSE(failed.failed()) << "a line never counts as a failed load";
}

// Two starts overlap, and the earlier one fails last. The first waits on the server while the
// station fails and leaves its notice; when the first then fails too, the notice must not change.
// The two errors are of different kinds.
TEST_F(HomeModelTest, onlyTheLatestStartLeavesItsNotice)
{
    makePlayer();
    const auto model = makeModel();
    // The decade mix waits; the station fails at once.
    server->hold("poolTracks decade:1990 mostPlayed 100");
    server->fail("poolTracks decade:1990 mostPlayed 100", ServerError::notFound());
    server->fail("poolTracks library random 100", ServerError::unreachable());
    auto mix = model->start(RadioSource::decade(Decade{1990}), PlayContext{"1990s Mix"});
    ASSERT_TRUE(runEventsUntil([&] { return server->waitingCount("poolTracks decade:1990 mostPlayed 100") == 1; }));
    model->startStation(QStringLiteral("library"));
    ASSERT_TRUE(runEventsUntil([&] { return model->notice().has_value(); }));
    const std::optional<std::string> stationNotice = model->notice();
    // Each start raises the number by one: the mix made it 1 and the station 2. The mix therefore
    // belongs to an older start by the time its failure arrives.
    EXPECT_EQ(model->tapGeneration(), 2);

    server->release("poolTracks decade:1990 mostPlayed 100");
    awaitBlocking(std::move(mix));
    EXPECT_EQ(model->notice(), stationNotice);
}

TEST_F(HomeModelTest, aStartThatOutlivesTheModelEndsQuietly)
{
    makePlayer();
    auto model = makeModel();
    server->hold("poolTracks library random 100");
    server->fail("poolTracks library random 100", ServerError::unreachable());
    // This station uses the same read as the library station in the test above, the random pool of
    // 100 tracks, so that is the key to hold.
    model->startStation(QStringLiteral("deepCuts"));
    ASSERT_TRUE(runEventsUntil([&] { return server->waitingCount("poolTracks library random 100") == 1; }));
    // The model goes while its call is still waiting on the server, so the failure released below
    // reaches a start whose model no longer exists.
    model.reset();
    server->release("poolTracks library random 100");
    // There is no task to await for a start made this way, so a few rounds of events give the rest
    // of it a chance to run before the test ends.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    SUCCEED() << "no use of the gone model (ASan watches)";
}

// Follows three lists through one load. Visible rows have content, waiting rows may still get
// some, and placed rows keep their position on the page. While the load runs, placed is wider than
// visible; once it ends, nothing waits and the two are equal.
TEST_F(HomeModelTest, untilTheFirstLoadEndsTheShownRowsKeepTheirPlaceThenOnlyRowsWithContentStay)
{
    answerEmpty(*server);
    server->answer("recentlyAddedAlbums 13", homeAlbums(3));
    server->hold("poolTracks library mostPlayed 150"); // the mixes' input comes last
    const auto model = makeModel();
    const QStringList everyRow{"mixesForYou",    "stations",  "genreAndDecadeMixes", "recentPlaylists",
                               "recentlyPlayed", "onThisDay", "recentlyAdded"};
    EXPECT_EQ(model->placedRowNames(), everyRow) << "before anything is known, every shown row has its place";

    auto load = model->refresh();
    // The albums arrive while the plays are still held, so the checks that follow see a load that
    // is half done: ready, but not ended.
    ASSERT_TRUE(runEventsUntil([&] { return model->recentlyAdded().size() == 3; }));
    EXPECT_EQ(model->state(), LoadState::ready) << "the first content made the page ready";
    EXPECT_EQ(model->visibleRowNames(), (QStringList{"stations", "recentlyAdded"}));
    EXPECT_EQ(model->placedRowNames(), everyRow) << "Mixes for you still waits in its place";
    EXPECT_TRUE(model->waitingRowNames().contains(QStringLiteral("mixesForYou")));
    EXPECT_FALSE(model->waitingRowNames().contains(QStringLiteral("recentlyAdded")));

    server->release("poolTracks library mostPlayed 150");
    awaitBlocking(std::move(load));
    EXPECT_TRUE(model->waitingRowNames().isEmpty());
    EXPECT_EQ(model->placedRowNames(), model->visibleRowNames()) << "rows left empty go once the load has ended";
    // 1000 is a wide page, yet nothing changes, because the row that a wide page would take out,
    // Mixes for you, has no content and is already gone.
    EXPECT_EQ(model->arrangedRows(1000), model->visibleRowNames());
}

TEST_F(HomeModelTest, aFailedFirstLoadHoldsNoPlaces)
{
    for (const char *key : {"poolTracks library mostPlayed 150", "genres", "albumReleaseDates", "playlists",
                            "recentlyPlayedTracks 100", "recentlyAddedAlbums 13", "hasFavourites", "serverName"})
        server->fail(key, ServerError::unreachable());
    const auto model = makeModel();
    awaitBlocking(model->refresh());
    EXPECT_TRUE(model->waitingRowNames().isEmpty());
    EXPECT_EQ(model->placedRowNames(), QStringList{"stations"});
}

// Settings reach the model in two ways: from the store when it is made, and through
// followSettings() afterwards. Each change is saved as well as passed on, so the store and the
// model agree at every step.
TEST_F(HomeModelTest, theSettingsPagesRowsShowAtOnceAndARowSwitchedOnIsLoaded)
{
    answerEmpty(*server);
    server->answer("recentlyAddedAlbums 13", homeAlbums(3));
    const auto defaults = std::make_shared<MemorySettingsStore>();
    HomeSettings settings;
    settings.setShown(HomeRow::recentlyAdded, false);
    settings.save(*defaults);
    const auto model = makeModel(nullptr, defaults);
    awaitBlocking(model->refresh());
    // A row that is switched off is not loaded at all, though the server has three albums ready
    // for it. Switching it on must therefore start a load, not just reveal data.
    ASSERT_FALSE(model->attempted().contains(HomeRow::recentlyAdded));
    ASSERT_EQ(model->visibleRowNames(), QStringList{"stations"});

    // Switched on: loaded now, without the page refreshing.
    settings.setShown(HomeRow::recentlyAdded, true);
    settings.save(*defaults);
    model->followSettings(settings);
    EXPECT_TRUE(runEventsUntil([&] { return model->visibleRowNames().contains(QStringLiteral("recentlyAdded")); }));

    // Switched off: gone at once.
    int changes = 0;
    // Connected only now, so the signals of the earlier switch are not counted. No events run
    // before the check, so the signal has to come from within followSettings().
    QObject::connect(model.get(), &HomeModel::visibleRowsChanged, [&] { ++changes; });
    settings.setShown(HomeRow::stations, false);
    settings.save(*defaults);
    model->followSettings(settings);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(model->visibleRowNames(), QStringList{"recentlyAdded"});
}

// At scale 1 the width left for the cards is the page width less 48 + 280 + 28 = 356. For 1000
// that leaves 644, and two cards with a gap of 12 get (644 - 12) / 2 = 316 each. For 756 it leaves
// 400, where two would get only 194, so one card takes it all. For 100 nothing is left and the
// width is 0, not negative.
TEST(HomeLayout, thePairedRowAndTheCardWidth)
{
    const struct {
        double width;
        double scale;
        double cardWidth;
    } cases[] = {
        {1000, 1, 316},                // available 644: two cards
        {400 + 48 + 280 + 28, 1, 400}, // available 400: two would be 194, so one
        {100, 1, 0},                   // nothing left
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_DOUBLE_EQ(homePairedMixWidth(c.width, c.scale), c.cardWidth);
    }
    using enum HomeRow;
    // The limit itself counts as wide: 759 is not, 760 is.
    EXPECT_FALSE(isWideHome(759));
    EXPECT_TRUE(isWideHome(760));
    const std::vector<HomeRow> rows{recentlyAdded, stations, genreAndDecadeMixes, mixesForYou};
    EXPECT_EQ(homeArrangedRows(rows, false), rows);
    // On a wide page Mixes for you loses its own row when Stations is present, wherever the two
    // stand in the list. The other rows keep their order.
    EXPECT_EQ(homeArrangedRows(rows, true), (std::vector<HomeRow>{recentlyAdded, stations, genreAndDecadeMixes}));
    EXPECT_EQ(homeArrangedRows({mixesForYou, recentlyAdded}, true), (std::vector<HomeRow>{mixesForYou, recentlyAdded}))
        << "without Stations the mixes stay a row of their own";
}

TEST(HomeLayout, theSubPagesColumns)
{
    // At the same width of 1000 the last argument alone changes the count from 5 to 6. At 300
    // there are still two columns, not one.
    EXPECT_EQ(homeMixesColumns(1000, 1, false), 5);
    EXPECT_EQ(homeMixesColumns(1000, 1, true), 6);
    EXPECT_EQ(homeMixesColumns(300, 1, false), 2);
    EXPECT_EQ(homeCardColumns(false), 1);
    EXPECT_EQ(homeCardColumns(true), 2);
}

// Times are given as seconds before now, so the negative case lies two minutes in the future and
// still reads "Just now". The limit is exact: 60 seconds already gives "1 minute ago". Zone and
// locale are fixed, because both the words and what counts as yesterday depend on them.
TEST(RelativeTimeText, justNowUnderAMinuteThenTheFormattersText)
{
    const auto utc = makeCalendar("UTC");
    const icu::Locale english("en", "GB");
    const Date now{noon};
    const struct {
        double secondsAgo;
        const char *text;
    } cases[] = {
        {30, "Just now"},          {-120, "Just now"}, {60, "1 minute ago"},    {120, "2 minutes ago"},
        {3 * 3600, "3 hours ago"}, {day, "yesterday"}, {3 * day, "3 days ago"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        EXPECT_EQ(relativeTimeText(Date{noon - c.secondsAgo}, now, *utc, english), c.text);
    }
}

} // namespace
} // namespace ostrel::test

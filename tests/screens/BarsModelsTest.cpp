// The play-on chooser, queue page and lyrics page models over a real Player (fake engine, scripted
// server, a hand-driven players browser), and the rules they share with their views.
#include "OstrelPlatform/async/Clock.h"
#include "OstrelScreens/lyrics/LyricsModel.h"
#include "OstrelScreens/playon/PlayOnModel.h"
#include "OstrelScreens/queue/QueueListModel.h"
#include "tests/playback/PlayerFixture.h"
#include "tests/playback/RemoteFakes.h"
#include "tests/support/FakeRemoteLink.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

// One pass may run a handler that posts further events, so several passes let a chain of queued
// calls come to its end. No pass waits, so this does not help with work that takes real time.
void turns()
{
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents();
}

// A row without an id gives an empty string instead of being left out, so positions in the list
// match the rows.
QStringList ids(const QVariantList &rows)
{
    QStringList list;
    for (const auto &row : rows)
        list.append(row.toMap().value(QStringLiteral("id")).toString());
    return list;
}

QStringList titles(const QVariantList &rows)
{
    QStringList list;
    for (const auto &row : rows)
        list.append(row.toMap().value(QStringLiteral("title")).toString());
    return list;
}

// --- the current lyric line ---

Lyrics timed(std::initializer_list<std::optional<double>> starts)
{
    Lyrics lyrics;
    int n = 0;
    for (const auto &start : starts)
        lyrics.lines.push_back({"line " + std::to_string(++n), start});
    return lyrics;
}

TEST(LyricLineTest, theCurrentLineIsTheLastStartedOne)
{
    struct Case {
        const char *name;
        Lyrics lyrics;
        double position;
        std::optional<int> expected;
    };
    // With starts 1, 3, 3 and 8, position 3.5 gives row 2, the second of the two lines that begin
    // at 3. One missing start is enough to make the lyrics untimed: with 1.0 and none, position 5
    // gives no line, although the first began at 1.
    const std::vector<Case> cases = {
        {"before the first start no line is current", timed({5.0, 10.0}), 4.9, std::nullopt},
        {"a line is current from its start", timed({5.0, 10.0}), 5.0, 0},
        {"between two starts the earlier one", timed({5.0, 10.0}), 9.99, 0},
        {"past the last start the last line", timed({5.0, 10.0}), 600, 1},
        {"of lines starting together, the later one", timed({1.0, 3.0, 3.0, 8.0}), 3.5, 2},
        {"lines without starts are not timed", timed({1.0, std::nullopt}), 5, std::nullopt},
        {"no lines, no current line", Lyrics{}, 5, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(currentLyricLine(c.lyrics, c.position), c.expected) << c.name;
}

TEST(LyricsModelTest, theStatusFollowsLoadingFailureAndLines)
{
    LyricsModel model;
    EXPECT_EQ(model.status(), "none");
    model.setEntries({QVariantMap{{"text", "a"}, {"start", 1.0}}, QVariantMap{{"text", "b"}, {"start", 2.0}}});
    EXPECT_EQ(model.status(), "lines");
    EXPECT_TRUE(model.isTimed());
    EXPECT_EQ(model.lineAt(1.5), QVariant(0));
    // An invalid value stands for no current line, so it cannot be mistaken for row 0.
    EXPECT_FALSE(model.lineAt(0.5).isValid());
    // The lines set above are still in the model, so this also shows that a failure wins over
    // lines.
    model.setUnavailable(true);
    EXPECT_EQ(model.status(), "unavailable");
    model.setLoading(true);
    EXPECT_EQ(model.status(), "loading") << "loading wins over an earlier failure";
    model.setLoading(false);
    // Both flags have to be cleared before lines can show again, since each of them wins over the
    // entries.
    model.setUnavailable(false);
    model.setEntries({QVariantMap{{"text", "plain"}}});
    EXPECT_EQ(model.status(), "lines");
    EXPECT_FALSE(model.isTimed());
    EXPECT_FALSE(model.lineAt(100).isValid()) << "untimed lyrics have no current line";
}

// --- the play-on chooser's phases ---

class PlayOnPhaseTest : public ::testing::Test {
protected:
    // The clock is set on the class, not on one model, so it is in place before a test builds its
    // model.
    PlayOnPhaseTest() { PlayOnModel::setClockForTesting(&clock); }
    // Must be undone here: the clock is a member of the fixture, and a pointer left behind would
    // dangle for later tests. The destructor's body runs while the clock still exists.
    ~PlayOnPhaseTest() override { PlayOnModel::setClockForTesting(nullptr); }
    ManualClock clock;
};

TEST_F(PlayOnPhaseTest, searchingTurnsToNoneAfterFiveSecondsAndEveryOpeningSearchesAgain)
{
    PlayOnModel model;
    model.setActive(true);
    EXPECT_EQ(model.phase(), "searching");
    // 4999 ms and then 1 ms more pin the change to exactly five seconds.
    clock.advance(4999ms);
    EXPECT_EQ(model.phase(), "searching");
    clock.advance(1ms);
    EXPECT_EQ(model.phase(), "none");

    model.setActive(false);
    model.setActive(true);
    EXPECT_EQ(model.phase(), "searching") << "a chooser opened again searches for another 5 s";
    // The second search has run for 2 of its 5 seconds when the chooser closes. The 10 seconds
    // after that would end it if its timer were still running.
    clock.advance(2s);
    model.setActive(false);
    clock.advance(10s);
    EXPECT_EQ(model.phase(), "searching") << "a closed chooser's search does not end";
}

TEST_F(PlayOnPhaseTest, foundPlayersWinOverTheRefusalAndTheRefusalOverTheEndedSearch)
{
    PlayOnModel model;
    model.setActive(true);
    model.setDiscoveryRefused(true);
    EXPECT_EQ(model.phase(), "localNetworkDenied");
    // The search time runs out while discovery is refused. That is why the last check, with the
    // refusal and the players gone, gives "none" and not "searching".
    clock.advance(5s);
    EXPECT_EQ(model.phase(), "localNetworkDenied");
    model.setPlayers({QVariantMap{{"id", "a"}, {"name", "Kitchen"}}});
    EXPECT_EQ(model.phase(), "players") << "players found while discovery is refused are shown";
    model.setDiscoveryRefused(false);
    model.setPlayers({});
    EXPECT_EQ(model.phase(), "none");
}

// --- over the Player ---

const QUuid kitchen{QStringLiteral("{aaaaaaaa-0000-0000-0000-000000000001}")};
const QUuid study{QStringLiteral("{bbbbbbbb-0000-0000-0000-000000000002}")};

// Puts the models over the real player of the base fixture. The manual clock drives the chooser's
// search time, while the fakes stand in for discovery and for the connection to a player.
class BarsOverPlayerTest : public PlayerFixture {
protected:
    BarsOverPlayerTest() { PlayOnModel::setClockForTesting(&clock); }
    ~BarsOverPlayerTest() override { PlayOnModel::setClockForTesting(nullptr); }

    // Call this after `makePlayer()`, since it uses the player at once.
    void startRemote() { player->startRemoteServices(players, link, "00112233AABBCCDD"); }

    ManualClock clock;
    // Shared, so the test keeps a handle for publishing updates after the player has been given
    // the same object.
    std::shared_ptr<FakeRemotePlayers> players = std::make_shared<FakeRemotePlayers>();
    std::shared_ptr<FakeRemoteLink> link = std::make_shared<FakeRemoteLink>();
};

TEST_F(BarsOverPlayerTest, theQueuePageShowsPlayingUpNextAndWhatItsMenuMayDo)
{
    makePlayer();
    // Built before anything plays, to see the menu with an empty queue. The model for the playing
    // queue below is a separate one.
    SessionQueueListModel idle(player.get());
    EXPECT_FALSE(idle.canSave()) << "no current entry: nothing to save or add";
    EXPECT_FALSE(idle.canClear());

    serve(album(4));
    play(album(4));
    settle();
    SessionQueueListModel model(player.get());
    EXPECT_EQ(model.current().toMap().value("title").toString(), "Track 1");
    EXPECT_EQ(titles(model.upcoming()), (QStringList{"Track 2", "Track 3", "Track 4"}));
    EXPECT_TRUE(model.canSave());
    EXPECT_TRUE(model.canClear());

    // Removes tracks 2 to 4 but leaves the playing one. That is enough for saving, which is why
    // the two menu items now differ.
    model.clearUpcoming();
    EXPECT_TRUE(model.upcoming().isEmpty());
    EXPECT_FALSE(model.canClear()) << "nothing up next: \"Clear Up Next\" is off";
    EXPECT_TRUE(model.canSave());
}

TEST_F(BarsOverPlayerTest, aDropMovesTheDraggedEntriesByIdEvenWhenTheQueueChangedDuringTheDrag)
{
    startAlbum(5);
    SessionQueueListModel model(player.get());
    // The ids are taken before the queue changes, as a view would hold them during a drag.
    const QStringList shown = ids(model.upcoming()); // tracks 2 3 4 5, as the drag began
    // While the row of track 4 is dragged below track 5, track 2 leaves the queue.
    player->remove(QUuid(shown[0]));
    // Moves the entry with id `shown[2]`, track 4, to just after the anchor `shown[3]`, track 5.
    // With track 2 gone the rows are 3, 4, 5, so the old row number 2 would now pick track 5.
    model.moveEntries({shown[2]}, shown[3]);
    EXPECT_EQ(titles(model.upcoming()), (QStringList{"Track 3", "Track 5", "Track 4"}));

    // A dragged entry that has left the queue moves nothing.
    const QStringList now = ids(model.upcoming());
    // The rows are 3, 5, 4 here, so `now[1]` is track 5. Its id is stale by the time of the move,
    // and the other rows keep their order.
    player->remove(QUuid(now[1]));
    model.moveEntries({now[1]}, QString());
    EXPECT_EQ(titles(model.upcoming()), (QStringList{"Track 3", "Track 4"}));

    // To the top of "Up next": no anchor.
    model.moveEntries({ids(model.upcoming())[1]}, QString());
    // The rows were 3, 4. The id at index 1 is track 4, and the empty anchor puts it first.
    EXPECT_EQ(titles(model.upcoming()), (QStringList{"Track 4", "Track 3"}));
}

TEST_F(BarsOverPlayerTest, autoplayShowsOnlyWhileItGoesOnAndItsSwitchChangesTheSetting)
{
    startAlbum(2);
    // Both tracks of the album get an answer, so the test does not depend on which one the mix
    // starts from. The answers must be in place before autoplay is switched on.
    for (const char *seed : {"t1", "t2"}) {
        server->answer(std::string("instantMix track:") + seed + " 30", std::vector<Track>{track(8), track(9)});
        serve({track(8), track(9)});
    }
    SessionQueueListModel model(player.get());
    EXPECT_FALSE(model.autoplayOn());
    EXPECT_FALSE(model.autoplayActive());
    model.changeAutoplay(true);
    // The switch writes the player's own setting; the model does not just keep a flag for itself.
    EXPECT_TRUE(player->settings().autoplay);
    EXPECT_TRUE(model.autoplayOn());
    EXPECT_TRUE(model.autoplayActive());
    // The suggestions come asynchronously, so this waits up to two seconds. The result is not
    // checked here: if nothing came, the comparison of titles fails.
    runEventsUntil([&] { return !model.autoplay().isEmpty(); }, 2000ms);
    EXPECT_EQ(titles(model.autoplay()), (QStringList{"Track 8", "Track 9"}));
    player->setRepeat(RepeatMode::all);
    EXPECT_FALSE(model.autoplayActive()) << "repeating, autoplay does not go on";
}

TEST_F(BarsOverPlayerTest, theLyricsPageFollowsThePlayersLyrics)
{
    serve(album(2));
    Lyrics lyrics = timed({0.0, 2.0});
    // Registered under the first track's id before it plays, so the answer is ready when the
    // lyrics are asked for.
    server->answer("lyrics t1", std::optional<Lyrics>(lyrics));
    makePlayer();
    // Built before anything plays, so it has to follow the player's change from no lyrics to
    // lines, not just read a finished state once.
    SessionLyricsModel model(player.get());
    EXPECT_EQ(model.status(), "none");
    play(album(2));
    settle();
    runEventsUntil([&] { return model.status() == "lines"; }, 2000ms);
    EXPECT_EQ(model.status(), "lines");
    EXPECT_EQ(model.lines(), (QStringList{"line 1", "line 2"}));
    EXPECT_TRUE(model.isTimed());
}

TEST_F(BarsOverPlayerTest, theChooserBrowsesWhileShownAndListsWhatTheBrowserFinds)
{
    makePlayer();
    startRemote();
    {
        // The inner block ends the model's life before the last check, which needs the browse
        // request given back while the player lives on.
        SessionPlayOnModel model(player.get(), nullptr);
        EXPECT_EQ(player->browseRequests(), 0);
        model.setActive(true);
        EXPECT_EQ(player->browseRequests(), 1);
        turns();
        EXPECT_EQ(model.phase(), "searching");
        EXPECT_TRUE(model.isDeviceChosen());
        EXPECT_EQ(model.deviceDetail(), "This device");

        // No players and a refusal: the second field of the update is what turns the phase to
        // "localNetworkDenied".
        players->publish(RemotePlayersUpdate{{}, true});
        turns();
        EXPECT_EQ(model.phase(), "localNetworkDenied");
        // The refusal stays set while two players arrive, and the list still wins.
        players->publish(
            RemotePlayersUpdate{{RemotePlayerInfo{"Kitchen", kitchen, RemoteReachability::reachable, true},
                                 RemotePlayerInfo{"Study", study, RemoteReachability::reachable, std::nullopt}},
                                true});
        turns();
        EXPECT_EQ(model.phase(), "players");
        ASSERT_EQ(model.players().size(), 2);
        const QVariantMap first = model.players()[0].toMap();
        EXPECT_EQ(first.value("name").toString(), "Kitchen");
        // Rows carry the id without braces, while the constant was written with them, so the
        // comparison has to ask for the same form.
        EXPECT_EQ(first.value("id").toString(), kitchen.toString(QUuid::WithoutBraces));
        EXPECT_FALSE(first.value("isChosen").toBool());
        EXPECT_FALSE(first.value("speakerMode").isValid()) << "only the chosen row carries speaker mode";
        EXPECT_FALSE(first.value("playing").isValid());

        players->publish(RemotePlayersUpdate{{}, false});
        turns();
        // The manual clock has not moved until now, however many event passes ran, so the search
        // time was still open. These five seconds end it.
        clock.advance(5s);
        EXPECT_EQ(model.phase(), "none");
    }
    EXPECT_EQ(player->browseRequests(), 0) << "a chooser that goes away gives its browse request back";
}

TEST(PlayOnLineTest, theChosenRowNamesTheTrackAndItsArtist)
{
    EXPECT_EQ(SessionPlayOnModel::playingLine(QString("Song"), QString("Band")), "Song · Band");
    EXPECT_EQ(SessionPlayOnModel::playingLine(QString("Song"), std::nullopt), "Song");
    // An artist without a title gives an empty line, not the artist alone.
    EXPECT_EQ(SessionPlayOnModel::playingLine(std::nullopt, QString("Band")), "");
}

} // namespace
} // namespace ostrel::test

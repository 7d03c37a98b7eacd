// The Player's second half against the fake engine and the scripted server: transport and jumps,
// queue edits during playback, shuffle and repeat, radio and autoplay refills, lyrics, the
// now-playing information, the pause before sleep, and what each operation sends while another
// device plays.
#include "OstrelPlayback/mpris/SleepWatcher.h"
#include "tests/playback/PlayerFixture.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <cmath>
#include <limits>

using namespace ostrel;
using namespace ostrel::test;

namespace {

using Report = ScriptedMusicServer::Report;

// Most checks compare plain lists of strings. The helpers flatten the Player's entries, the
// engine's items and the planned slots into raw ids, so that a failed comparison prints readable
// names.
class PlayerTransportTest : public PlayerFixture {
protected:
    // Leaves out the current entry: after startAlbum(5) this gives t2 to t5. Offsets passed to
    // moveUpcoming() count in this same list.
    std::vector<std::string> upcomingIDs() const
    {
        std::vector<std::string> ids;
        for (const auto &entry : player->upcoming())
            ids.push_back(entry.track.id().rawValue);
        return ids;
    }
    // What the fake engine was really handed, in its order. Comparing it with windowTokens() shows
    // that a replanned window reached the engine in full, with no stale item left behind.
    std::vector<std::string> engineTokens() const
    {
        std::vector<std::string> tokens;
        for (const auto &item : engine->items())
            tokens.push_back(item.token.rawValue);
        return tokens;
    }
    // Tokens name a slot and not a track: the same entry planned twice has two tokens, so equal
    // lists here mean equal items and not just equal titles.
    std::vector<std::string> windowTokens() const
    {
        std::vector<std::string> tokens;
        for (const auto &slot : player->window())
            tokens.push_back(slot.token.rawValue);
        return tokens;
    }
    // Loads the stored settings before changing one of them, so that the save does not reset the
    // others. The test that uses it calls it before makePlayer().
    void enableAutoplay()
    {
        PlaybackSettings settings = PlaybackSettings::load(*defaults);
        settings.autoplay = true;
        settings.save(*defaults);
    }
    // A Player playing the album radio whose first batch is the given tracks (served, as are others).
    void startAlbumRadio(const std::vector<Track> &batch, int served)
    {
        // More tracks are served than the first batch holds, so that a later batch can bring
        // tracks that resolve too: with a batch of 7 and 9 served, t8 and t9 are left for the
        // refill.
        serve(album(served));
        server->answer("instantMix album:al 50", batch);
        makePlayer();
        awaitBlocking(
            player->startRadio(RadioSource::seed(MixSeed::album(ItemID::jellyfin("al"))), PlayContext{"Radio"}, false));
        settle();
    }
    // Lets every task the Player started run to its next suspension.
    static void spin()
    {
        for (int i = 0; i < 40; ++i)
            QCoreApplication::processEvents();
    }
};

// The source and the key below name the same seed. The scripted answer is found by its key, so
// changing the seed in one place and not in the other leaves the radio without its batch.
const RadioSource albumRadio = RadioSource::seed(MixSeed::album(ItemID::jellyfin("al")));
constexpr const char *albumRadioMix = "instantMix album:al 50";

// --- transport ---------------------------------------------------------------------------------------

TEST_F(PlayerTransportTest, aJumpToThePlannedNextItemSendsNoNewPlaybackRequest)
{
    startAlbum(3);
    // Read before next(), which moves the window on; afterwards index 1 would be another slot.
    const auto second = player->window()[1].token;
    player->next();
    // Both commands are checked before settle(), so they have to come from next() itself and not
    // from a later planning pass. The jump goes first, then play.
    EXPECT_EQ(engine->commands()[engine->commands().size() - 2], "jump " + second.rawValue);
    EXPECT_EQ(engine->commands().back(), "play");
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(1));
    settle();
    // Counted only after settle(), so that a request sent by the planning pass that follows the
    // jump would show up here as a second call.
    EXPECT_EQ(server->callCount("playbackPlan t2"), 1u);
    EXPECT_EQ(server->callCount("playbackPlan t3"), 1u); // the third's slot was kept, not planned again
    EXPECT_EQ(windowIDs(), (std::vector<std::string>{"t2", "t3"}));
}

// Five Next back to back, paused on the first of six entries: each moves one entry on, whether its entry
// is already in the engine window (a jump) or still being resolved. The engine's late word of the items
// passed over (their start and end, as it may come after the commands) moves nothing and reports no
// play; the last entry is current and planned as the album's end is when played through.
TEST_F(PlayerTransportTest, aBurstOfNextMovesOneEntryEachAndLateEventsOfThePassedOverItemsMoveNothing)
{
    startAlbum(6);
    // Both tokens are kept now because their slots have left the window by the time the late
    // events are emitted below.
    const auto first = player->window()[0].token;
    const auto second = player->window()[1].token;
    engine->emitStarted(first);
    spin();
    player->pause();
    std::vector<std::optional<int64_t>> targets;
    for (int n = 0; n < 5; ++n) {
        player->next();
        // The target runs ahead of the current index while a source is being resolved. Reading the
        // target after each call shows that the next call counts on from the pending skip and not
        // from the entry still current.
        targets.push_back(player->targetIndex());
    }
    EXPECT_EQ(targets, (std::vector<std::optional<int64_t>>{1, 2, 3, 4, 5}));
    settle();
    ASSERT_EQ(player->currentIndex(), std::optional<int64_t>(5));
    // t6 is the last of six entries with repeat off, so nothing can be planned behind it and the
    // window shrinks to one slot.
    EXPECT_EQ(windowIDs(), std::vector<std::string>{"t6"});
    const auto sixth = player->window()[0].token;

    // The events come in the order an engine would send them while playing through: the first
    // ends, the second starts and ends. Each carries a token that is no longer in the window, and
    // that is how the Player can tell them from news about t6.
    emitAndSettle([&] {
        engine->emitEnded(first);
        engine->emitStarted(second);
        engine->emitEnded(second);
    });
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(5));
    EXPECT_FALSE(player->engineQueueEnded()) << "the end of an item passed over is not the album's end";
    emitAndSettle([&] { engine->emitStarted(sixth); });
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(5));
    // t2 did start according to the late event, but a start report would record a play the
    // listener skipped. Only t6, whose own start event arrived while it was current, is reported.
    EXPECT_EQ(server->callCount("reportPlaybackStart t2"), 0u);
    EXPECT_EQ(server->callCount("reportPlaybackStart t6"), 1u);
}

// next and previous on this device, each case on a fresh Player over a streamed album of five entries.
// The engine is on the current slot at the given position; a slow jump is a skip to an entry outside
// the engine window whose source is still being resolved.
TEST_F(PlayerTransportTest, nextAndPreviousFollowTheRestartRuleAndTheQueueEnds)
{
    struct Case {
        const char *name;
        int64_t start;
        RepeatMode repeat;
        double seconds;
        std::optional<int64_t> slowJumpTo; // a skip whose source is held
        bool previous;                     // previous() when true, next() otherwise
        std::optional<int64_t> current;    // the current index once the call has played out
        bool restarts;                     // the call sought to 0
        bool engineUntouched;              // the engine got no command at all
    };
    // The restart limit is three seconds and includes its edge: from index 2, 3.0 s in goes back
    // to index 1, while 3.1 s in stays at 2 and seeks to 0. During a slow jump the rule is not
    // applied and the pending target counts: at index 0, 100 s in, with a jump to 4 on its way,
    // previous goes to 3.
    const Case cases[] = {
        {"previous 3.0 s in goes back", 2, RepeatMode::off, 3.0, {}, true, 1, false, false},
        {"previous 3.1 s in restarts", 2, RepeatMode::off, 3.1, {}, true, 2, true, false},
        {"previous on the first entry restarts", 0, RepeatMode::off, 0.5, {}, true, 0, true, false},
        {"previous on the first entry restarts late", 0, RepeatMode::off, 100, {}, true, 0, true, false},
        {"previous never wraps with repeat all", 0, RepeatMode::all, 1, {}, true, 0, true, false},
        {"previous during a slow jump goes before it", 0, RepeatMode::off, 100, 4, true, 3, false, false},
        {"previous during a slow jump to the first does nothing", 3, RepeatMode::off, 100, 0, true, 3, false, true},
        {"next at the end with repeat off does nothing", 4, RepeatMode::off, 1, {}, false, 4, false, true},
        {"next at the end with repeat one does nothing", 4, RepeatMode::one, 1, {}, false, 4, false, true},
        {"next at the end with repeat all goes to the first", 4, RepeatMode::all, 1, {}, false, 0, false, false},
        {"next with repeat one moves on", 1, RepeatMode::one, 1, {}, false, 2, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The old Player is destroyed before its engine and server are replaced, and makePlayer()
        // then picks up the new ones. Commands, calls and queue state therefore never carry over
        // from one case to the next.
        player.reset();
        engine = std::make_shared<FakeAudioEngine>();
        server = std::make_shared<ScriptedMusicServer>();
        serve(album(5));
        makePlayer();
        play(album(5), c.start);
        settle();
        player->setRepeat(c.repeat);
        settle();
        // Read after the repeat mode has settled, since a change of mode plans the window anew.
        // The start event, the engine's current token and the audible position must all speak of
        // this slot for the restart rule to see the given seconds.
        const auto front = player->window().front().token;
        engine->emitStarted(front);
        spin();
        engine->setCurrentToken(front);
        engine->setAudibleSeconds(c.seconds);
        std::string held;
        // Track ids count from one and indices from zero, so a jump to index 4 holds the plan of
        // t5. The hold is set before skipTo(), as the request goes out with the skip and would
        // otherwise be answered at once.
        if (c.slowJumpTo) {
            held = "playbackPlan t" + std::to_string(*c.slowJumpTo + 1);
            server->hold(held);
            player->skipTo(player->queue()[size_t(*c.slowJumpTo)].id);
            spin();
        }
        // Whatever starting, repeat and the slow jump sent is dropped here, so the checks below
        // see only what the one call under test caused.
        engine->clearCommands();
        c.previous ? player->previous() : player->next();
        settle();
        // A move to an entry outside the window needs its source first, hence the wait. Its result
        // is not checked, because the comparison below reports a failure with the actual index.
        // Where nothing should move the condition is true at once, and the spin that follows gives
        // a wrong move time to show.
        runEventsUntil([&] { return player->currentIndex() == c.current; }, std::chrono::milliseconds(500));
        spin();
        EXPECT_EQ(player->currentIndex(), c.current);
        const auto &commands = engine->commands();
        EXPECT_EQ(std::find(commands.begin(), commands.end(), "seek 0") != commands.end(), c.restarts);
        // The message is built only when the check fails, and then the list has a first element to
        // print.
        if (c.engineUntouched)
            EXPECT_TRUE(commands.empty()) << commands.front();
        else
            EXPECT_FALSE(commands.empty());
        if (held.empty())
            continue;
        // The slow jump's late answer changes nothing when previous() went on from it.
        const int64_t pendingTarget = *c.slowJumpTo;
        // Two outcomes are possible. If previous() did nothing, the jump is still wanted and goes
        // through: from index 3 to 0. If previous() replaced it, index 3 stays and the late answer
        // for index 4 is dropped.
        server->release(held);
        settle();
        spin();
        EXPECT_EQ(player->currentIndex(), c.engineUntouched ? std::optional(pendingTarget) : c.current);
    }
}

// The engine runs dry when the current item ends before the planning pass handed it the next one (the
// next entries' sources are still being resolved): the next entry in play order starts all the same,
// with a load; the pass that resolves meanwhile hands the ended engine nothing (the engine would play
// on from what it is handed while the Player starts that entry anew).
TEST_F(PlayerTransportTest, whenTheEngineRunsDryTheNextEntryStarts)
{
    struct Case {
        const char *name;
        int64_t start;
        RepeatMode repeat;
        std::optional<int64_t> next; // the entry that starts; none: the queue is over
    };
    const Case cases[] = {
        {"the following entry", 0, RepeatMode::off, 1},
        {"the current entry again with repeat one", 1, RepeatMode::one, 1},
        {"the first entry after the last with repeat all", 2, RepeatMode::all, 0},
        {"nothing after the last entry", 2, RepeatMode::off, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        player.reset();
        engine = std::make_shared<FakeAudioEngine>();
        server = std::make_shared<ScriptedMusicServer>();
        serve(album(3));
        makePlayer();
        // Set before play(), so that the first planning pass already works with the mode and asks
        // for the entry that this mode puts next.
        player->setRepeat(c.repeat);
        // Every source after the first one waits: the window keeps the current slot alone.
        for (const auto &t : album(3))
            if (t.id() != album(3)[size_t(c.start)].id())
                server->hold("playbackPlan " + t.id().rawValue);
        play(album(3), c.start);
        // Held only after play(), so the current source gets through and just a second request for
        // the same track waits. Repeat one makes such a request, and without this hold the next
        // slot would be ready before the engine ran dry.
        server->hold("playbackPlan " + album(3)[size_t(c.start)].id().rawValue);
        settle();
        // Confirms the starting point of the case: with a second slot in the window the engine
        // would simply go on and never run dry.
        ASSERT_EQ(player->window().size(), 1u);
        const auto current = player->window().front().token;
        emitAndSettle([&] { engine->emitStarted(current); });
        emitAndSettle([&] { engine->emitEnded(current); });
        EXPECT_TRUE(player->engineQueueEnded());
        // Done before the sources are released, so that the first load found below is the one that
        // ends the dry spell and not the load of the original play.
        engine->clearCommands();
        for (const auto &t : album(3))
            server->release("playbackPlan " + t.id().rawValue);
        // At the end of the queue the released sources must not wake anything: the ended state
        // stays and no load is sent, even though all the plans are now available.
        if (!c.next) {
            settle();
            EXPECT_TRUE(player->hasFinished());
            EXPECT_TRUE(player->engineQueueEnded());
            for (const auto &command : engine->commands())
                EXPECT_FALSE(command.starts_with("load ")) << command;
            continue;
        }
        ASSERT_TRUE(runEventsUntil([&] { return !player->engineQueueEnded(); }));
        EXPECT_EQ(player->currentIndex(), c.next);
        EXPECT_FALSE(player->hasFinished());
        ASSERT_FALSE(player->window().empty());
        // Matters most for repeat one, where the entry is the same as before: the replay must be a
        // new item, or the end event of the first play could be taken for the end of the second.
        EXPECT_NE(player->window().front().token, current);
        const auto loaded = std::find_if(engine->commands().begin(), engine->commands().end(),
                                         [](const std::string &command) { return command.starts_with("load "); });
        ASSERT_NE(loaded, engine->commands().end());
        // The list is searched for the first load because a normal planning pass may send more
        // commands after it. Before it, no replaceUpcoming is allowed, since that would feed the
        // ended engine while the Player is about to load the same entry.
        EXPECT_EQ(*loaded, "load " + player->window().front().token.rawValue + " 0 play 0");
        for (auto command = engine->commands().begin(); command != loaded; ++command)
            EXPECT_FALSE(command->starts_with("replaceUpcoming ")) << *command;
    }
}

TEST_F(PlayerTransportTest, aSeekToAPositionThatIsNoNumberIsIgnored)
{
    struct Case {
        double seconds;
        std::optional<double> target; // none: ignored
    };
    // Values that are not finite are dropped as a whole, not clamped. A finite negative is clamped
    // to the start, so -5 becomes 0, and 30 lies within the track of 200 seconds and is taken as
    // it is.
    const std::vector<Case> cases{{std::numeric_limits<double>::quiet_NaN(), std::nullopt},
                                  {std::numeric_limits<double>::infinity(), std::nullopt},
                                  {-std::numeric_limits<double>::infinity(), std::nullopt},
                                  {-5, 0},
                                  {30, 30}};
    startAlbum(1);
    emitAndSettle([&] { engine->emitStarted(player->window()[0].token); });
    for (const auto &c : cases) {
        engine->clearCommands();
        // Both counts are taken anew for each case, as the accepted seeks further down the list
        // raise them.
        const int64_t seeks = player->seekCount();
        const size_t reports = server->reports().size();
        player->seek(c.seconds);
        spin();
        if (!c.target) {
            EXPECT_EQ(player->seekCount(), seeks) << c.seconds;
            EXPECT_TRUE(engine->commands().empty()) << c.seconds;
            EXPECT_EQ(server->reports().size(), reports) << c.seconds;
            // A NaN that slipped into the stored position would stay in every later calculation,
            // so the position is checked as well as the absence of commands.
            EXPECT_TRUE(std::isfinite(player->position()));
            continue;
        }
        EXPECT_EQ(player->seekCount(), seeks + 1);
        // Going through int gives "seek 30"; std::to_string on the double itself would give
        // "30.000000" and match nothing.
        EXPECT_EQ(engine->commands().front(), "seek " + std::to_string(int(*c.target)));
        EXPECT_EQ(player->position(), *c.target);
    }
}

TEST_F(PlayerTransportTest, resumeAfterTheQueueFinishedReplaysTheLastEntryKeepingEditsMadeMeanwhile)
{
    startAlbum(2);
    // Kept to tell the replay's item from the one that was played through.
    const auto second = player->window()[1].token;
    playTwoThrough();
    ASSERT_TRUE(player->hasFinished());

    // The last entry resolves again while the user adds a track and switches shuffle on.
    server->hold("playbackPlan t2");
    // With the plan of t2 held, the resume stays in its loading state, which opens the gap in
    // which the queue is edited.
    player->resume();
    ASSERT_TRUE(player->isLoading());
    serve({track(9)});
    awaitBlocking(player->addToQueue({track(9)}));
    player->setShuffle(true);
    server->release("playbackPlan t2");
    ASSERT_TRUE(runEventsUntil([&] { return !player->isLoading(); }));

    // The resume must go on with the queue as it is when the source arrives, not with a copy from
    // when it began, or t9 and the shuffle would be lost. The order is certain despite shuffle: t1
    // and the current t2 keep their places, and t9 is the only entry after them.
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t2", "t9"}));
    EXPECT_TRUE(player->shuffle());
    ASSERT_TRUE(player->shuffleOrigin());
    // t9 was added before shuffle was switched on, so the remembered order has all three entries.
    EXPECT_EQ(player->shuffleOrigin()->size(), 3u);
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(1));
    EXPECT_NE(player->window().front().token, second); // a new item for the replay
    // The load need not be the last command, because planning the entry after it can send more. It
    // is enough that some load carries the token now at the front of the window.
    EXPECT_TRUE(engine->commands().back().starts_with("load ") ||
                std::any_of(engine->commands().begin(), engine->commands().end(), [&](const std::string &c) {
                    return c.starts_with("load " + player->window().front().token.rawValue);
                }));
    EXPECT_FALSE(player->engineQueueEnded());
}

// --- queue edits during playback ------------------------------------------------------------------------

TEST_F(PlayerTransportTest, movingAnEntryIntoTheWindowReplansItReusingTheSlotsItHas)
{
    startAlbum(5);
    emitAndSettle([&] { engine->emitStarted(player->window()[0].token); });
    // t2 moves from the second to the third place in the window. Its token is kept here to show
    // that the slot itself moves along and is not made again.
    const auto secondToken = player->window()[1].token;
    player->moveUpcoming({2}, 0); // t2 t3 t4 t5 -> t4 t2 t3 t5
    settle();
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t4", "t2", "t3", "t5"}));
    // The window reaches two entries past the current one, so bringing t4 in pushes t3 out,
    // although t3 was planned before.
    EXPECT_EQ(windowIDs(), (std::vector<std::string>{"t1", "t4", "t2"}));
    EXPECT_EQ(player->window()[2].token, secondToken);
    EXPECT_EQ(server->callCount("playbackPlan t2"), 1u);
    EXPECT_EQ(engineTokens(), windowTokens());
    // The engine moves on to the moved entry: it becomes current and is reported.
    emitAndSettle([&] { engine->emitStarted(player->window()[1].token); });
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(1));
    // Three reports are needed before the last can be read: the start of t1, its stop when the
    // engine moves on, and the start of t4.
    ASSERT_TRUE(runEventsUntil([&] { return server->reports().size() >= 3; }));
    EXPECT_EQ(server->reports()[1].kind, "stop");
    EXPECT_EQ(server->reports()[2], (Report{"start", "t4", "s-t4", 0, false}));
}

TEST_F(PlayerTransportTest, movesFollowTheListViewConvention)
{
    struct Case {
        std::vector<int64_t> offsets;
        int64_t destination;
        std::vector<std::string> upcoming;
    };
    // The destination is a place in the list as it was before the move, with the moved entries
    // still counted. Moving offsets 0 and 1 of t2 t3 t4 t5 to 3 puts them before t5 and gives t4
    // t2 t3 t5. A destination of 4, the length of the list, means the end.
    const std::vector<Case> cases{
        {{0, 1}, 3, {"t4", "t2", "t3", "t5"}},
        {{3}, 0, {"t5", "t2", "t3", "t4"}},
        {{1, 9}, 4, {"t2", "t4", "t5", "t3"}}, // an offset past the list is left out
        {{7}, 0, {"t2", "t3", "t4", "t5"}},    // nothing to move
    };
    startAlbum(5);
    for (const auto &c : cases) {
        player->moveUpcoming(c.offsets, c.destination);
        EXPECT_EQ(upcomingIDs(), c.upcoming);
        // Back to the album order for the next case.
        awaitBlocking(player->play(album(5), 0, false, std::nullopt, false));
    }
}

TEST_F(PlayerTransportTest, removingKeepsTheCurrentEntryAndReplansTheWindow)
{
    startAlbum(5);
    emitAndSettle([&] { engine->emitStarted(player->window()[0].token); });
    const int64_t revision = player->queueRevision();
    player->remove(player->queue()[0].id); // the current entry cannot be removed
    EXPECT_EQ(player->queueRevision(), revision);
    // Index 1 is still t2, because the refused removal above left the queue as it was.
    player->remove(player->queue()[1].id);
    settle();
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t3", "t4", "t5"}));
    // Taking t2 out leaves a gap of one, which t4 fills from beyond the old window; t3 moves up.
    EXPECT_EQ(windowIDs(), (std::vector<std::string>{"t1", "t3", "t4"}));
    EXPECT_EQ(engineTokens(), windowTokens());
}

TEST_F(PlayerTransportTest, playNextPutsEachCallsTracksRightAfterTheCurrentEntry)
{
    startAlbum(3);
    serve({track(6), track(7), track(8), track(9)});
    // The later pair is added first. Each call keeps the order of its own tracks but goes in front
    // of what an earlier call added, so t6 t7 end up before t8 t9.
    awaitBlocking(player->playNext({track(8), track(9)}));
    awaitBlocking(player->playNext({track(6), track(7)}));
    settle();
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t6", "t7", "t8", "t9", "t2", "t3"}));
    EXPECT_EQ(windowIDs(), (std::vector<std::string>{"t1", "t6", "t7"}));
    EXPECT_EQ(engineTokens(), windowTokens());
}

TEST_F(PlayerTransportTest, clearingTheUpcomingEntriesEndsPlaybackAfterTheCurrentOne)
{
    startAlbum(4);
    emitAndSettle([&] { engine->emitStarted(player->window()[0].token); });
    player->clearUpcoming();
    settle();
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1"}));
    EXPECT_EQ(windowIDs(), (std::vector<std::string>{"t1"}));
    // The engine already held t2 and t3 and would have played them without a word from the Player.
    // It has to be told that nothing follows, and the fake writes the empty list as a dash.
    EXPECT_EQ(engine->commands().back(), "replaceUpcoming - gapless");
    emitAndSettle([&] { engine->emitEnded(player->window()[0].token); });
    EXPECT_TRUE(player->engineQueueEnded());
    ASSERT_TRUE(runEventsUntil([&] { return server->reports().size() >= 2; }));
    // The stop carries 200, the full length of the track, since it was played to its end and not
    // cut off by the clearing.
    EXPECT_EQ(server->reports().back(), (Report{"stop", "t1", "s-t1", 200, false}));
}

TEST_F(PlayerTransportTest, addingToAnEmptyQueuePlaysAndRecordsTheContext)
{
    serve(album(2));
    makePlayer();
    const PlayContext context{"Album", HistorySubject::album(ItemID::jellyfin("a"))};
    // With nothing in the queue, adding behaves like starting to play: the first track becomes
    // current. The context is recorded once for the whole call and not once for each of the two
    // tracks.
    awaitBlocking(player->addToQueue(album(2), context));
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(0));
    EXPECT_EQ(history->entries.size(), 1u);
}

TEST_F(PlayerTransportTest, savingTheQueueAsAPlaylist)
{
    makePlayer();
    // An empty queue is refused before anything is sent, which the count of zero requests below
    // confirms. The prefix is used there because the full key ends in the playlist's name.
    EXPECT_THROW(awaitBlocking(player->saveQueueAsPlaylist("Empty")), ServerError);
    EXPECT_EQ(server->callCountWithPrefix("createPlaylist"), 0u);

    serve(album(2));
    play(album(2));
    Playlist saved;
    saved.name = "Mine";
    server->answer("createPlaylist Mine", saved);
    EXPECT_EQ(awaitBlocking(player->saveQueueAsPlaylist("Mine")).name, "Mine");

    server->fail("createPlaylist Mine", ServerError::unauthorized());
    // A refused sign-in takes two ways at once: the caller gets the error to show, and the
    // sign-out is signalled so that the rest of the app can act on it.
    EXPECT_THROW(awaitBlocking(player->saveQueueAsPlaylist("Mine")), ServerError);
    EXPECT_EQ(signOuts.size(), 1u);
}

// --- shuffle and repeat ----------------------------------------------------------------------------------

TEST_F(PlayerTransportTest, shuffleOnThenOffRestoresTheOrderAroundTheCurrentItem)
{
    startAlbum(8);
    emitAndSettle([&] { engine->emitStarted(player->window()[0].token); });
    // The order is kept by entry id and not by track id, as the same track may stand in a queue
    // more than once.
    std::vector<QUuid> albumOrder;
    for (const auto &entry : player->queue())
        albumOrder.push_back(entry.id);

    player->setShuffle(true);
    EXPECT_TRUE(player->shuffle());
    EXPECT_EQ(player->shuffleOrigin(), std::optional(albumOrder));
    // Shuffling leaves the current entry in its place and mixes only what comes after it, so the
    // music goes on undisturbed.
    EXPECT_EQ(player->queue()[0].id, albumOrder[0]);
    settle();
    // Two shuffled entries play, then a track is added.
    emitAndSettle([&] { engine->emitStarted(player->window()[1].token); });
    // The same expression as above names a different slot: the first event moved the window on, so
    // index 1 is now the following entry. Two such events bring the current index from 0 to 2.
    emitAndSettle([&] { engine->emitStarted(player->window()[1].token); });
    ASSERT_EQ(player->currentIndex(), std::optional<int64_t>(2));
    // The two entries that were played and the current one, copied before the queue changes.
    const std::vector<QueueEntry> played(player->queue().begin(), player->queue().begin() + 3);
    serve({track(9)});
    awaitBlocking(player->addToQueue({track(9)}));

    const int64_t epoch = player->epoch();
    player->setShuffle(true); // already on: nothing at all
    EXPECT_EQ(player->epoch(), epoch);

    player->setShuffle(false);
    EXPECT_FALSE(player->shuffle());
    EXPECT_FALSE(player->shuffleOrigin());
    const auto &queue = player->queue();
    // What has been heard stays in the order it was heard; only the entries after the current one
    // are put back.
    EXPECT_TRUE(std::equal(played.begin(), played.end(), queue.begin()));
    // The rest in the album's order, the added track last.
    std::vector<size_t> albumPositions;
    // The loop skips the last entry, the added t9, which has no place in the album's order. Nine
    // entries less three played and less t9 leave five, at indices 3 to 7. They need not be
    // neighbours in the album, only in rising order.
    for (size_t i = 3; i + 1 < queue.size(); ++i)
        albumPositions.push_back(
            size_t(std::find(albumOrder.begin(), albumOrder.end(), queue[i].id) - albumOrder.begin()));
    EXPECT_TRUE(std::is_sorted(albumPositions.begin(), albumPositions.end()));
    EXPECT_EQ(albumPositions.size(), 5u);
    EXPECT_EQ(queue.back().track.id().rawValue, "t9");
}

TEST_F(PlayerTransportTest, clearingWithShuffleOnTrimsTheOriginToWhatIsLeft)
{
    startAlbum(4);
    player->setShuffle(true);
    // The remembered order must lose the cleared entries too. Otherwise switching shuffle off
    // would work from ids that the queue no longer holds.
    player->clearUpcoming();
    ASSERT_TRUE(player->shuffleOrigin());
    EXPECT_EQ(*player->shuffleOrigin(), std::vector<QUuid>{player->queue()[0].id});
    const int64_t revision = player->queueRevision();
    player->setShuffle(false);
    EXPECT_EQ(player->queueRevision(), revision); // nothing upcoming to reorder
}

TEST_F(PlayerTransportTest, repeatOnePlansTheCurrentEntryAgainAndRepeatCyclesBack)
{
    startAlbum(3);
    player->setRepeat(RepeatMode::one);
    settle();
    // Two slots and not three: the current entry and its own repetition. The entry id is the same
    // in both while the tokens differ, so an engine event can be tied to the right one of the two
    // plays.
    ASSERT_EQ(player->window().size(), 2u);
    EXPECT_EQ(player->window()[0].entryID, player->window()[1].entryID);
    EXPECT_NE(player->window()[0].token, player->window()[1].token);
    EXPECT_TRUE(engine->commands().back().ends_with("gapless"));
    // Starts the cycle from a known mode. From off it goes to all, then one, then off again.
    player->setRepeat(RepeatMode::off);
    for (const RepeatMode expected : {RepeatMode::all, RepeatMode::one, RepeatMode::off}) {
        player->cycleRepeat();
        EXPECT_EQ(player->repeatMode(), expected);
    }
}

// --- radio and autoplay ----------------------------------------------------------------------------------

TEST_F(PlayerTransportTest, aRadioAsksForOneMoreBatchOnceFiveEntriesAreLeftLeavingOutWhatItHolds)
{
    startAlbumRadio(album(7), 9);
    EXPECT_EQ(server->callCount(albumRadioMix), 1u); // six left: no refill yet

    // The next batch repeats a queued track, and one of its own.
    server->answer(albumRadioMix, std::vector<Track>{track(3), track(8), track(8), track(9)});
    // With t1 current, six entries are left, one above the limit, so the start event alone must
    // not send a request.
    emitAndSettle([&] { engine->emitStarted(player->window()[0].token); });
    EXPECT_EQ(server->callCount(albumRadioMix), 1u);
    emitAndSettle([&] { engine->emitStarted(player->window()[1].token); }); // five left
    // Of the four tracks offered, t3 is already queued and the second t8 repeats the first, so two
    // are added and seven become nine.
    ASSERT_TRUE(runEventsUntil([&] { return player->queue().size() >= 9; }));
    spin();
    EXPECT_EQ(server->callCount(albumRadioMix), 2u);
    auto titles = queueTitles();
    // The order within a refill is not part of what is tested, so only the part behind the first
    // seven is sorted. Those seven must still stand as they were.
    std::sort(titles.begin() + 7, titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9"}));
    EXPECT_FALSE(player->noMoreSimilar());
    // Radio refills are ordinary queue entries. The autoplay mark belongs to suggestions that
    // follow a queue the user put together.
    EXPECT_TRUE(
        std::none_of(player->queue().begin(), player->queue().end(), [](const QueueEntry &e) { return e.isAutoplay; }));
}

TEST_F(PlayerTransportTest, aRadioThatBringsNothingNewEndsWithNoMoreSimilarTracks)
{
    startAlbumRadio(album(2), 3);
    // One entry is left after t1, below the limit of five, so the refill goes out without waiting
    // for playback. The scripted answer is still t1 and t2, both already held, so nothing new
    // comes in.
    ASSERT_TRUE(runEventsUntil([&] { return player->noMoreSimilar(); }));
    playTwoThrough();
    // The first batch and the one fruitless refill. Playing both tracks through does not send
    // further requests, so a dry radio does not keep asking at each new track.
    EXPECT_EQ(server->callCount(albumRadioMix), 2u); // it stayed dry
    EXPECT_EQ(player->notice(), std::optional<std::string>(Player::noMoreSimilarNotice));

    // Adding a track lets the radio try again.
    awaitBlocking(player->addToQueue({track(3)}));
    ASSERT_TRUE(runEventsUntil([&] { return server->callCount(albumRadioMix) == 3u; }));
}

TEST_F(PlayerTransportTest, autoplaySuggestsAfterTheQueueAndSkippingToOnePromotesItsPredecessors)
{
    // Two seeds are asked about, t1 and t2. Their answers t5 t6 t1 and t6 t7 come down to three
    // suggestions: t1 is already in the queue and the second t6 is a repeat.
    enableAutoplay();
    serve(album(7));
    server->answer("instantMix track:t1 30", std::vector<Track>{track(5), track(6), track(1)});
    server->answer("instantMix track:t2 30", std::vector<Track>{track(6), track(7)});
    makePlayer();
    play(album(2));
    ASSERT_TRUE(runEventsUntil([&] { return player->autoplayUpcoming().size() == 3u; }));
    spin();
    std::vector<std::string> suggested;
    for (const auto &entry : player->autoplayUpcoming()) {
        suggested.push_back(entry.track.id().rawValue);
        EXPECT_TRUE(entry.isAutoplay);
    }
    // Sorted because the order of the suggestions is left open; only the set is compared.
    std::sort(suggested.begin(), suggested.end());
    EXPECT_EQ(suggested, (std::vector<std::string>{"t5", "t6", "t7"}));
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t2"}));

    // Copies, because the skip below takes these entries out of the suggestion list they are read
    // from.
    const auto firstSuggestion = player->autoplayUpcoming()[0];
    const auto secondSuggestion = player->autoplayUpcoming()[1];
    player->skipTo(secondSuggestion.id);
    ASSERT_TRUE(runEventsUntil([&] { return player->currentIndex() == std::optional<int64_t>(3); }));
    ASSERT_EQ(player->queue().size(), 4u);
    // Skipping to the second suggestion also brings in the first, which lands before it at index
    // 2. Going back from the chosen track therefore reaches the suggestion that was passed over.
    // Both keep their entry ids, and of three suggestions one remains.
    EXPECT_EQ(player->queue()[2].id, firstSuggestion.id);
    EXPECT_EQ(player->queue()[3].id, secondSuggestion.id);
    EXPECT_FALSE(player->queue()[3].isAutoplay);
    EXPECT_EQ(player->autoplayUpcoming().size(), 1u);

    // With repeat all the queue begins again after its last entry, so the suggestions meant to
    // follow it are dropped.
    player->setRepeat(RepeatMode::all);
    EXPECT_TRUE(player->autoplayUpcoming().empty());
}

TEST_F(PlayerTransportTest, aRefillAnsweredAfterAnotherPlayStartedIsDropped)
{
    serve(album(8));
    server->answer(albumRadioMix, album(2));
    makePlayer();
    server->hold(albumRadioMix);
    auto starting = player->startRadio(albumRadio, PlayContext{"Radio"}, false);
    server->release(albumRadioMix);
    awaitBlocking(std::move(starting));
    // Makes sure that no request for the first batch is still waiting before the answer under the
    // same key is changed.
    ASSERT_TRUE(runEventsUntil([&] { return server->waitingCount(albumRadioMix) == 0; }));
    // The refill (one entry left) waits; meanwhile an album starts.
    server->answer(albumRadioMix, std::vector<Track>{track(8)});
    server->hold(albumRadioMix);
    player->refillIfNeeded();
    // Replaces the radio's queue while a request made for it may still be open. The batch belongs
    // to the old queue, and had it been taken in, t8 would stand after t6.
    awaitBlocking(player->play({track(5), track(6)}, 0, false, std::nullopt, false));
    server->release(albumRadioMix);
    spin();
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t5", "t6"}));
}

// --- lyrics ----------------------------------------------------------------------------------------

TEST_F(PlayerTransportTest, lyricsArriveOrAreReportedMissingOrUnavailable)
{
    // The two kinds differ only in whether a line has a time. Plain lyrics are a full answer and
    // not a failure.
    const Lyrics synced{{{"one", 0.5}, {"two", 3.0}}};
    const Lyrics plain{{{"one", std::nullopt}, {"two", std::nullopt}}};
    struct Case {
        const char *name;
        std::optional<Lyrics> answer;
        std::optional<ServerError> failure;
        std::optional<Lyrics> lyrics;
        bool unavailable;
        size_t signOuts;
    };
    // An empty answer and a 404 both mean that the track has no lyrics, so neither counts as
    // unavailable. A server that cannot be reached or that fails leaves the question open and
    // does. An unauthorized answer is neither: it leads to a sign-out.
    const std::vector<Case> cases{
        {"synced", synced, std::nullopt, synced, false, 0},
        {"plain", plain, std::nullopt, plain, false, 0},
        {"none", std::nullopt, std::nullopt, std::nullopt, false, 0},
        {"404", std::nullopt, ServerError::notFound(), std::nullopt, false, 0},
        {"unreachable", std::nullopt, ServerError::unreachable(), std::nullopt, true, 0},
        {"failure", std::nullopt, ServerError::other(), std::nullopt, true, 0},
        {"unauthorized", std::nullopt, ServerError::unauthorized(), std::nullopt, false, 1},
    };
    for (const auto &c : cases) {
        engine = std::make_shared<FakeAudioEngine>();
        server = std::make_shared<ScriptedMusicServer>();
        // The list belongs to the fixture and would otherwise carry the sign-outs of one case into
        // the next.
        signOuts.clear();
        serve(album(1));
        server->answer("lyrics t1", c.answer);
        if (c.failure)
            server->fail("lyrics t1", *c.failure);
        makePlayer();
        play(album(1));
        // Either event ends the wait, since the unauthorized case shows itself by its sign-out and
        // the others by the end of loading.
        ASSERT_TRUE(runEventsUntil([&] { return !player->isLoadingLyrics() || !signOuts.empty(); })) << c.name;
        EXPECT_EQ(player->lyrics(), c.lyrics) << c.name;
        EXPECT_EQ(player->lyricsUnavailable(), c.unavailable) << c.name;
        EXPECT_EQ(signOuts.size(), c.signOuts) << c.name;
        EXPECT_EQ(server->callCount("lyrics t1"), 1u) << c.name;
    }
}

TEST_F(PlayerTransportTest, lyricsAreAskedOncePerTrackAgainAfterAFailureAndALateAnswerChangesNothing)
{
    serve(album(2));
    // Held before play(), because starting a track asks for its lyrics without further calls.
    server->hold("lyrics t1");
    makePlayer();
    play(album(2));
    player->loadLyrics(); // on its way already
    EXPECT_EQ(server->callCount("lyrics t1"), 1u);
    EXPECT_TRUE(player->isLoadingLyrics());

    // The next track becomes current; the first one's late answer is ignored.
    server->answer("lyrics t2", std::optional<Lyrics>(Lyrics{{{"second", std::nullopt}}}));
    // Lets the second track be planned before next() moves to it, so that the move is not itself
    // waiting for a source.
    settle();
    player->next();
    // Only the lyrics of t2 can end this wait, as those of t1 are still held.
    ASSERT_TRUE(runEventsUntil([&] { return player->lyrics().has_value(); }));
    server->answer("lyrics t1", std::optional<Lyrics>(Lyrics{{{"first", std::nullopt}}}));
    server->release("lyrics t1");
    spin();
    EXPECT_EQ(player->lyrics()->lines[0].text, "second");

    // A track whose lyrics could not be had is asked for again.
    serve({track(3)});
    server->fail("lyrics t3", ServerError::unreachable());
    awaitBlocking(player->play({track(3)}, 0, false, std::nullopt, false));
    ASSERT_TRUE(runEventsUntil([&] { return player->lyricsUnavailable(); }));
    EXPECT_EQ(server->callCount("lyrics t3"), 1u);
    // A failed request does not count as asked, so this call sends a new one, while the call made
    // earlier with a request on its way sent nothing. The count is read straight after, so the
    // request goes out within loadLyrics().
    player->loadLyrics();
    EXPECT_EQ(server->callCount("lyrics t3"), 2u);
}

// --- now playing, media commands and sleep ---------------------------------------------------------------

class FakeCovers final : public CoverImages {
public:
    // Paints a small picture and keeps it as PNG bytes. Only the path of the cover file is put
    // together here; no file is written, which is enough because the tests compare the URL alone.
    explicit FakeCovers(QString folder) : m_file(QDir(folder).filePath("cover.png"))
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        // The buffer writes straight into the member's byte array, so nothing has to be copied out
        // when the save is done.
        QBuffer buffer(&m_bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // Takes the URL by value so that the coroutine has its own copy and does not depend on the
    // caller's. Each request is noted, which lets the test count the fetches.
    QCoro::Task<QByteArray> imageData(QUrl url) override
    {
        asked.push_back(url);
        co_return m_bytes;
    }
    std::optional<QUrl> imageFile(const QUrl &) const override { return QUrl::fromLocalFile(m_file); }
    std::vector<QUrl> asked;

private:
    QString m_file;
    QByteArray m_bytes;
};

TEST_F(PlayerTransportTest, theNowPlayingInformationFollowsTheTrackTheStateAndTheCover)
{
    auto covers = std::make_shared<FakeCovers>(folder.path());
    // Has to be set before makePlayer(), which builds the Player with it.
    artwork = covers;
    auto tracks = album(2);
    // Both tracks get the same artwork, the condition for the second one to keep the cover without
    // a new fetch.
    for (auto &t : tracks) {
        t.setArtist("Artist");
        t.setAlbumTitle("Album");
        t.setArtwork(Artwork{ItemID::jellyfin("a"), "tag"});
    }
    serve(tracks);
    makePlayer();
    EXPECT_EQ(player->nowPlayingState(), NowPlayingState::stopped);
    play(tracks);
    ASSERT_TRUE(player->nowPlaying());
    EXPECT_EQ(player->nowPlaying()->title, "Track 1");
    EXPECT_EQ(player->nowPlaying()->artist, std::optional<std::string>("Artist"));
    EXPECT_EQ(player->nowPlaying()->durationSeconds, std::optional<double>(200));
    EXPECT_EQ(player->nowPlaying()->entry, player->queue()[0].id);
    // The text is there as soon as play() returns, while the cover follows later because it is
    // fetched on its own.
    ASSERT_TRUE(runEventsUntil([&] { return player->nowPlaying()->cover.has_value(); }));
    EXPECT_EQ(player->nowPlaying()->cover, QUrl::fromLocalFile(QDir(folder.path()).filePath("cover.png")));

    struct StateCase {
        AudioEngineState engine;
        NowPlayingState shown;
        double rate;
    };
    // A waiting engine makes no sound, so it is shown as paused with a rate of 0. With a rate of 1
    // a display that counts the time by itself would run ahead of the music.
    for (const auto &c : std::vector<StateCase>{{AudioEngineState::playing, NowPlayingState::playing, 1},
                                                {AudioEngineState::waiting, NowPlayingState::paused, 0},
                                                {AudioEngineState::paused, NowPlayingState::paused, 0}}) {
        engine->setState(c.engine);
        spin();
        EXPECT_EQ(player->nowPlayingState(), c.shown);
        EXPECT_EQ(player->nowPlaying()->rate, c.rate);
    }
    // The next track of the album keeps the cover without fetching it again.
    settle();
    player->next();
    EXPECT_EQ(player->nowPlaying()->title, "Track 2");
    EXPECT_TRUE(player->nowPlaying()->cover.has_value());
    // Still the single request made for the first track, although the second one shows its cover
    // at once.
    EXPECT_EQ(covers->asked.size(), 1u);

    player->shutdown();
    EXPECT_FALSE(player->nowPlaying());
    EXPECT_EQ(player->nowPlayingState(), NowPlayingState::stopped);
}

TEST_F(PlayerTransportTest, mediaCommandsMapToTheTransport)
{
    startAlbum(3);
    struct Case {
        MediaCommand command;
        std::string engineCommand;
    };
    // The toggle depends on the engine's state. It comes right after play in the list, so it has
    // to pause.
    engine->setState(AudioEngineState::playing);
    for (const auto &c : std::vector<Case>{{{MediaCommand::Kind::pause}, "pause"},
                                           {{MediaCommand::Kind::play}, "play"},
                                           {{MediaCommand::Kind::togglePlayPause}, "pause"},
                                           {MediaCommand::seek(12), "seek 12"},
                                           {{MediaCommand::Kind::next}, "play"}}) {
        engine->clearCommands();
        player->handleMediaCommand(c.command);
        ASSERT_FALSE(engine->commands().empty());
        // Only the last command is compared, because a media command may send more than one: next
        // sends the jump first and then play.
        EXPECT_EQ(engine->commands().back(), c.engineCommand);
    }
}

TEST_F(PlayerTransportTest, theComputerGoingToSleepPausesThisDevice)
{
    startAlbum(1);
    engine->setState(AudioEngineState::playing);
    engine->clearCommands();
    player->pauseForSleep();
    EXPECT_EQ(engine->commands(), std::vector<std::string>{"pause"});
}

TEST_F(PlayerTransportTest, theRouteAndSleepWatchesReachThePlayerUntilShutdown)
{
    Player::Services::RouteHandler onRoute;
    std::function<void()> onSleep;
    std::weak_ptr<void> routeWatch;
    std::weak_ptr<void> sleepWatch;
    serve(album(1));
    makePlayer(); // a first Player without watches: none is made
    player.reset();
    // Built by hand and not with makePlayer(), as the two watch functions have to be given to the
    // Player when it is made.
    Player::Services services;
    services.engine = engine;
    services.server = server;
    services.clock = [this] { return now; };
    services.tickClock = ticks;
    services.defaults = defaults;
    // The Player gets the only owning pointer to the watch and the test keeps a weak one. The weak
    // pointer expires at the moment the Player lets go, which is how the end of the watch is seen.
    services.watchRoute = [&](Player::Services::RouteHandler handler) {
        onRoute = std::move(handler);
        auto watch = std::make_shared<int>(0);
        routeWatch = watch;
        return std::shared_ptr<void>(watch);
    };
    services.watchSleep = [&](std::function<void()> handler) {
        onSleep = std::move(handler);
        auto watch = std::make_shared<int>(0);
        sleepWatch = watch;
        return std::shared_ptr<void>(watch);
    };
    player = std::make_unique<Player>(std::move(services));
    // Both handlers must have been handed over during construction, before anything is played.
    ASSERT_TRUE(onRoute && onSleep);
    const OutputRoute headphones{OutputRoute::Kind::headphones, std::nullopt};
    int routeSignals = 0;
    QObject::connect(player.get(), &Player::systemRouteChanged, [&] { ++routeSignals; });
    onRoute(headphones);
    onRoute(headphones); // the same route: no signal
    EXPECT_EQ(player->systemRoute(), std::optional(headphones));
    // Two calls with an equal route give one signal, so the Player compares the new route with the
    // one it has before it signals.
    EXPECT_EQ(routeSignals, 1);
    play(album(1));
    engine->clearCommands();
    onSleep();
    EXPECT_EQ(engine->commands(), std::vector<std::string>{"pause"});
    player->shutdown();
    // The Player object still exists here, so it is shutdown() and not the destructor that gives
    // up the watches.
    EXPECT_TRUE(routeWatch.expired());
    EXPECT_TRUE(sleepWatch.expired());
}

// A lock source whose answers come at once or when the test says.
class FakeSleepLocks final : public SleepLocks {
public:
    // Counts every request, whether it is answered now or later. A deferred request keeps its
    // callback, which the test calls when it wants the lock to be granted.
    void takeDelayLock(std::function<void(std::shared_ptr<void>)> done) override
    {
        ++taken;
        if (answerAtOnce)
            done(newLock());
        else
            waiting.push_back(std::move(done));
    }
    // Only a weak pointer stays here, so the lock lives just as long as the receiver keeps it, and
    // an expired pointer means that it was let go.
    std::shared_ptr<void> newLock()
    {
        auto lock = std::make_shared<int>(0);
        last = lock;
        return lock;
    }
    int taken = 0;
    bool answerAtOnce = true;
    std::weak_ptr<void> last;
    std::vector<std::function<void(std::shared_ptr<void>)>> waiting;
};

TEST(SleepWatcherTest, pausesBeforeLettingTheSleepLockGoAndTakesANewOneOnWaking)
{
    auto locks = std::make_shared<FakeSleepLocks>();
    bool lockHeldWhilePausing = false;
    int pauses = 0;
    // Looks at the lock from inside the pause callback. Checking after prepareForSleep() would
    // only show that the lock is gone, not that it was still held while the pause ran.
    SleepWatcher watcher(locks, [&] {
        ++pauses;
        lockHeldWhilePausing = !locks->last.expired();
    });
    EXPECT_TRUE(watcher.holdsLock());
    watcher.prepareForSleep(true);
    EXPECT_EQ(pauses, 1);
    EXPECT_TRUE(lockHeldWhilePausing);
    EXPECT_TRUE(locks->last.expired());
    watcher.prepareForSleep(false);
    // One lock was taken when the watcher was made and one on waking. The first was let go for the
    // sleep, so the next sleep needs its own.
    EXPECT_EQ(locks->taken, 2);
    EXPECT_TRUE(watcher.holdsLock());
}

TEST(SleepWatcherTest, aLockGrantedAfterSleepWasAnnouncedIsNotKept)
{
    auto locks = std::make_shared<FakeSleepLocks>();
    // Set before the watcher is made, since it asks for its first lock right in its constructor.
    locks->answerAtOnce = false;
    SleepWatcher watcher(locks, [] {});
    watcher.prepareForSleep(true);
    // Still the constructor's request alone: announcing the sleep does not ask for another lock.
    ASSERT_EQ(locks->waiting.size(), 1u);
    // The lock is passed on as a temporary, so after this line it exists only if the watcher kept
    // it. Keeping it would hold up a sleep that has already been announced.
    locks->waiting.front()(locks->newLock());
    EXPECT_FALSE(watcher.holdsLock());
    EXPECT_TRUE(locks->last.expired());
}

} // namespace

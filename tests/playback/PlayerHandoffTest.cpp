// The Player as the device a queue is handed to: taking over a handed queue, giving it back, moving
// upcoming entries by token, stopping here while keeping the queue, and the values a player publishes.
#include "tests/playback/PlayerFixture.h"
#include "tests/playback/RemoteFakes.h"

#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Adds a builder for handed queues and two ways to read the outcome: the queue as entry tokens and
// the engine's load commands. Since tokens are fixed per number, an expected queue can be written
// as entryTokens({1, 3, 4}).
class PlayerHandoffTest : public PlayerFixture {
protected:
    // A handoff of tracks t1...tn with their fixed tokens.
    static QueueHandoff handoffOf(int n, int64_t current)
    {
        // Entry i lands at index i - 1, so handoffOf(4, 1) has t2 as its current entry. The index
        // is not checked here, and the fields not set keep their defaults until a test changes
        // them.
        QueueHandoff handoff;
        for (int i = 1; i <= n; ++i)
            handoff.entries.push_back(RemoteEntry{entryToken(i), track(i)});
        handoff.currentIndex = current;
        return handoff;
    }

    std::vector<QUuid> queueTokens() const
    {
        // Reads the entries' own ids rather than the track ids that queueTitles() gives, which
        // shows that a handed entry keeps its token in the new queue.
        std::vector<QUuid> tokens;
        for (const auto &entry : player->queue())
            tokens.push_back(entry.id);
        return tokens;
    }

    std::vector<std::string> loads() const
    {
        std::vector<std::string> found;
        // The commands stay whole and in order: the number of them tells how often something was
        // loaded, and the text after the prefix tells which item and how it starts. Emptying the
        // engine's commands empties this list too.
        for (const auto &command : engine->commands())
            if (command.starts_with("load "))
                found.push_back(command);
        return found;
    }
};

// Starts from a player with a streamed album, so there is a state to damage. The reference values
// are taken once before the loop, so a change made by one round also fails the rounds after it.
TEST_F(PlayerHandoffTest, aHandoffWithoutAValidCurrentIndexChangesNothing)
{
    startAlbum(3);
    const auto queueBefore = player->queue();
    const auto revisionBefore = player->revision();
    const auto queueRevisionBefore = player->queueRevision();
    const auto targetBefore = player->remoteTarget();
    const size_t commandsBefore = engine->commands().size();
    // All four handed tracks have working plans, so a refusal can only come from the index and not
    // from a failed request.
    serve(album(4));
    // With four entries the valid indexes are 0 to 3, so this tries a missing index, one below the
    // range and one just past its end.
    for (const std::optional<int64_t> index :
         {std::optional<int64_t>(), std::optional<int64_t>(-1), std::optional<int64_t>(4)}) {
        auto handoff = handoffOf(4, 0);
        handoff.currentIndex = index;
        // Differs from the player's own mode, off, so the check below would notice a mode taken
        // over before the index was judged.
        handoff.repeatMode = RepeatMode::all;
        awaitBlocking(player->takeOver(handoff));
        EXPECT_EQ(player->queue(), queueBefore);
        EXPECT_EQ(player->queueRevision(), queueRevisionBefore);
        EXPECT_EQ(player->revision(), revisionBefore);
        EXPECT_EQ(player->repeatMode(), RepeatMode::off);
        EXPECT_EQ(player->remoteTarget(), targetBefore);
        EXPECT_EQ(engine->commands().size(), commandsBefore);
    }
}

// Each case hands over t1 to t4 with t2 current at position 42.5 and checks which entry the engine
// was told to load. The position belongs to t2 alone: when t2 cannot be planned, the search moves
// on to t3, which starts at 0 and plays even though those two handoffs are paused.
TEST_F(PlayerHandoffTest, aHandedQueuePlaysFromItsCurrentEntryOrTheNextPlayableOne)
{
    struct Case {
        std::string name;
        bool isPlaying;
        bool counted;
        std::vector<std::pair<int, ServerError>> failures; // track number, failure of its plan
        std::vector<QUuid> queue;
        int current;         // track number now current
        int64_t index;       // its index in the queue
        std::string loadEnd; // how the engine was told to start
        std::optional<std::string> notice;
        // The mark is expected only when the counted entry is itself the one loaded. In the case
        // where t2 is gone the handoff says counted, yet t3 must not inherit it.
        std::optional<QUuid> alreadyCounted;
    };
    // The last two cases differ in what becomes of t2. When the server no longer has it, it leaves
    // the queue, so t3 is current at index 1 of three entries; when it is merely unreachable it
    // stays, so t3 is current at index 2 of four.
    const std::vector<Case> cases{
        {"playing at the position",
         true,
         false,
         {},
         entryTokens({1, 2, 3, 4}),
         2,
         1,
         "0 play 42.5",
         std::nullopt,
         std::nullopt},
        {"paused at the position",
         false,
         false,
         {},
         entryTokens({1, 2, 3, 4}),
         2,
         1,
         "0 pause 42.5",
         std::nullopt,
         std::nullopt},
        {"counted current entry",
         true,
         true,
         {},
         entryTokens({1, 2, 3, 4}),
         2,
         1,
         "0 play 42.5",
         std::nullopt,
         entryToken(2)},
        {"current entry gone from the server",
         false,
         true,
         {{2, ServerError::notFound()}},
         entryTokens({1, 3, 4}),
         3,
         1,
         "0 play 0",
         "Skipped a track that could not be fetched.",
         std::nullopt},
        {"current entry unreachable",
         false,
         false,
         {{2, ServerError::unreachable()}},
         entryTokens({1, 2, 3, 4}),
         3,
         2,
         "0 play 0",
         Player::unreachableNotice,
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The doubles must be replaced before makePlayer(), which passes the present pointers to
        // the new Player. A fresh engine also starts without commands, so the single expected load
        // belongs to this case.
        engine = std::make_shared<FakeAudioEngine>();
        server = std::make_shared<ScriptedMusicServer>();
        serve(album(4));
        for (const auto &[n, error] : c.failures)
            server->fail("playbackPlan t" + std::to_string(n), error);
        makePlayer();
        auto handoff = handoffOf(4, 1);
        handoff.position = 42.5;
        handoff.isPlaying = c.isPlaying;
        handoff.currentCounted = c.counted;
        handoff.context = PlayContext{"Album", HistorySubject::album(ItemID::jellyfin("a"))};
        handoff.repeatMode = RepeatMode::one;
        awaitBlocking(player->takeOver(handoff));
        EXPECT_EQ(queueTokens(), c.queue);
        EXPECT_EQ(player->currentIndex(), std::optional(c.index));
        // An ASSERT leaves the test on failure, so the dereference below is not reached without a
        // current entry; the size check on the loads protects loads()[0] in the same way.
        ASSERT_TRUE(player->currentEntry());
        EXPECT_EQ(player->currentEntry()->id, entryToken(c.current));
        ASSERT_EQ(loads().size(), 1u);
        EXPECT_EQ(loads()[0], "load " + player->window().front().token.rawValue + " " + c.loadEnd);
        EXPECT_EQ(player->notice(), c.notice);
        EXPECT_EQ(player->alreadyCountedEntry(), c.alreadyCounted);
        EXPECT_FALSE(player->isLoading());
        EXPECT_EQ(player->repeatMode(), RepeatMode::one);
        EXPECT_EQ(player->playingFrom(), std::optional<std::string>("Album"));
        EXPECT_EQ(player->playingSubject(), handoff.context->subject);
        EXPECT_EQ(player->deliveredFormat(), player->window().front().delivered);
        // A take-over is not a new start of the context: nothing goes to the listening history.
        EXPECT_TRUE(history->entries.empty());
        for (const auto &entry : player->queue())
            EXPECT_FALSE(entry.isAutoplay);
    }
}

TEST_F(PlayerHandoffTest, shuffleFollowsTheHandoffAndItsPutBackOrder)
{
    struct Case {
        bool shuffle;
        std::optional<std::vector<QUuid>> putBack;
        std::optional<std::vector<QUuid>> origin;
    };
    // The shuffle flag decides first. With shuffle on, the handed put-back order becomes the
    // origin, or the handed queue order 1, 2, 3 if none came; with shuffle off, a handed order
    // such as 3, 1, 2 is ignored.
    const std::vector<Case> cases{
        {true, std::nullopt, entryTokens({1, 2, 3})},
        {true, entryTokens({3, 1, 2}), entryTokens({3, 1, 2})},
        {false, entryTokens({3, 1, 2}), std::nullopt},
        {false, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        engine = std::make_shared<FakeAudioEngine>();
        serve(album(3));
        makePlayer();
        auto handoff = handoffOf(3, 0);
        handoff.shuffle = c.shuffle;
        handoff.putBackOrder = c.putBack;
        awaitBlocking(player->takeOver(handoff));
        // The origin column also gives the expected flag: an origin exists exactly in the rows
        // where shuffle is on.
        EXPECT_EQ(player->shuffle(), c.origin.has_value());
        EXPECT_EQ(player->shuffleOrigin(), c.origin);
        EXPECT_EQ(player->putBackOrder(), c.origin);
    }
}

TEST_F(PlayerHandoffTest, aHandedQueueWithNothingPlayableKeepsWhatPlaysAndSaysWhy)
{
    struct Case {
        ServerError failure;
        std::optional<std::string> notice;
        bool signsOut;
    };
    const std::vector<Case> cases{
        {ServerError::notFound(), Player::couldNotPlayNotice, false},
        {ServerError::unreachable(), Player::unreachableNotice, false},
        {ServerError::unauthorized(), std::nullopt, true},
    };
    for (const auto &c : cases) {
        engine = std::make_shared<FakeAudioEngine>();
        server = std::make_shared<ScriptedMusicServer>();
        // The Player's error callback appends to this fixture member, so errors left from an
        // earlier case would spoil the count below.
        signOuts.clear();
        startAlbum(2);
        const auto queueBefore = player->queue();
        const auto indexBefore = player->currentIndex();
        const size_t loadsBefore = loads().size();
        // t7 and t8 are the whole handed queue and both fail, so the search runs out of entries,
        // while the album of t1 and t2 that already plays keeps its working plans.
        for (int n = 7; n <= 8; ++n)
            server->fail("playbackPlan t" + std::to_string(n), c.failure);
        QueueHandoff handoff;
        handoff.entries = {RemoteEntry{entryToken(7), track(7)}, RemoteEntry{entryToken(8), track(8)}};
        handoff.currentIndex = 0;
        handoff.repeatMode = RepeatMode::all;
        awaitBlocking(player->takeOver(handoff));
        EXPECT_EQ(player->queue(), queueBefore);
        EXPECT_EQ(player->currentIndex(), indexBefore);
        EXPECT_EQ(loads().size(), loadsBefore);
        EXPECT_EQ(player->notice(), c.notice);
        // Both plans would fail as unauthorized, yet a single error may reach the callback, and
        // the user gets no notice for it.
        EXPECT_EQ(signOuts.size(), c.signsOut ? 1u : 0u);
        EXPECT_FALSE(player->isLoading());
        // The repeat mode was taken before the search.
        EXPECT_EQ(player->repeatMode(), RepeatMode::all);
    }
}

TEST_F(PlayerHandoffTest, aSecondTakeOverSupersedesTheFirstAndOwnsTheLoadingFlag)
{
    serve(album(4));
    // The held answers stop each take-over at its first plan request: t1 for the first, whose
    // index is 0, and t3 for the second, whose index is 2. The test can then let them finish in a
    // chosen order.
    server->hold("playbackPlan t1");
    server->hold("playbackPlan t3");
    makePlayer();
    // Not awaited yet, so the call is left waiting for its held plan, with the loading flag
    // already set. The task is kept so that it can be awaited once the plan is released.
    auto first = player->takeOver(handoffOf(2, 0));
    EXPECT_TRUE(player->isLoading());
    auto secondHandoff = handoffOf(4, 2);
    auto second = player->takeOver(secondHandoff);
    // The older call is finished first, while the newer one still waits. If it cleared the loading
    // flag or installed its queue on the way out, the checks below would show it.
    server->release("playbackPlan t1");
    awaitBlocking(std::move(first));
    // The first gave up without touching anything, and the second is still loading.
    EXPECT_TRUE(player->isLoading());
    EXPECT_TRUE(player->queue().empty());
    EXPECT_TRUE(loads().empty());
    server->release("playbackPlan t3");
    awaitBlocking(std::move(second));
    EXPECT_FALSE(player->isLoading());
    EXPECT_EQ(queueTokens(), entryTokens({1, 2, 3, 4}));
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(2));
    // One load over the life of the engine proves that the superseded call loaded nothing, even
    // briefly.
    EXPECT_EQ(loads().size(), 1u);
}

TEST_F(PlayerHandoffTest, aLaterPlaySupersedesATakeOverStillLooking)
{
    serve(album(3));
    // t9 is not in the handed queue, so the queue's content alone tells which of the two calls
    // won.
    serve({track(9)});
    server->hold("playbackPlan t1");
    makePlayer();
    auto takeOver = player->takeOver(handoffOf(3, 0));
    // The later play runs to its end while the take-over still waits for t1. When that plan
    // arrives the take-over must notice that it is outdated, and the one load counted below is
    // that of t9.
    awaitBlocking(player->play({track(9)}, 0, false, std::nullopt, false));
    server->release("playbackPlan t1");
    awaitBlocking(std::move(takeOver));
    EXPECT_EQ(queueTitles(), std::vector<std::string>{"t9"});
    EXPECT_EQ(loads().size(), 1u);
    EXPECT_FALSE(player->isLoading());
}

TEST_F(PlayerHandoffTest, handingBackStopsAndEmptiesEverythingButTheNoticeAndRepeatMode)
{
    serve(album(3));
    makePlayer();
    auto handoff = handoffOf(3, 0);
    handoff.shuffle = true;
    handoff.repeatMode = RepeatMode::all;
    handoff.isPlaying = true;
    handoff.context = PlayContext{"Album"};
    awaitBlocking(player->takeOver(handoff));
    settle();
    // The engine has to report the item as started before there is a play session whose end
    // handBack() can report.
    emitAndSettle([&] { engine->emitStarted(player->window().front().token); });
    ASSERT_TRUE(player->active());
    // Waits for the first report before counting. Otherwise a late one could satisfy the wait for
    // the stop report further down, and the last report might then not be a stop.
    ASSERT_TRUE(runEventsUntil([&] { return !server->reports().empty(); }));
    const size_t reportsBefore = server->reports().size();
    // Emptied so that a "stop" found below was sent by handBack() and not by the earlier
    // take-over.
    engine->clearCommands();

    player->handBack();
    EXPECT_TRUE(player->queue().empty());
    EXPECT_FALSE(player->currentIndex());
    EXPECT_TRUE(player->autoplayUpcoming().empty());
    EXPECT_FALSE(player->shuffle());
    EXPECT_FALSE(player->shuffleOrigin());
    EXPECT_FALSE(player->playContext());
    EXPECT_FALSE(player->playingFrom());
    EXPECT_FALSE(player->formatBadge());
    EXPECT_FALSE(player->lyrics());
    EXPECT_TRUE(player->window().empty());
    EXPECT_FALSE(player->deliveredFormat());
    EXPECT_FALSE(player->putBackOrder());
    EXPECT_FALSE(player->nowPlaying());
    EXPECT_EQ(player->repeatMode(), RepeatMode::all);
    EXPECT_NE(std::find(engine->commands().begin(), engine->commands().end(), "stop"), engine->commands().end());
    // The item that played sends its stop report.
    ASSERT_TRUE(runEventsUntil([&] { return server->reports().size() > reportsBefore; }));
    EXPECT_EQ(server->reports().back().kind, "stop");
    EXPECT_EQ(player->remoteTarget().place, RemoteChoice::thisDevice());
}

TEST_F(PlayerHandoffTest, stoppingHereKeepsTheQueueAndEmptiesTheWindowAndTheCacheWindow)
{
    startAlbum(3);
    ASSERT_FALSE(player->window().empty());
    const auto queueBefore = player->queue();
    const auto indexBefore = player->currentIndex();
    const auto revisionBefore = player->revision();
    const auto epochBefore = player->epoch();
    // Set by hand so that the later check proves stopLocal() clears the mark, rather than finding
    // one that was not there.
    player->setAlreadyCountedEntry(player->queue()[0].id);
    // Any window found afterwards comes from stopLocal(). The pins need no clearing, because
    // setWindow() adds to both lists and the last pins therefore belong to the same call.
    cache->windows.clear();
    player->stopLocal();
    EXPECT_EQ(player->queue(), queueBefore);
    EXPECT_EQ(player->currentIndex(), indexBefore);
    EXPECT_FALSE(player->isLoading());
    EXPECT_TRUE(player->window().empty());
    EXPECT_TRUE(player->departed().empty());
    EXPECT_FALSE(player->alreadyCountedEntry());
    // Both counters must grow although the queue is equal to before; how far they grow is left
    // open.
    EXPECT_GT(player->revision(), revisionBefore);
    EXPECT_GT(player->epoch(), epochBefore);
    // Being the last command, the stop is also not followed by another load.
    EXPECT_EQ(engine->commands().back(), "stop");
    ASSERT_FALSE(cache->windows.empty());
    EXPECT_TRUE(cache->windows.back().empty());
    EXPECT_TRUE(cache->pins.back().empty());
}

TEST_F(PlayerHandoffTest, moveEntriesReordersUpcomingEntriesByToken)
{
    // Entry 1 is current; 2...6 are the upcoming entries A B C D E.
    struct Case {
        std::string name;
        std::vector<QUuid> tokens;
        std::optional<QUuid> after;
        std::vector<QUuid> queue;
    };
    // Moved entries keep their order in the queue, not the order they are named in. Naming 5 and 3
    // after 6 takes them out, which leaves 1, 2, 4, 6, and puts them back as 3, 5 behind 6.
    // Without a usable anchor, because it is missing, unknown or itself among the moved, they go
    // right behind the current entry, giving 1, 3, 5, 2, 4, 6. A named current entry is passed
    // over while the others still move.
    const std::vector<Case> cases{
        {"D B after E", entryTokens({5, 3}), entryToken(6), entryTokens({1, 2, 4, 6, 3, 5})},
        {"D B without anchor", entryTokens({5, 3}), std::nullopt, entryTokens({1, 3, 5, 2, 4, 6})},
        {"anchor not in the queue", entryTokens({5, 3}), entryToken(99), entryTokens({1, 3, 5, 2, 4, 6})},
        {"anchor among the moved", entryTokens({3, 5}), entryToken(5), entryTokens({1, 3, 5, 2, 4, 6})},
        {"the current entry stays", entryTokens({1, 4}), entryToken(6), entryTokens({1, 2, 3, 5, 6, 4})},
        {"A after B", entryTokens({2}), entryToken(3), entryTokens({1, 3, 2, 4, 5, 6})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        engine = std::make_shared<FakeAudioEngine>();
        serve(album(6));
        makePlayer();
        awaitBlocking(player->takeOver(handoffOf(6, 0)));
        player->moveEntries(c.tokens, c.after);
        EXPECT_EQ(queueTokens(), c.queue);
        EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(0));
    }
}

TEST_F(PlayerHandoffTest, aMoveNamingNoUpcomingEntryChangesNothing)
{
    serve(album(4));
    makePlayer();
    // Index 1 makes entry 2 current and leaves entry 1 behind it, so the list below covers a past
    // entry, the current one, an unknown token and no token at all.
    awaitBlocking(player->takeOver(handoffOf(4, 1)));
    const auto revisionBefore = player->queueRevision();
    for (const auto &named : {entryTokens({1}), entryTokens({2}), entryTokens({99}), std::vector<QUuid>{}}) {
        // The anchor is a real upcoming entry, so the tokens alone are the reason that nothing
        // moves. The unchanged queue revision shows that an empty move is not counted as a change.
        player->moveEntries(named, entryToken(4));
        EXPECT_EQ(queueTokens(), entryTokens({1, 2, 3, 4}));
        EXPECT_EQ(player->queueRevision(), revisionBefore);
    }
}

TEST_F(PlayerHandoffTest, aDeadPlayerTakesOverNothing)
{
    serve(album(2));
    makePlayer();
    // The object lives on after this call, so takeOver(), moveEntries() and handBack() can still
    // be called and must do nothing. The plans are scripted, so the empty queue is due to the
    // shutdown, and awaiting the take-over shows that its task still completes.
    player->shutdown();
    awaitBlocking(player->takeOver(handoffOf(2, 0)));
    player->moveEntries(entryTokens({2}), std::nullopt);
    player->handBack();
    EXPECT_TRUE(player->queue().empty());
    EXPECT_TRUE(loads().empty());
}

} // namespace

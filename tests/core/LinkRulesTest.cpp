// The pure rules of the play-on link: command age, silence steps, reconnect delays, state acceptance,
// keeping the queue, the position at a date, the hand-off from a state and play counting.
#include "LinkSamples.h"

#include "OstrelCore/link/ReceivedPlayerState.h"
#include "OstrelCore/link/RemoteSilenceStep.h"
#include "OstrelCore/link/RemoteTiming.h"

namespace ostrel {
namespace {

using namespace linksamples;

// The limit itself still counts as fresh: an age of exactly 10 gives false and 10.001 gives true.
// A command dated 30 s after the moment it is judged has a negative age and is fresh too, so a
// sender whose clock runs ahead does not have its commands refused.
TEST(LinkRulesTest, commandOlderThanTenSecondsIsStale)
{
    const Date sentAt{787104000};
    struct Case {
        double age;
        bool stale;
    };
    for (const Case c : {Case{0, false}, Case{9.999, false}, Case{10, false}, Case{10.001, true}, Case{3600, true},
                         Case{-30, false}}) {
        EXPECT_EQ(isCommandStale(sentAt, sentAt + c.age), c.stale) << c.age;
    }
}

// Each threshold belongs to the step it opens: 2.999 s is still none, 3 already asks for the
// state, 4.999 still does, and 5 is not reachable. Changing a comparison from "at least" to "more
// than" fails at 3 or 5.
TEST(LinkRulesTest, silenceSteps)
{
    struct Case {
        double seconds;
        RemoteSilenceStep step;
    };
    for (const Case c : {Case{0, RemoteSilenceStep::none}, Case{2.999, RemoteSilenceStep::none},
                         Case{3, RemoteSilenceStep::askForState}, Case{4.999, RemoteSilenceStep::askForState},
                         Case{5, RemoteSilenceStep::notReachable}, Case{600, RemoteSilenceStep::notReachable}}) {
        EXPECT_EQ(remoteSilenceStepFor(c.seconds), c.step) << c.seconds;
    }
}

// The delay starts at 0.5 s for attempt 0 and doubles, 1, 2, 4, until it stays at 8 from attempt 4
// on. Negative attempts get the first delay. The INT64 limits are there because doubling or
// shifting by the raw attempt number would overflow, so the number has to be bounded before it is
// used. Exact comparison is fine here, as these values are powers of two.
TEST(LinkRulesTest, reconnectDelays)
{
    struct Case {
        int64_t attempt;
        double seconds;
    };
    for (const Case c : {Case{-3, 0.5}, Case{0, 0.5}, Case{1, 1}, Case{2, 2}, Case{3, 4}, Case{4, 8}, Case{10, 8},
                         Case{1000, 8}, Case{INT64_MAX, 8}, Case{INT64_MIN, 0.5}}) {
        EXPECT_EQ(reconnectDelay(c.attempt), c.seconds) << c.attempt;
    }
}

// ---- acceptance ---------------------------------------------------------------------------------

TEST(LinkRulesTest, stateAcceptance)
{
    const ReceivedPlayerState received{deviceID, 4, "TAG", fullState()};
    auto olderApplied = fullState();
    // Adding -1 steps one second back. Only sentAt differs from the received state, so the cases
    // below test the order by sending time and not by elapsedAt.
    olderApplied.sentAt = received.state.sentAt + -1;
    auto newerApplied = fullState();
    newerApplied.sentAt = received.state.sentAt + 0.5;
    // Works on a copy, so the shared received value keeps version 1 for the other cases.
    const auto withVersion = [&](int64_t version) {
        auto r = received;
        r.state.version = version;
        return r;
    };
    struct Case {
        const char *name;
        ReceivedPlayerState state;
        std::optional<QUuid> target;
        int64_t generation;
        std::optional<std::string> tag;
        std::optional<PlayerState> lastApplied;
        bool accepted;
    };
    // Each rejected row differs from the accepted first row in a single value, so a failure points
    // at one condition. An equal sentAt is accepted, which lets the same state be applied twice;
    // only a strictly older one is refused. The tag comparison is case-sensitive ("tag" against
    // "TAG"), and a missing tag or target matches nothing.
    const std::vector<Case> cases = {
        {"everything matches, nothing applied yet", received, deviceID, 4, "TAG", std::nullopt, true},
        {"newer than the last applied", received, deviceID, 4, "TAG", olderApplied, true},
        {"exactly as old as the last applied", received, deviceID, 4, "TAG", fullState(), true},
        {"older than the last applied", received, deviceID, 4, "TAG", newerApplied, false},
        {"no target", received, std::nullopt, 4, "TAG", std::nullopt, false},
        {"another target", received, tokenA, 4, "TAG", std::nullopt, false},
        {"another generation", received, deviceID, 5, "TAG", std::nullopt, false},
        {"no account tag here", received, deviceID, 4, std::nullopt, std::nullopt, false},
        {"another account tag", received, deviceID, 4, "tag", std::nullopt, false},
        {"version 0", withVersion(0), deviceID, 4, "TAG", std::nullopt, false},
        {"version 2", withVersion(2), deviceID, 4, "TAG", std::nullopt, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.state.isAcceptable(c.target, c.generation, c.tag, c.lastApplied), c.accepted) << c.name;
    }
}

// ---- keeping the queue --------------------------------------------------------------------------

TEST(LinkRulesTest, stateWithoutQueueKeepsThePreviousQueueOfTheSameRevision)
{
    const PlayerState previous = fullState();
    auto next = fullState();
    next.queue.reset();
    // Differs from the 12.5 in previous, so the check below shows that the queue alone is carried
    // over and the other fields stay those of the new state.
    next.elapsed = 99;

    const auto kept = PlayerState::keepingQueue(next, previous);
    EXPECT_EQ(kept.queue, previous.queue);
    EXPECT_EQ(kept.elapsed, 99);

    // Revision 43 against 42: the old queue no longer describes the new state, so the result has
    // none rather than an outdated one.
    auto changed = next;
    changed.queueRevision += 1;
    EXPECT_FALSE(PlayerState::keepingQueue(changed, previous).queue.has_value());

    EXPECT_FALSE(PlayerState::keepingQueue(next, std::nullopt).queue.has_value());

    // The revisions match here, but there is no queue to take over, so it stays absent instead of
    // turning into an empty list.
    auto previousWithout = previous;
    previousWithout.queue.reset();
    EXPECT_FALSE(PlayerState::keepingQueue(next, previousWithout).queue.has_value());

    // A state that carries a queue, even an empty one, keeps its own.
    auto empty = next;
    empty.queue = std::vector<RemoteEntry>{};
    EXPECT_EQ(PlayerState::keepingQueue(empty, previous).queue, std::vector<RemoteEntry>{});
}

// ---- position -----------------------------------------------------------------------------------

TEST(LinkRulesTest, positionAtADate)
{
    // fullState: current entry A (643.5 s), elapsed 12.5 at elapsedAt, playing.
    const PlayerState playing = fullState();
    // Position is elapsed plus the time since elapsedAt, so the cases give their dates relative to
    // it: at + 10 yields 12.5 + 10 = 22.5.
    const Date at = playing.elapsedAt;
    auto paused = playing;
    paused.isPlaying = false;
    auto negativePaused = paused;
    negativePaused.elapsed = -4;
    auto beyondEnd = playing;
    // 640 + 60 would be 700, past the end of the 643.5 s track, so the cap decides the result.
    beyondEnd.elapsed = 640;
    auto missingToken = playing;
    // This token occurs only in the autoplay preview. The track is looked up in the queue, finds
    // nothing and so gives no cap: 12.5 + 1000 = 1012.5.
    missingToken.currentToken = tokenC;
    auto noQueue = playing;
    noQueue.queue.reset();
    // Zero is treated as an unknown length. Used as a cap, it would hold the position at 0 for
    // good.
    auto zeroDuration = playing;
    (*zeroDuration.queue)[0].track.setDuration(0.0);
    auto noDuration = playing;
    (*noDuration.queue)[0].track.setDuration(std::nullopt);
    struct Case {
        const char *name;
        // A reference, so every state in the table must be a named local that outlives the loop. A
        // temporary written into a row would be gone before position() is called.
        const PlayerState &state;
        Date date;
        double seconds;
    };
    // With elapsedAt 60 s ahead, a plain sum would give -47.5 and be raised to 0. The expected
    // 12.5 shows that negative time is dropped before adding, which is separate from the floor at
    // 0 that the paused -4 case checks.
    const std::vector<Case> cases = {
        {"playing moves with the date", playing, at + 10, 22.5},
        {"playing at elapsedAt", playing, at, 12.5},
        {"playing with elapsedAt in the future is as if paused", playing, at + -60, 12.5},
        {"paused does not move", paused, at + 1000, 12.5},
        {"never negative", negativePaused, at, 0},
        {"capped by the current track's duration", beyondEnd, at + 60, 643.5},
        {"a token missing from the queue leaves it uncapped", missingToken, at + 1000, 1012.5},
        {"no queue leaves it uncapped", noQueue, at + 1000, 1012.5},
        {"a zero duration leaves it uncapped", zeroDuration, at + 1000, 1012.5},
        {"no duration leaves it uncapped", noDuration, at + 1000, 1012.5},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(c.state.position(c.date), c.seconds) << c.name;
    }
}

// ---- hand-off -----------------------------------------------------------------------------------

TEST(LinkRulesTest, handoffFromAState)
{
    auto state = fullState();
    state.currentToken = tokenB;
    // Two seconds after elapsedAt while playing, so the position becomes 12.5 + 2 = 14.5, below
    // tokenB's 550 s. The index is the place of the current token in the queue, here 1.
    const auto handoff = state.handoff(state.elapsedAt + 2);
    ASSERT_TRUE(handoff.has_value());
    // The parentheses around the expected value are needed: the preprocessor does not group by
    // braces and would split the macro's arguments at the commas.
    EXPECT_EQ(*handoff, (QueueHandoff{
                            .entries = *state.queue,
                            .currentIndex = 1,
                            .position = 14.5,
                            .isPlaying = true,
                            .context = state.context,
                            .shuffle = true,
                            .putBackOrder = state.putBackOrder,
                            .repeatMode = RepeatMode::all,
                            .currentCounted = true,
                        }));

    // currentCounted is true for a paused state as well, so it does not follow isPlaying.
    auto paused = fullState();
    paused.isPlaying = false;
    EXPECT_TRUE(paused.handoff(paused.elapsedAt)->currentCounted);
    EXPECT_FALSE(paused.handoff(paused.elapsedAt)->isPlaying);

    auto missing = fullState();
    missing.currentToken = tokenC; // in the autoplay preview only
    EXPECT_FALSE(missing.handoff(missing.elapsedAt).has_value());
    // Without a current token there is no index to hand off, so the result is empty rather than
    // starting at entry 0.
    auto noToken = fullState();
    noToken.currentToken.reset();
    EXPECT_FALSE(noToken.handoff(noToken.elapsedAt).has_value());
    EXPECT_FALSE(minimalState().handoff(minimalState().elapsedAt).has_value());
}

// Only an equal second token stops the count. An absent one or a different one lets the play
// count, so the decision rests on the queue entry's token and not on the track.
TEST(LinkRulesTest, playCounting)
{
    EXPECT_TRUE(shouldCountPlay(tokenA, std::nullopt));
    EXPECT_TRUE(shouldCountPlay(tokenA, tokenB));
    EXPECT_FALSE(shouldCountPlay(tokenA, tokenA));
}

} // namespace
} // namespace ostrel

// The bridge's wait for the command layer on a manual clock: at once when there is one or nobody is
// signed in, one look per 0.1 s while signing in, and giving up right after the 100th sleep.
#include "tests/app/CommandsFixture.h"

#include "Ostrel/commands/PlaybackBridge.h"
#include "OstrelPlatform/async/TaskScope.h"

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

struct Outcome {
    bool finished = false;
    std::shared_ptr<SessionCommands> commands;
    std::optional<IntentFailure::Kind> failure;
    bool cancelled = false;
};

QCoro::Task<void> waitInto(std::shared_ptr<PlaybackBridge> bridge, CancelToken token, Outcome *out)
{
    try {
        out->commands = co_await bridge->sessionCommands(std::move(token));
    } catch (const IntentFailure &failure) {
        out->failure = failure.kind();
    } catch (const CancellationError &) {
        out->cancelled = true;
    }
    out->finished = true;
}

class PlaybackBridgeTest : public CommandsFixture {
protected:
    void start(CancelToken token = {}) { scope.start(waitInto(bridge, std::move(token), &outcome)); }
    // Moves the clock one look on; the sleeps armed so far.
    void look() { clock->advance(PlaybackBridge::lookInterval); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<PlaybackBridge> bridge = PlaybackBridge::create(clock);
    Outcome outcome;
    TaskScope scope;
};

TEST_F(PlaybackBridgeTest, aSignedOutApplicationFailsAtOnce)
{
    bridge->applyAccount(false);
    start();
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.failure, IntentFailure::Kind::signedOut);
    EXPECT_EQ(clock->pendingAlarms(), 0u);
}

TEST_F(PlaybackBridgeTest, anInstalledLayerIsTakenWithoutSleeping)
{
    makeCommands();
    bridge->install(commands);
    start();
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.commands, commands);
    EXPECT_EQ(bridge->commands(), commands); // still there for the next command
}

TEST_F(PlaybackBridgeTest, aWaitWhileSigningInEndsAtTheLookAfterTheLayerCame)
{
    makeCommands();
    bridge->applyAccount(true); // signing in: no layer yet
    start();
    for (int i = 0; i < 7; ++i) {
        ASSERT_EQ(clock->pendingAlarms(), 1u);
        look();
    }
    EXPECT_FALSE(outcome.finished);
    bridge->install(commands);
    EXPECT_FALSE(outcome.finished); // taken at the next look, not before
    look();
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.commands, commands);
}

TEST_F(PlaybackBridgeTest, aWaitWhileStartingFailsAtOnceWhenTheAccountTurnsOutSignedOut)
{
    start();
    look();
    bridge->applyAccount(false);
    look();
    EXPECT_EQ(outcome.failure, IntentFailure::Kind::signedOut);
}

TEST_F(PlaybackBridgeTest, theWaitGivesUpRightAfterTheHundredthSleep)
{
    start();
    for (int i = 0; i < PlaybackBridge::maxSleeps - 1; ++i)
        look();
    EXPECT_FALSE(outcome.finished);
    EXPECT_EQ(clock->pendingAlarms(), 1u);
    look();
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.failure, IntentFailure::Kind::signedOut);
    EXPECT_EQ(clock->pendingAlarms(), 0u);
}

TEST_F(PlaybackBridgeTest, cancellingAWaitEndsItWithTheCancellation)
{
    CancelSource cancel;
    start(cancel.token());
    look();
    cancel.cancel();
    ASSERT_TRUE(runEventsUntil([&] { return outcome.finished; }));
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.failure);
}

TEST_F(PlaybackBridgeTest, anAccountChangeDropsTheLayer)
{
    makeCommands();
    bridge->install(commands);
    bridge->applyAccount(true);
    EXPECT_FALSE(bridge->commands());
    EXPECT_EQ(bridge->isSignedIn(), std::optional(true));
}

} // namespace

// Clocks and sleeps: manual time, real timerfd clocks, cancellation.
#include "OstrelPlatform/async/Clock.h"
#include "tests/platform/AsyncTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

// Sleeps, then notes its name and the clock's time.
// The test keeps the clock alive while its sleepers run.
QCoro::Task<void> sleepAndNote(const Clock *clock, Clock::Duration duration, std::string name,
                               std::shared_ptr<std::vector<std::pair<std::string, Clock::Duration>>> notes)
{
    co_await sleepFor(*clock, duration);
    // Reads the clock right after waking, so the note shows when this sleeper ran, not where the
    // whole advance ended.
    notes->emplace_back(name, clock->now());
}

QCoro::Task<void> sleepTwice(const Clock *clock, std::shared_ptr<std::vector<Clock::Duration>> wakes)
{
    co_await sleepFor(*clock, 2s);
    wakes->push_back(clock->now());
    co_await sleepFor(*clock, 2s);
    wakes->push_back(clock->now());
}

} // namespace

TEST(ManualClock, advanceWakesDueSleepersInDeadlineOrderAtTheirDeadlines)
{
    // Starting at 100 s gives the sleepers below the deadlines 105, 101, 103 and 103 s.
    ManualClock clock(100s);
    auto notes = std::make_shared<std::vector<std::pair<std::string, Clock::Duration>>>();
    // The returned task may be dropped: a QCoro task starts at once, runs up to its first
    // suspension and lives on without its handle.
    sleepAndNote(&clock, 5s, "five", notes);
    sleepAndNote(&clock, 1s, "one", notes);
    sleepAndNote(&clock, 3s, "three", notes);
    sleepAndNote(&clock, 3s, "three again", notes);
    EXPECT_EQ(clock.pendingAlarms(), 4u);

    // Now 100.9 s, just short of the first deadline at 101 s.
    clock.advance(900ms);
    EXPECT_TRUE(notes->empty());

    clock.advance(2100ms); // now 103 s
    using Note = std::pair<std::string, Clock::Duration>;
    // Equal deadlines wake in the order in which the sleeps began.
    EXPECT_EQ(*notes, (std::vector<Note>{{"one", 101s}, {"three", 103s}, {"three again", 103s}}));
    EXPECT_EQ(clock.now(), 103s);

    clock.advance(10s);
    ASSERT_EQ(notes->size(), 4u);
    EXPECT_EQ(notes->back(), Note("five", 105s));
    EXPECT_EQ(clock.now(), 113s);
    EXPECT_EQ(clock.pendingAlarms(), 0u);
}

TEST(ManualClock, sleeperThatSleepsAgainWithinTheStepWakesInTheSameAdvance)
{
    ManualClock clock;
    auto wakes = std::make_shared<std::vector<Clock::Duration>>();
    sleepTwice(&clock, wakes);
    // The first wake at 2 s sets a new alarm for 4 s while advance is still under way. It must
    // look for due alarms again after each wake, or the second sleep would be missed.
    clock.advance(5s);
    EXPECT_EQ(*wakes, (std::vector<Clock::Duration>{2s, 4s}));
}

TEST(ManualClock, zeroOrNegativeSleepDoesNotSuspend)
{
    ManualClock clock;
    auto zero = observe(sleepFor(clock, 0s));
    auto negative = observe(sleepFor(clock, -3s));
    EXPECT_TRUE(zero->done);
    EXPECT_TRUE(negative->done);
    EXPECT_FALSE(zero->error);
    EXPECT_EQ(clock.pendingAlarms(), 0u);
}

TEST(ManualClock, destroyingTheClockEndsItsSleepsWithCancellation)
{
    auto clock = std::make_unique<ManualClock>();
    auto sleep = observe(sleepFor(*clock, 1h));
    // The hour has not passed, so the sleep must end with an error and not look like a normal
    // wake.
    clock.reset();
    ASSERT_TRUE(finishes(sleep));
    EXPECT_TRUE(sleep->cancelled());
}

TEST(Sleep, cancelledSleepEndsAtOnceWithCancellation)
{
    SteadyClock steady;
    ManualClock manual;
    // The list type is spelled out because the two addresses have different pointer types, from
    // which no common type is deduced.
    for (const Clock *clock : std::initializer_list<const Clock *>{&steady, &manual}) {
        CancelSource source;
        auto sleep = observe(sleepFor(*clock, 24h, source.token()));
        drainEvents();
        EXPECT_FALSE(sleep->done);
        source.cancel();
        ASSERT_TRUE(finishes(sleep, 10s));
        EXPECT_TRUE(sleep->cancelled());
    }
}

TEST(Sleep, alreadyCancelledTokenThrowsWithoutSleeping)
{
    ManualClock clock;
    CancelSource source;
    source.cancel();
    auto sleep = observe(sleepFor(clock, 1s, source.token()));
    EXPECT_TRUE(sleep->done);
    EXPECT_TRUE(sleep->cancelled());
    // The token is checked before an alarm is set, so nothing is left pending on the clock.
    EXPECT_EQ(clock.pendingAlarms(), 0u);
}

TEST(Sleep, cancelledFromAnotherThreadResumesOnTheSleepersThread)
{
    SteadyClock clock;
    CancelSource source;
    auto sleep = observe(sleepFor(clock, 24h, source.token()));
    // The lambda holds a copy of the source, and copies share one state, so this cancel reaches
    // the token given to the sleep.
    std::thread canceller([source]() mutable { source.cancel(); });
    canceller.join();
    ASSERT_TRUE(finishes(sleep));
    EXPECT_TRUE(sleep->cancelled());
    EXPECT_EQ(sleep->resumedOn, QThread::currentThreadId());
}

TEST(Sleep, realClocksWakeNoEarlierThanTheDeadline)
{
    SystemClock system;
    SteadyClock steady;
    BootClock boot;
    for (const Clock *clock : std::initializer_list<const Clock *>{&system, &steady, &boot}) {
        // Read before the sleep begins, so the measured span covers the full 30 ms. Only a lower
        // bound is checked, since a busy machine may wake the sleeper late.
        const auto start = clock->now();
        auto sleep = observe(sleepFor(*clock, 30ms));
        ASSERT_TRUE(finishes(sleep));
        EXPECT_FALSE(sleep->error);
        EXPECT_GE(clock->now() - start, 30ms);
    }
}

TEST(Clock, realClocksReadTheirKernelClocks)
{
    // The wall clock is in this century; boot time counts at least as much as monotonic time.
    EXPECT_GT(SystemClock().now(), std::chrono::seconds(1'600'000'000));
    // The steady clock must be read first. On a machine that was never suspended both clocks run
    // level, and reading boot time first could make it come out slightly smaller.
    const auto steady = SteadyClock().now();
    EXPECT_GE(BootClock().now(), steady);
}

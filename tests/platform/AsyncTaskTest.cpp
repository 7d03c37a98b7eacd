// Task ownership and structure: TaskScope, KeyedTask, TaskGroup, SharedOperation.
#include "OstrelPlatform/async/Clock.h"
#include "OstrelPlatform/async/KeyedTask.h"
#include "OstrelPlatform/async/OneShot.h"
#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlatform/async/SharedOperation.h"
#include "OstrelPlatform/async/TaskGroup.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelPlatform/system/Log.h"
#include "tests/platform/AsyncTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

using Journal = std::shared_ptr<std::vector<std::string>>;

// The journal is handed around by shared pointer, so a coroutine with its own copy can record how
// it ended after the object that started it is gone. Entries are appended as things happen, which
// lets a test compare the whole sequence with one vector.
Journal makeJournal()
{
    return std::make_shared<std::vector<std::string>>();
}

// A model that loads through member coroutines guarded by OwnerGuard and owns them in a TaskScope.
class Library : public QObject {
public:
    explicit Library(Journal journal) : m_journal(std::move(journal)) {}

    // Waits on a token-aware sleep.
    void startSleepingLoad(const ManualClock *clock) { m_tasks.start(sleepingLoad(clock, m_tasks.token())); }
    // Waits on something that does not know the scope's token: it resumes after the owner is gone.
    void startAnsweredLoad(OneShot<int> answer) { m_tasks.start(answeredLoad(answer, m_tasks.token())); }

    std::size_t active() const { return m_tasks.activeCount(); }
    // Both loads append here only after guard.check(), so a task that resumes when the model is
    // gone stays away from it.
    std::vector<int> loaded;

private:
    QCoro::Task<void> sleepingLoad(const ManualClock *clock, CancelToken token)
    {
        // Built before the first co_await, while the model is still alive, because the check that
        // uses it may run after the model's end.
        OwnerGuard guard(this, token);
        // This copy lives in the coroutine frame. The catch block writes through it, since
        // m_journal dies with the model.
        auto journal = m_journal;
        try {
            co_await sleepFor(*clock, 10s, token);
            guard.check();
            loaded.push_back(10);
            journal->push_back("slept");
        } catch (const CancellationError &) {
            journal->push_back("sleep cancelled");
            // Rethrowing keeps the task's ending a cancellation instead of turning it into a
            // normal return.
            throw;
        }
    }

    QCoro::Task<void> answeredLoad(OneShot<int> answer, CancelToken token)
    {
        OwnerGuard guard(this, token);
        auto journal = m_journal;
        try {
            // wait() gets no token, so cancelling the scope does not wake this line; the answer
            // does, even when it comes after the model was deleted.
            const int value = co_await answer.wait();
            // Has to stand between the await and the first use of a member. For a deleted owner it
            // throws CancellationError, so the value just received is dropped.
            guard.check();
            loaded.push_back(value);
            journal->push_back("answered");
        } catch (const CancellationError &) {
            journal->push_back("answer dropped");
            throw;
        }
    }

    Journal m_journal;
    TaskScope m_tasks; // last: destroyed first, cancelling the tasks before the members go
};

QCoro::Task<void> failLater(const ManualClock *clock)
{
    co_await sleepFor(*clock, 1s);
    throw std::runtime_error("boom");
}

} // namespace

TEST(TaskScope, destroyingTheOwnerCancelsItsTasksWithoutTouchingIt)
{
    ManualClock clock;
    auto journal = makeJournal();
    OneShot<int> answer(-1);
    // Taken before the model goes, so the test can still answer a task whose owner has been
    // deleted.
    auto sender = answer.sender();

    auto *library = new Library(journal);
    library->startSleepingLoad(&clock);
    library->startAnsweredLoad(answer);
    // Each load runs inside its start call up to its first co_await, so both count as active
    // before any event is processed.
    EXPECT_EQ(library->active(), 2u);
    delete library;

    // The sleep resumes with CancellationError; the answer arrives after the owner is gone and the
    // guard stops the task before it touches the freed model (the sanitizers would report it).
    sender.send(7);
    clock.advance(1min);
    ASSERT_TRUE(runEventsUntil([&] { return journal->size() == 2; }));
    EXPECT_EQ(clock.pendingAlarms(), 0u);
    // The two tasks may end in either order, so the entries are sorted and compared with a list in
    // alphabetical order.
    std::sort(journal->begin(), journal->end());
    EXPECT_EQ(*journal, (std::vector<std::string>{"answer dropped", "sleep cancelled"}));
}

TEST(TaskScope, tasksRunToTheirEndWhileTheScopeLives)
{
    ManualClock clock;
    auto journal = makeJournal();
    Library library(journal);
    library.startSleepingLoad(&clock);
    // Exactly the length of the sleep: a deadline equal to the clock's new time counts as reached.
    clock.advance(10s);
    ASSERT_TRUE(runEventsUntil([&] { return library.active() == 0; }));
    EXPECT_EQ(library.loaded, std::vector<int>{10});
    EXPECT_EQ(*journal, std::vector<std::string>{"slept"});
}

TEST(TaskScope, closeCancelsAndParentCancelsChildScope)
{
    ManualClock clock;
    CancelSource session;
    TaskScope scope(session.token());
    // This form of start takes a function and passes it the scope's token; Library instead starts
    // a ready task that was given the token by hand.
    scope.start([&clock](CancelToken token) { return sleepFor(clock, 1h, token); });
    EXPECT_EQ(scope.activeCount(), 1u);
    session.cancel();
    // Checked before any events run: the parent's cancel reaches the child scope's token inside
    // the call, while the end of the task is waited for below.
    EXPECT_TRUE(scope.token().isCancelled());
    ASSERT_TRUE(runEventsUntil([&] { return scope.activeCount() == 0; }));

    TaskScope closing;
    closing.close();
    EXPECT_TRUE(closing.isClosed());
    closing.start(sleepFor(clock, 1h, closing.token())); // sees a cancelled token at once
    // No events are processed here, so the zero shows that the sleep had already ended when start
    // returned.
    EXPECT_EQ(closing.activeCount(), 0u);
}

TEST(TaskScope, aFailingTaskIsLoggedNotSwallowed)
{
    std::vector<std::string> lines;
    log::setSink([&lines](log::Level, const std::string &line) { lines.push_back(line); });
    ManualClock clock;
    {
        TaskScope scope;
        scope.start(failLater(&clock));
        clock.advance(1s);
        // A task that throws also leaves the active count, so waiting for zero works for failures
        // as well.
        ASSERT_TRUE(runEventsUntil([&] { return scope.activeCount() == 0; }));
    }
    log::setSink({});
    ASSERT_EQ(lines.size(), 1u);
    // A fixed prefix followed by the what() text of the exception from failLater.
    EXPECT_EQ(lines.front(), "async: scoped task failed: boom");
}

namespace {

QCoro::Task<void> keyedRun(const ManualClock *clock, int key, CancelToken token, Journal journal)
{
    // Written before the first suspension, so the entry is there as soon as the call that starts
    // the run returns. "done" or "cancel" follows after the sleep ends.
    journal->push_back("start " + std::to_string(key));
    try {
        co_await sleepFor(*clock, 1s, token);
        journal->push_back("done " + std::to_string(key));
    } catch (const CancellationError &) {
        journal->push_back("cancel " + std::to_string(key));
        throw;
    }
}

} // namespace

TEST(KeyedTask, keyChangeCancelsTheOldRunAndAnEqualKeyDoesNothing)
{
    ManualClock clock;
    auto journal = makeJournal();
    KeyedTask<int> load(
        [&clock, journal](int key, CancelToken token) { return keyedRun(&clock, key, token, journal); });

    load.setKey(1);
    // A second run for the same key would add another "start 1", which the expected journal does
    // not contain.
    load.setKey(1);
    EXPECT_TRUE(load.isRunning());
    // The new run starts inside this call, but the old one notices its cancellation when events
    // are processed. That is why "start 2" comes before "cancel 1".
    load.setKey(2);
    // Lets the cancelled run unwind before the clock moves, which puts "cancel 1" ahead of "done
    // 2".
    drainEvents();
    clock.advance(1s);
    ASSERT_TRUE(runEventsUntil([&] { return !load.isRunning(); }));
    EXPECT_EQ(*journal, (std::vector<std::string>{"start 1", "start 2", "cancel 1", "done 2"}));
    // The key stays set after its run has ended; isRunning() is what tells the two states apart.
    EXPECT_EQ(load.key(), 2);
}

TEST(KeyedTask, restartAndCancel)
{
    ManualClock clock;
    auto journal = makeJournal();
    KeyedTask<int> load(
        [&clock, journal](int key, CancelToken token) { return keyedRun(&clock, key, token, journal); });
    load.setKey(5);
    // Runs the current key again although it has not changed, which setKey(5) would not do.
    load.restart();
    load.cancel();
    drainEvents();
    // cancel() clears the key together with the run, so a later setKey(5) counts as a change.
    EXPECT_FALSE(load.key().has_value());
    EXPECT_EQ(*journal, (std::vector<std::string>{"start 5", "start 5", "cancel 5", "cancel 5"}));
    load.setKey(5); // a cancelled key starts again
    // Read without draining events, because the run writes its start entry inside setKey.
    EXPECT_EQ(journal->back(), "start 5");
}

namespace {

// The name is taken by value because it is used after the sleep, when a string temporary of the
// caller would be gone.
QCoro::Task<std::string> named(const ManualClock *clock, Clock::Duration after, std::string name, CancelToken token)
{
    co_await sleepFor(*clock, after, token);
    if (name.starts_with("fail"))
        throw std::runtime_error(name);
    co_return name;
}

// Takes every result of the group; adds one child when "b" arrives.
QCoro::Task<void> consume(TaskGroup<std::string> *group, const ManualClock *clock, Journal journal)
{
    // Each pass takes the ending of one child. An exception from next() belongs to that child
    // alone, so the loop goes on; an empty optional is what ends it.
    for (;;) {
        std::optional<std::string> next;
        try {
            next = co_await group->next();
        } catch (const CancellationError &) {
            journal->push_back("cancelled");
            continue;
        } catch (const std::exception &error) {
            journal->push_back(std::string("error ") + error.what());
            continue;
        }
        if (!next)
            break;
        journal->push_back(*next);
        // At this moment "c" and "a" are still running, so the group has not ended yet and "d"
        // joins them.
        if (*next == "b")
            group->add(named(clock, 1500ms, "d", group->token()));
    }
    journal->push_back("end");
}

} // namespace

TEST(TaskGroup, deliversInArrivalOrderIncludingChildrenAddedWhileConsuming)
{
    ManualClock clock;
    auto journal = makeJournal();
    TaskGroup<std::string> group;
    // Added as a, b, c but due after 3, 1 and 2 seconds, so arrival order differs from the order
    // of adding.
    group.add(named(&clock, 3s, "a", group.token()));
    group.add(named(&clock, 1s, "b", group.token()));
    group.add([&clock](CancelToken token) { return named(&clock, 2s, "c", token); });
    auto consumer = observe(consume(&group, &clock, journal));
    // The clock stops at 1, 2, 2.5 and 3 s, where b, c, d and a fall due in turn. Draining at 1 s
    // makes the consumer add "d" then, due at 1 + 1.5 = 2.5 s; one jump to 3 s could move its
    // deadline behind "a".
    for (auto step : {1000ms, 1000ms, 500ms, 500ms}) {
        clock.advance(step);
        drainEvents();
    }
    ASSERT_TRUE(finishes(consumer));
    EXPECT_EQ(*journal, (std::vector<std::string>{"b", "c", "d", "a", "end"}));
    EXPECT_EQ(group.runningCount(), 0u);
}

TEST(TaskGroup, aFailureDoesNotCancelSiblingsUnlessAsked)
{
    struct Case {
        bool cancelOnFailure;
        std::vector<std::string> expected;
    };
    // "fail1" is due at 1 s and "late" at 2 s. Without the flag "late" still delivers its name;
    // with it the failure cancels "late", whose ending then arrives as "cancelled".
    const std::vector<Case> cases{
        {false, {"error fail1", "late", "end"}},
        {true, {"error fail1", "cancelled", "end"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cancelOnFailure);
        ManualClock clock;
        auto journal = makeJournal();
        TaskGroup<std::string> group({}, {.cancelOnFailure = c.cancelOnFailure});
        group.add(named(&clock, 1s, "fail1", group.token()));
        group.add(named(&clock, 2s, "late", group.token()));
        auto consumer = observe(consume(&group, &clock, journal));
        clock.advance(1s);
        // Gives the failure time to cancel the sibling before the second step reaches the
        // sibling's own deadline.
        drainEvents();
        clock.advance(1s);
        ASSERT_TRUE(finishes(consumer));
        EXPECT_EQ(*journal, c.expected);
    }
}

TEST(TaskGroup, emptyGroupEndsAtOnceAndDestroyingCancelsChildren)
{
    auto empty = std::make_unique<TaskGroup<int>>();
    auto none = observe(empty->next());
    // True without running events: an empty group has nothing to wait for, so next() completes
    // inside observe().
    EXPECT_TRUE(none->done);
    // Two optionals are nested here: the outer one is the recorded result and is set, the inner
    // one is what next() returned and is empty.
    EXPECT_FALSE(none->value->has_value());

    ManualClock clock;
    auto group = std::make_unique<TaskGroup<std::string>>();
    // Started with the group's token but never added to the group, so the test keeps the task
    // itself and destroying the group reaches it through the token.
    auto child = named(&clock, 1h, "x", group->token());
    auto childOutcome = observe(std::move(child));
    group.reset();
    ASSERT_TRUE(finishes(childOutcome));
    EXPECT_TRUE(childOutcome->cancelled());
}

namespace {

// Held by shared pointer in each run, so a run that ends after its SharedOperation was destroyed
// can still count its cancellation.
struct OperationProbe {
    int starts = 0;
    int cancelledRuns = 0;
};

QCoro::Task<int> slowAnswer(const ManualClock *clock, CancelToken token, std::shared_ptr<OperationProbe> probe,
                            bool fail)
{
    ++probe->starts;
    try {
        co_await sleepFor(*clock, 1s, token);
    } catch (const CancellationError &) {
        ++probe->cancelledRuns;
        throw;
    }
    // Fails after the sleep, not at the start, which leaves a second in which other callers can
    // join the run that will fail.
    if (fail)
        throw std::runtime_error("refresh failed");
    co_return 42;
}

// Callers of one shared operation whose runs answer 42 (or fail) after one second of the test's clock.
class SharedOperationCallers : public ::testing::Test {
protected:
    SharedOperation<int>::Factory slowFactory(bool fail = false)
    {
        // Captures the clock's address and a copy of the probe pointer. Each call of the lambda
        // begins one slowAnswer, so probe->starts equals the number of times the operation used
        // the factory.
        return
            [clock = &clock, probe = probe, fail](CancelToken token) { return slowAnswer(clock, token, probe, fail); };
    }

    ManualClock clock;
    std::shared_ptr<OperationProbe> probe = std::make_shared<OperationProbe>();
};

} // namespace

TEST_F(SharedOperationCallers, twoCallersCauseOneRunAndShareItsResult)
{
    SharedOperation<int> operation;
    auto factory = slowFactory();
    auto first = observe(operation.run(factory));
    // The first run is still asleep, so this call joins it and its factory is not invoked.
    auto second = observe(operation.run(factory));
    EXPECT_TRUE(operation.isRunning());
    clock.advance(1s);
    ASSERT_TRUE(finishes(first));
    ASSERT_TRUE(finishes(second));
    EXPECT_EQ(probe->starts, 1);
    EXPECT_EQ(operation.runCount(), 1u);
    EXPECT_EQ(first->value, 42);
    EXPECT_EQ(second->value, 42);

    // Finished: the next call starts a new run.
    auto third = observe(operation.run(factory));
    clock.advance(1s);
    ASSERT_TRUE(finishes(third));
    EXPECT_EQ(probe->starts, 2);
}

TEST_F(SharedOperationCallers, everyCallerGetsTheFailure)
{
    SharedOperation<int> operation;
    auto factory = slowFactory(true);
    auto first = observe(operation.run(factory));
    auto second = observe(operation.run(factory));
    clock.advance(1s);
    ASSERT_TRUE(finishes(first));
    ASSERT_TRUE(finishes(second));
    // Both outcomes rethrow, so one caller receiving the failure does not use it up for the other.
    EXPECT_THROW(first->rethrow(), std::runtime_error);
    EXPECT_THROW(second->rethrow(), std::runtime_error);
    EXPECT_EQ(probe->starts, 1);
}

TEST_F(SharedOperationCallers, aLeavingCallerDoesNotStopTheOthersButTheLastOneDoes)
{
    SharedOperation<int> operation;
    auto factory = slowFactory();

    CancelSource leaving;
    CancelSource staying;
    auto first = observe(operation.run(factory, leaving.token()));
    auto second = observe(operation.run(factory, staying.token()));
    leaving.cancel();
    // The clock has not moved, so this caller ends through its own token and not because the run
    // finished.
    ASSERT_TRUE(finishes(first));
    EXPECT_TRUE(first->cancelled());
    clock.advance(1s);
    ASSERT_TRUE(finishes(second));
    EXPECT_EQ(second->value, 42);
    EXPECT_EQ(probe->cancelledRuns, 0);

    CancelSource only;
    auto lone = observe(operation.run(factory, only.token()));
    only.cancel();
    ASSERT_TRUE(finishes(lone));
    // The caller's end and the run's end are separate events, so the cancelled run is waited for
    // by itself.
    ASSERT_TRUE(runEventsUntil([&] { return probe->cancelledRuns == 1; }));
    // The abandoned run is not joined by the next caller.
    auto fresh = observe(operation.run(factory));
    clock.advance(1s);
    ASSERT_TRUE(finishes(fresh));
    EXPECT_EQ(fresh->value, 42);
    // Three runs: the one shared by two callers, the abandoned one and the fresh one.
    EXPECT_EQ(probe->starts, 3);
}

TEST_F(SharedOperationCallers, destroyingItEndsWaitingCallersWithCancellation)
{
    auto operation = std::make_unique<SharedOperation<int>>();
    auto waiting = observe(operation->run(slowFactory()));
    operation.reset();
    ASSERT_TRUE(finishes(waiting));
    EXPECT_TRUE(waiting->cancelled());
    ASSERT_TRUE(runEventsUntil([&] { return probe->cancelledRuns == 1; }));
}

TEST(SharedOperation, aThrowingFactoryFailsItsCallersAndTheNextCallStartsAfresh)
{
    SharedOperation<int> operation;
    // The lambda has no co_await or co_return, so it is a plain function and throws during the
    // call, before any task exists.
    auto failed =
        observe(operation.run([](CancelToken) -> QCoro::Task<int> { throw std::runtime_error("no server"); }));
    ASSERT_TRUE(finishes(failed));
    EXPECT_THROW(failed->rethrow(), std::runtime_error);
    // If the failed start left the operation marked as running, the next caller would wait for a
    // run that never began.
    EXPECT_FALSE(operation.isRunning());
    // The outer lambda just returns the task of an inner coroutine that never suspends, so the run
    // is already complete when the factory returns.
    auto next = observe(operation.run(
        [](CancelToken) -> QCoro::Task<int> { return [](CancelToken) -> QCoro::Task<int> { co_return 7; }({}); }));
    ASSERT_TRUE(finishes(next));
    EXPECT_EQ(next->value, 7);
}

TEST(SharedOperation, voidOperation)
{
    ManualClock clock;
    SharedOperation<void> operation;
    int runs = 0;
    auto factory = [&clock, &runs](CancelToken token) {
        // Counted in the factory, because the task is a bare sleep that has no probe to report to.
        ++runs;
        return sleepFor(clock, 1s, token);
    };
    auto first = observe(operation.run(factory));
    auto second = observe(operation.run(factory));
    clock.advance(1s);
    ASSERT_TRUE(finishes(first));
    ASSERT_TRUE(finishes(second));
    EXPECT_FALSE(first->error);
    EXPECT_FALSE(second->error);
    EXPECT_EQ(runs, 1);
}

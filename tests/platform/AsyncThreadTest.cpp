// Crossing threads: runOnWorker, posting, and kit awaitables on a thread of their own.
#include "OstrelPlatform/async/AsyncQueue.h"
#include "OstrelPlatform/async/Clock.h"
#include "OstrelPlatform/async/Post.h"
#include "OstrelPlatform/async/RunOnWorker.h"
#include "tests/platform/AsyncTestSupport.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

TEST(RunOnWorker, runsOnThePoolAndResumesOnTheCallersThread)
{
    const Qt::HANDLE caller = QThread::currentThreadId();
    // fn returns the id of the thread it runs on, so the result itself shows where the work was
    // done.
    auto outcome = observe(runOnWorker([] { return QThread::currentThreadId(); }));
    ASSERT_TRUE(finishes(outcome));
    ASSERT_TRUE(outcome->value.has_value());
    EXPECT_NE(*outcome->value, caller) << "fn ran on the caller's thread";
    // The observing coroutine records its thread after its co_await, so this is the thread on
    // which the awaiting side was resumed.
    EXPECT_EQ(outcome->resumedOn, caller);
}

TEST(RunOnWorker, rethrowsTheExceptionOfFnAndTakesMoveOnlyWork)
{
    // The return type is spelled out because a body that only throws would be deduced as void.
    auto failing = observe(runOnWorker([]() -> int { throw std::runtime_error("decode failed"); }));
    ASSERT_TRUE(finishes(failing));
    EXPECT_THROW(failing->rethrow(), std::runtime_error);

    auto owned = std::make_unique<std::string>("bytes");
    // The captured unique_ptr makes the lambda move-only, so this compiles only if the work is
    // never copied on its way to the pool. "bytes" has 5 characters.
    auto moved = observe(runOnWorker([owned = std::move(owned)] { return owned->size(); }));
    ASSERT_TRUE(finishes(moved));
    EXPECT_EQ(moved->value, 5u);

    std::atomic<bool> ran{false};
    auto voidWork = observe(runOnWorker([&ran] { ran = true; }));
    ASSERT_TRUE(finishes(voidWork));
    EXPECT_TRUE(ran);
}

TEST(RunOnWorker, cancellationResumesTheCallerWhileFnFinishesAlone)
{
    // fn cannot end until this is set, so an outcome that finishes earlier can only come from the
    // cancellation.
    std::atomic<bool> release{false};
    std::atomic<bool> fnEnded{false};
    CancelSource source;
    auto outcome = observe(runOnWorker(
        [&release, &fnEnded] {
            while (!release)
                QThread::usleep(100);
            fnEnded = true;
            return 1;
        },
        source.token()));
    source.cancel();
    ASSERT_TRUE(finishes(outcome));
    EXPECT_TRUE(outcome->cancelled());
    release = true;
    // Cancelling gives up the wait but does not interrupt fn, which still runs to its last lines.
    ASSERT_TRUE(runEventsUntil([&] { return fnEnded.load(); }));
}

namespace {

class Receiver : public QObject {
public:
    // Joins both arguments into one entry: "a" and 1 become "a1".
    void take(std::string value, int number) { calls.push_back(value + std::to_string(number)); }
    std::vector<std::string> calls;
    Qt::HANDLE ranOn = nullptr;
};

} // namespace

TEST(Post, callsRunLaterOnTheTargetsThreadInOrder)
{
    Receiver receiver;
    postTo(&receiver, &Receiver::take, std::string("a"), 1);
    postTo(&receiver, [&receiver] { receiver.ranOn = QThread::currentThreadId(); });
    std::thread poster([&receiver] {
        postTo(&receiver, &Receiver::take, std::string("b"), 2);
        postToMainThread([&receiver] { receiver.calls.push_back("main"); });
    });
    // After the join all four calls are queued. "a1" was posted before the thread existed, so it
    // comes ahead of "b2".
    poster.join();
    EXPECT_TRUE(receiver.calls.empty()) << "a posted call ran inside the caller";
    drainEvents();
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"a1", "b2", "main"}));
    EXPECT_EQ(receiver.ranOn, QThread::currentThreadId());
}

TEST(Post, callToADeletedTargetIsDropped)
{
    auto *receiver = new Receiver;
    bool ran = false;
    // Captures the flag and not the receiver, so a call that ran by mistake would show up without
    // touching the deleted object.
    postTo(receiver, [&ran] { ran = true; });
    delete receiver;
    drainEvents();
    EXPECT_FALSE(ran);
}

namespace {

// Runs on the worker QThread: sleeps on the steady clock, then takes values from the queue.
QCoro::Task<void> threadConsumer(AsyncQueue<int> *queue, std::shared_ptr<std::vector<int>> taken,
                                 std::shared_ptr<std::atomic<Qt::HANDLE>> resumedOn)
{
    SteadyClock clock;
    co_await sleepFor(clock, 5ms);
    // The condition asks whether a value came, not what it is, so the pushed 0 does not end the
    // loop. It ends once the queue is finished and empty.
    while (auto value = co_await queue->pop())
        taken->push_back(*value);
    // Stored last: a main thread that sees a non-null handle may read the taken values without a
    // lock.
    resumedOn->store(QThread::currentThreadId());
}

} // namespace

TEST(Wakeups, awaitablesResumeOnTheirOwnEventLoopThread)
{
    QThread worker;
    worker.start();
    AsyncQueue<int> queue;
    auto taken = std::make_shared<std::vector<int>>();
    auto resumedOn = std::make_shared<std::atomic<Qt::HANDLE>>(nullptr);
    // Exists to live on the worker thread, so that a function posted to it, and the coroutine
    // started there, run on that thread.
    QObject anchor;
    anchor.moveToThread(&worker);
    postTo(&anchor, [&queue, taken, resumedOn] { threadConsumer(&queue, taken, resumedOn); });
    for (int i = 0; i < 5; ++i)
        queue.push(i); // from the main thread
    // Finishing does not discard values still queued; all five are expected even if the consumer
    // is still in its first sleep.
    queue.finish();
    ASSERT_TRUE(runEventsUntil([&] { return resumedOn->load() != nullptr; }));
    EXPECT_NE(resumedOn->load(), QThread::currentThreadId());
    EXPECT_EQ(*taken, (std::vector<int>{0, 1, 2, 3, 4}));
    worker.quit();
    // quit() only asks the event loop to end. The QThread must have stopped before its destructor
    // runs, hence the wait.
    worker.wait();
}

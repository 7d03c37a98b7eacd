// Channels between tasks and threads: OneShot, AsyncQueue, BroadcastStream, LatestValue.
#include "OstrelPlatform/async/AsyncQueue.h"
#include "OstrelPlatform/async/BroadcastStream.h"
#include "OstrelPlatform/async/LatestValue.h"
#include "OstrelPlatform/async/OneShot.h"
#include "tests/platform/AsyncTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

// Passes values to waiting coroutines through four kinds of channel and checks delivery, order,
// ending and cancellation. A OneShot carries one value, an AsyncQueue gives each value to one
// consumer, a BroadcastStream reaches all current subscribers, and a LatestValue lets watchers
// skip to the newest state. Tests mostly start the waiting side with observe, act on the sending
// side, then use finishes or drainEvents to let the coroutine go on before reading its outcome.
TEST(OneShot, deliversTheSentValueOnce)
{
    OneShot<std::string> slot("none");
    auto waiter = observe(slot.wait());
    auto sender = slot.sender();
    EXPECT_FALSE(slot.sender()) << "a second sender for the same slot";
    EXPECT_TRUE(sender.send("yes"));
    EXPECT_FALSE(sender.send("again"));
    ASSERT_TRUE(finishes(waiter));
    EXPECT_EQ(waiter->value, "yes");
}

TEST(OneShot, droppedSenderCompletesTheWaiterWithTheDefault)
{
    OneShot<int> slot(-1);
    auto waiter = observe(slot.wait());
    {
        auto sender = slot.sender();
        // After the move only moved can complete the slot. It is destroyed without sending, so the
        // waiter gets the constructor's default, -1.
        auto moved = std::move(sender);
    }
    ASSERT_TRUE(finishes(waiter));
    EXPECT_EQ(waiter->value, -1);
}

TEST(OneShot, valueSentBeforeTheWaitAndFromAnotherThread)
{
    OneShot<int> early;
    early.sender().send(3);
    EXPECT_TRUE(early.isReady());
    auto ready = observe(early.wait());
    // The value was there before the wait, so the coroutine completes without suspending and no
    // events need to run.
    EXPECT_TRUE(ready->done);
    EXPECT_EQ(ready->value, 3);

    OneShot<std::unique_ptr<int>> crossing;
    auto waiter = observe(crossing.wait());
    std::thread sender([sender = crossing.sender()]() mutable { sender.send(std::make_unique<int>(9)); });
    sender.join();
    ASSERT_TRUE(finishes(waiter));
    // The value was sent on another thread, yet the waiter resumes on the thread that awaited it.
    EXPECT_EQ(waiter->resumedOn, QThread::currentThreadId());
    ASSERT_TRUE(waiter->value.has_value() && *waiter->value);
    EXPECT_EQ(**waiter->value, 9);
}

TEST(OneShot, cancelledWaitEnds)
{
    OneShot<int> slot;
    auto sender = slot.sender();
    CancelSource source;
    auto waiter = observe(slot.wait(source.token()));
    source.cancel();
    ASSERT_TRUE(finishes(waiter));
    EXPECT_TRUE(waiter->cancelled());
    EXPECT_FALSE(slot.isReady()) << "a cancelled wait is not a delivered value";
    // A cancelled wait does not use up the slot: the sender can still deliver afterwards.
    sender.send(1);
    EXPECT_TRUE(slot.isReady());
}

namespace {

QCoro::Task<std::vector<int>> drain(AsyncQueue<int> *queue)
{
    std::vector<int> taken;
    // The loop tests the optional, not the number, so a queued 0 does not end it. Only an empty
    // optional does, which pop gives once the queue is finished and drained.
    while (auto value = co_await queue->pop())
        taken.push_back(*value);
    co_return taken;
}

} // namespace

TEST(AsyncQueue, finishStillDrainsWhatIsQueued)
{
    AsyncQueue<int> queue;
    queue.push(1);
    queue.push(2);
    auto consumer = observe(drain(&queue));
    queue.push(3);
    queue.finish();
    EXPECT_FALSE(queue.push(4));
    ASSERT_TRUE(finishes(consumer));
    EXPECT_EQ(consumer->value, (std::vector<int>{1, 2, 3}));
}

TEST(AsyncQueue, valuesFromAnotherThreadArriveInOrder)
{
    AsyncQueue<int> queue;
    auto consumer = observe(drain(&queue));
    std::thread producer([&queue] {
        for (int i = 0; i < 1000; ++i)
            queue.push(i);
        // Finishing after the last push is what ends drain; without it the consumer would wait for
        // a further value.
        queue.finish();
    });
    producer.join();
    ASSERT_TRUE(finishes(consumer));
    ASSERT_EQ(consumer->value->size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ((*consumer->value)[static_cast<std::size_t>(i)], i);
}

TEST(AsyncQueue, aCancelledConsumerLosesNoValue)
{
    // The value pushed around the cancellation ends with exactly one consumer, whichever way round.
    for (const bool pushFirst : {false, true}) {
        SCOPED_TRACE(pushFirst);
        AsyncQueue<int> queue;
        CancelSource leaving;
        // left starts waiting before staying, so it is first in line for the next value.
        auto left = observe(queue.pop(leaving.token()));
        auto staying = observe(queue.pop());
        if (pushFirst) {
            // The value is already assigned to left when the cancel comes, so left must return 10
            // rather than report cancellation. Then staying receives 20.
            queue.push(10);
            leaving.cancel();
        } else {
            // left is out of the line before the push, so 10 goes to staying, and 20 is still
            // queued for tryPop below.
            leaving.cancel();
            queue.push(10);
        }
        drainEvents();
        queue.push(20);
        queue.finish();
        ASSERT_TRUE(finishes(left));
        ASSERT_TRUE(finishes(staying));
        std::vector<int> received;
        // The outcome holds an optional inside an optional: the outer one is empty when the pop
        // was cancelled, the inner one when the queue ended without a value.
        for (const auto &outcome : {left, staying})
            if (outcome->value && *outcome->value)
                received.push_back(**outcome->value);
        while (auto rest = queue.tryPop())
            received.push_back(*rest);
        // Who receives which value differs between the two rounds, so only the set counts. A lost
        // 10 would leave {20}, a doubled one {10, 10, 20}.
        std::sort(received.begin(), received.end());
        EXPECT_EQ(received, (std::vector<int>{10, 20}));
        EXPECT_EQ(left->cancelled(), !pushFirst);
    }
}

TEST(AsyncQueue, destroyingTheQueueEndsItsConsumers)
{
    auto queue = std::make_unique<AsyncQueue<int>>();
    auto consumer = observe(queue->pop());
    queue.reset();
    ASSERT_TRUE(finishes(consumer));
    EXPECT_FALSE(consumer->error);
    // The pop did return, but with an empty optional: to a consumer, destroying the queue looks
    // like its end, not like an error.
    ASSERT_TRUE(consumer->value.has_value());
    EXPECT_FALSE(consumer->value->has_value());
}

namespace {

// Takes the subscription by value so that it lives in the coroutine and stays subscribed while the
// loop runs.
QCoro::Task<std::vector<std::string>> collect(BroadcastStream<std::string>::Subscription subscription)
{
    std::vector<std::string> values;
    while (auto value = co_await subscription.next())
        values.push_back(*value);
    co_return values;
}

} // namespace

TEST(BroadcastStream, eachSubscriberGetsEveryLaterValue)
{
    BroadcastStream<std::string> stream;
    // Nobody is subscribed yet, and the stream does not replay old values to those who join later.
    stream.send("before anyone");
    auto early = observe(collect(stream.subscribe()));
    stream.send("one");
    auto late = observe(collect(stream.subscribe()));
    {
        // Counts as the third subscriber only inside this block; its destruction unsubscribes it.
        auto dropped = stream.subscribe();
        EXPECT_EQ(stream.subscriberCount(), 3u);
    }
    stream.send("two");
    EXPECT_EQ(stream.subscriberCount(), 2u);
    stream.finish();
    stream.send("after the end");
    ASSERT_TRUE(finishes(early));
    ASSERT_TRUE(finishes(late));
    EXPECT_EQ(early->value, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(late->value, (std::vector<std::string>{"two"}));

    auto afterFinish = observe(collect(stream.subscribe()));
    ASSERT_TRUE(finishes(afterFinish));
    EXPECT_TRUE(afterFinish->value->empty());
}

namespace {

QCoro::Task<std::vector<int>> watchAll(LatestValue<int>::Watcher watcher)
{
    std::vector<int> seen;
    while (auto value = co_await watcher.next())
        seen.push_back(*value);
    co_return seen;
}

} // namespace

TEST(LatestValue, watcherSkipsToTheNewestValueAndIgnoresEqualOnes)
{
    LatestValue<int> value(1);
    auto watcher = observe(watchAll(value.watch()));
    // Lets the watcher settle first. The initial 1 is not reported, since next() waits for a
    // change.
    drainEvents();
    EXPECT_FALSE(value.set(1));
    EXPECT_EQ(value.version(), 0u);
    value.set(2);
    value.set(3); // both before the watcher runs: it sees only 3
    drainEvents();
    value.set(4);
    // Runs the watcher between set and close, so that 4 is taken before the channel ends.
    drainEvents();
    value.close();
    ASSERT_TRUE(finishes(watcher));
    EXPECT_EQ(watcher->value, (std::vector<int>{3, 4}));
    EXPECT_FALSE(value.set(5));
    EXPECT_EQ(value.get(), 4);
}

TEST(LatestValue, waitUntilReturnsTheFirstMatchingValue)
{
    LatestValue<std::string> state("idle");
    auto already = observe(state.waitUntil([](const std::string &s) { return s == "idle"; }));
    EXPECT_TRUE(already->done);
    EXPECT_EQ(already->value, "idle");

    auto connected = observe(state.waitUntil([](const std::string &s) { return s.starts_with("connected"); }));
    // Shares only "connect" with the wanted prefix, so the predicate rejects it and the wait goes
    // on.
    state.set("connecting");
    drainEvents();
    EXPECT_FALSE(connected->done);
    std::thread setter([&state] { state.set("connected to Kitchen"); });
    setter.join();
    ASSERT_TRUE(finishes(connected));
    EXPECT_EQ(connected->value, "connected to Kitchen");

    CancelSource source;
    // The predicate never matches, so only the cancellation can end this wait.
    auto never = observe(state.waitUntil([](const std::string &) { return false; }, source.token()));
    source.cancel();
    ASSERT_TRUE(finishes(never));
    EXPECT_TRUE(never->cancelled());
}

// Cancel sources, tokens and registrations; the owner-alive guard.
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/OwnerGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace ostrel;

// Exercises cooperative cancellation. A CancelSource hands out tokens, callbacks registered on a
// token run when its source is cancelled, and the returned registration decides how long a
// callback stays in place. Sources chain from parent to child, and OwnerGuard joins a token with
// the lifetime of an owner. Many tests rely on scopes, because destroying a registration withdraws
// its callback.
TEST(CancelToken, defaultTokenIsNeverCancelledAndRegistersNothing)
{
    CancelToken token;
    EXPECT_FALSE(token.isCancelled());
    EXPECT_FALSE(token.canBeCancelled());
    bool ran = false;
    auto registration = token.onCancel([&ran] { ran = true; });
    EXPECT_FALSE(registration);
    EXPECT_FALSE(ran);
    EXPECT_NO_THROW(checkCancelled(token));
}

TEST(CancelToken, cancelRunsEachCallbackOnceInRegistrationOrder)
{
    CancelSource source;
    std::vector<int> calls;
    // The registrations need names: an ignored return value would be destroyed at once and take
    // its callback with it.
    auto first = source.token().onCancel([&calls] { calls.push_back(1); });
    auto second = source.token().onCancel([&calls] { calls.push_back(2); });
    source.cancel();
    source.cancel();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_TRUE(source.token().isCancelled());
    EXPECT_THROW(checkCancelled(source.token()), CancellationError);
    EXPECT_STREQ(CancellationError().what(), "cancelled");
}

TEST(CancelToken, callbackRegisteredAfterCancelRunsAtOnce)
{
    CancelSource source;
    source.cancel();
    bool ran = false;
    // No later cancel will come, so onCancel runs the callback itself and returns an empty
    // registration.
    auto registration = source.token().onCancel([&ran] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(registration);
}

TEST(CancelToken, destroyedRegistrationDoesNotRun)
{
    CancelSource source;
    bool ran = false;
    {
        auto registration = source.token().onCancel([&ran] { ran = true; });
        // The move hands the callback over to moved, whose destruction at the end of the block
        // withdraws it.
        CancelRegistration moved = std::move(registration);
        EXPECT_TRUE(moved);
    }
    source.cancel();
    EXPECT_FALSE(ran);
}

TEST(CancelToken, callbackMayDropItsOwnRegistration)
{
    CancelSource source;
    CancelRegistration registration;
    bool ran = false;
    registration = source.token().onCancel([&] {
        ran = true;
        // This runs inside the callback, on the cancelling thread. Waiting here for the callback
        // to end would deadlock, so reset() must not wait in this case, unlike when another thread
        // calls it.
        registration.reset();
    });
    source.cancel();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(registration);
}

TEST(CancelSource, childFollowsParentButNotTheOtherWay)
{
    CancelSource parent;
    CancelSource child(parent.token());
    CancelSource grandchild(child.token());
    CancelSource sibling(parent.token());

    sibling.cancel();
    EXPECT_FALSE(parent.isCancelled());
    EXPECT_FALSE(child.isCancelled());

    parent.cancel();
    EXPECT_TRUE(child.isCancelled());
    EXPECT_TRUE(grandchild.isCancelled());

    // A child made from an already cancelled parent starts out cancelled.
    CancelSource late(parent.token());
    EXPECT_TRUE(late.isCancelled());
}

TEST(CancelSource, droppedChildUnregistersFromParent)
{
    CancelSource parent;
    bool childRan = false;
    {
        CancelSource child(parent.token());
        auto registration = child.token().onCancel([&childRan] { childRan = true; });
        (void)registration;
    }
    parent.cancel(); // must not reach the freed child (the sanitizers watch)
    EXPECT_FALSE(childRan);
}

TEST(CancelRegistration, resetWaitsForTheCallbackRunningOnAnotherThread)
{
    CancelSource source;
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    auto registration = source.token().onCancel([&] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        finished = true;
    });
    std::thread canceller([&source] { source.cancel(); });
    // Without this wait, reset() could withdraw the callback before it started, and finished would
    // stay false. Once started is set, the 100 ms sleep keeps the callback running while reset()
    // is called.
    while (!started)
        std::this_thread::yield();
    registration.reset();
    EXPECT_TRUE(finished) << "reset() returned while the callback was still running";
    canceller.join();
}

TEST(CancelToken, cancelFromManyThreadsRunsCallbacksOnce)
{
    CancelSource source;
    std::atomic<int> runs{0};
    std::vector<CancelRegistration> registrations;
    for (int i = 0; i < 50; ++i)
        registrations.push_back(source.token().onCancel([&runs] { ++runs; }));
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&source] { source.cancel(); });
    for (auto &thread : threads)
        thread.join();
    // Four racing cancels over 50 callbacks must give 50 runs, not up to 200.
    EXPECT_EQ(runs.load(), 50);
}

TEST(OwnerGuard, objectOwnerDetectsDeletionAndCancellation)
{
    CancelSource source;
    auto *owner = new QObject;
    OwnerGuard guard(owner, source.token());
    EXPECT_TRUE(guard.isAlive());
    EXPECT_NO_THROW(guard.check());

    delete owner;
    EXPECT_FALSE(guard.isAlive());
    EXPECT_THROW(guard.check(), CancellationError);

    // The source was not cancelled until now, so the earlier throw came from the deletion alone.
    // Here the owner is alive and only the token can make check() throw.
    QObject other;
    OwnerGuard cancelled(&other, source.token());
    source.cancel();
    EXPECT_THROW(cancelled.check(), CancellationError);
}

TEST(OwnerGuard, sharedOwnerDetectsExpiry)
{
    auto owner = std::make_shared<std::string>("model");
    OwnerGuard fromShared(owner);
    std::weak_ptr<std::string> weak = owner;
    OwnerGuard fromWeak(weak);
    EXPECT_TRUE(fromShared.isAlive());
    EXPECT_TRUE(fromWeak.isAlive());
    // Drops the only strong reference, which shows that a guard built from a shared_ptr does not
    // keep its owner alive.
    owner.reset();
    EXPECT_THROW(fromShared.check(), CancellationError);
    EXPECT_THROW(fromWeak.check(), CancellationError);
}

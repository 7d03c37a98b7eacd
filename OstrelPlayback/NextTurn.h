#pragma once
// nextTurn(): suspends the calling coroutine until the event loop's next turn. QCoro coroutines run
// at once up to their first suspension; a task that the player "starts" (a planning pass, a send of
// the outbox) awaits this first, so it runs after the operation that started it has finished.
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <chrono>

namespace ostrel {

inline QCoro::Task<void> nextTurn()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

} // namespace ostrel

#pragma once
// Helpers for the async kit and HTTP loader tests: observe how a started task ends, and run the
// event loop until something holds (with a limit, so a fault fails the test instead of hanging it).
#include "OstrelPlatform/async/Cancellation.h"
#include "tests/support/RunEventsUntil.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QThread>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace ostrel::test {

// Processes the events pending now (and those they post), without waiting for more.
inline void drainEvents()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// How a task ended. done is set last, so a thread that sees it set may read the rest.
template <typename T>
struct Outcome {
    std::atomic<bool> done{false};
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    Qt::HANDLE resumedOn = nullptr; // the thread the task finished on

    bool cancelled() const
    {
        if (!error)
            return false;
        try {
            std::rethrow_exception(error);
        } catch (const CancellationError &) {
            return true;
        } catch (...) {
            return false;
        }
    }
    // Rethrows the task's exception, to assert on its type.
    void rethrow() const
    {
        if (error)
            std::rethrow_exception(error);
    }
};

template <typename T>
QCoro::Task<void> recordOutcome(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome->value = true;
        } else {
            outcome->value.emplace(co_await task);
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->resumedOn = QThread::currentThreadId();
    outcome->done = true;
}

// Watches an already started task; the returned outcome fills in when it ends.
template <typename T>
std::shared_ptr<Outcome<T>> observe(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<Outcome<T>>();
    recordOutcome(std::move(task), outcome);
    return outcome;
}

// Runs events until the task ended (false when it did not within limit).
template <typename T>
bool finishes(const std::shared_ptr<Outcome<T>> &outcome, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    return runEventsUntil([&outcome] { return outcome->done.load(); }, limit);
}

} // namespace ostrel::test

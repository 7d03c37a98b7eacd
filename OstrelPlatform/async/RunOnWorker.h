#pragma once
// runOnWorker(fn): runs fn on the worker pool (QThreadPool::globalInstance()) and resumes the
// awaiting coroutine on its own thread with fn's result, or rethrows fn's exception there.
//
//     auto decoded = co_await runOnWorker([bytes] { return decodeItems(bytes); }, token);
//     guard.check();
//
// fn must own what it uses (capture by value): when token is cancelled the caller resumes at once
// with CancellationError while fn may still be running; fn then runs to its end and its result is
// dropped. The calling thread must run a Qt event loop.
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/Wakeup.h"

#include <QCoro/QCoroTask>
#include <QThreadPool>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace ostrel {

namespace detail {

// fn's result, handed from the worker to the caller; fn's exception travels in the wake-up.
template <typename R>
struct WorkerOutcome {
    std::shared_ptr<Wakeup> wakeup = std::make_shared<Wakeup>();
    std::optional<R> value;
};
template <>
struct WorkerOutcome<void> {
    std::shared_ptr<Wakeup> wakeup = std::make_shared<Wakeup>();
};

// Queues job on the global worker pool.
void startOnWorkerPool(std::function<void()> job);

} // namespace detail

template <typename Fn>
auto runOnWorker(Fn fn, CancelToken token = {}) -> QCoro::Task<std::invoke_result_t<Fn &>>
{
    using Result = std::invoke_result_t<Fn &>;
    checkCancelled(token);
    auto outcome = std::make_shared<detail::WorkerOutcome<Result>>();
    // std::function needs a copyable callable: share the (possibly move-only) fn.
    auto shared = std::make_shared<Fn>(std::move(fn));
    detail::startOnWorkerPool([outcome, shared] {
        std::exception_ptr error;
        try {
            if constexpr (std::is_void_v<Result>)
                (*shared)();
            else
                outcome->value.emplace((*shared)());
        } catch (...) {
            error = std::current_exception();
        }
        outcome->wakeup->fire(std::move(error));
    });
    co_await detail::WakeAwaiter(outcome->wakeup, token); // rethrows fn's exception
    if constexpr (std::is_void_v<Result>)
        co_return;
    else
        co_return std::move(*outcome->value);
}

} // namespace ostrel

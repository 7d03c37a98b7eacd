#pragma once
// networkCall: runs a coroutine on the audio network thread and blocks the calling decode thread
// until it ends, or until the decode thread's stop is requested.
//
//     QByteArray bytes = networkCall<QByteArray>(context, [source](CancelToken token) {
//         return source->read(0, 16, token);
//     }, stop);
//
// - The coroutine is started on context's thread (a queued call); make is called there.
// - Its result is returned, its exception rethrown on the calling thread.
// - A stop request cancels the coroutine's token and throws CancellationError at once, without
//   waiting for the coroutine to notice (its state is shared, nothing dangles).
// - When the call cannot be delivered (the context is gone), ReadAbandoned is thrown.
// Never call it on context's own thread: it would wait for itself.
#include "OstrelAudio/io/ReadAbandoned.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/Post.h"

#include <QCoro/QCoroTask>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace ostrel {

namespace detail {

template <typename T>
struct NetworkCallState {
    std::mutex resultLock; // guards finished, value, error
    std::condition_variable_any finishedChanged;
    bool finished = false;
    std::optional<T> value;
    std::exception_ptr error;
    CancelSource cancel;

    void complete(std::optional<T> result, std::exception_ptr failure)
    {
        {
            std::lock_guard lock(resultLock);
            if (finished)
                return;
            value = std::move(result);
            error = std::move(failure);
            finished = true;
        }
        finishedChanged.notify_all();
    }
};

template <typename T>
QCoro::Task<> runNetworkCall(std::shared_ptr<NetworkCallState<T>> state,
                             std::function<QCoro::Task<T>(CancelToken)> make)
{
    std::optional<T> value;
    std::exception_ptr error;
    try {
        value = co_await make(state->cancel.token());
    } catch (...) {
        error = std::current_exception();
    }
    state->complete(std::move(value), std::move(error));
}

// Completes the call with ReadAbandoned when the posted call is dropped undelivered.
template <typename T>
struct NetworkCallDelivery {
    std::shared_ptr<NetworkCallState<T>> state;
    bool delivered = false;
    ~NetworkCallDelivery()
    {
        if (!delivered)
            state->complete(std::nullopt, std::make_exception_ptr(ReadAbandoned("the audio network thread is gone")));
    }
};

} // namespace detail

template <typename T>
T networkCall(QObject *context, std::function<QCoro::Task<T>(CancelToken)> make, std::stop_token stop)
{
    auto state = std::make_shared<detail::NetworkCallState<T>>();
    {
        auto delivery = std::make_shared<detail::NetworkCallDelivery<T>>();
        delivery->state = state;
        postTo(context, [delivery, make = std::move(make)]() {
            delivery->delivered = true;
            // The task runs to its end on its own; its frame frees itself.
            [[maybe_unused]] QCoro::Task<> task = detail::runNetworkCall<T>(delivery->state, make);
        });
    }
    std::unique_lock lock(state->resultLock);
    if (!state->finishedChanged.wait(lock, stop, [&] { return state->finished; })) {
        lock.unlock();
        state->cancel.cancel();
        throw CancellationError();
    }
    if (state->error)
        std::rethrow_exception(state->error);
    return std::move(*state->value);
}

} // namespace ostrel

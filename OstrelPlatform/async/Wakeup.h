#pragma once
// The one suspension primitive of the async kit: a one-shot wake-up that a coroutine awaits.
//
// Every kit awaitable (sleeps, queues, one-shots, worker results, HTTP replies) suspends on a
// Wakeup. fire() completes it once, with success or an exception; the waiting coroutine is resumed
// exactly once, on the thread it suspended on: by a queued call through that thread's event loop,
// or (Delivery::inlineOnSameThread, used by ManualClock) at once when fire() runs on that thread.
// A thread that awaits kit awaitables must run a Qt event loop.
//
// Thread-safety: fire() may be called from any thread, any number of times (only the first counts).
#include "OstrelPlatform/async/Cancellation.h"

#include <QPointer>
#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>

class QObject;

namespace ostrel::detail {

// A QObject that lives on the calling thread, through which resumptions are posted to it.
// Created on first use; on a QThread it is deleted when the thread finishes.
QObject *threadContext();

class Wakeup {
public:
    enum class Delivery { posted, inlineOnSameThread };

    // Completes the wait (error == nullptr: success). Returns false when it was already complete.
    bool fire(std::exception_ptr error = nullptr, Delivery delivery = Delivery::posted);
    // Completes the wait with CancellationError.
    bool cancel();
    bool isFired() const;

    // Awaiter side (used by WakeAwaiter).
    // Stores the handle to resume; returns false (do not suspend) when already complete.
    bool suspend(std::coroutine_handle<> handle);
    // Rethrows the error the wait was completed with, if any.
    void rethrowIfFailed() const;

private:
    mutable std::mutex m_stateLock; // guards everything below
    bool m_fired = false;
    std::exception_ptr m_error;
    std::coroutine_handle<> m_handle;
    QPointer<QObject> m_context;
};

// co_await WakeAwaiter(wakeup, token): suspends until wakeup fires; cancelling token fires it with
// CancellationError. A token already cancelled throws without suspending.
class [[nodiscard]] WakeAwaiter {
public:
    WakeAwaiter(std::shared_ptr<Wakeup> wakeup, CancelToken token = {})
        : m_wakeup(std::move(wakeup)), m_token(std::move(token))
    {}

    bool await_ready() const noexcept { return m_token.isCancelled() || m_wakeup->isFired(); }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        if (m_token.canBeCancelled()) {
            std::weak_ptr<Wakeup> weak = m_wakeup;
            m_registration = m_token.onCancel([weak] {
                if (auto wakeup = weak.lock())
                    wakeup->cancel();
            });
        }
        return m_wakeup->suspend(handle);
    }
    void await_resume()
    {
        m_registration.reset();
        if (m_token.isCancelled() && !m_wakeup->isFired())
            throw CancellationError();
        m_wakeup->rethrowIfFailed();
    }

private:
    std::shared_ptr<Wakeup> m_wakeup;
    CancelToken m_token;
    CancelRegistration m_registration;
};

} // namespace ostrel::detail

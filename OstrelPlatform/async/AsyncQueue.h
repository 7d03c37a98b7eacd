#pragma once
// AsyncQueue<T>: an unbounded first-in first-out queue with awaiting consumers.
//
//     AsyncQueue<EngineEvent> m_events;
//     m_events.push(event);                                  // any thread
//     while (auto event = co_await m_events.pop(token)) {    // in push order
//         guard.check();
//         handle(*event);
//     }
//
// finish() says no more values come: pop() still drains what is queued, then returns std::nullopt.
// Destroying the queue finishes it. Each value goes to exactly one consumer; several consumers are
// served in the order they started waiting, and each waiter is resumed exactly once. Cancelling a
// consumer's token ends its pop() with CancellationError without losing a value.
// Thread-safety: every member may be used from any thread; consumers resume on their own thread
// (which runs a Qt event loop). pop() does not refer to the queue object after it returns, so a
// consumer may outlive the queue.
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/Wakeup.h"

#include <QCoro/QCoroTask>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace ostrel {

template <typename T>
class AsyncQueue {
    struct State {
        std::mutex lock; // guards the members below
        std::deque<T> values;
        std::deque<std::shared_ptr<detail::Wakeup>> waiters;
        bool finished = false;
    };

public:
    AsyncQueue() = default;
    ~AsyncQueue() { finish(); }
    AsyncQueue(const AsyncQueue &) = delete;
    AsyncQueue &operator=(const AsyncQueue &) = delete;

    // Appends value; returns false (and drops it) after finish().
    bool push(T value)
    {
        std::shared_ptr<detail::Wakeup> waiter;
        {
            std::lock_guard lock(m_state->lock);
            if (m_state->finished)
                return false;
            m_state->values.push_back(std::move(value));
            waiter = takeWaiter(*m_state);
        }
        if (waiter)
            waiter->fire();
        return true;
    }

    // No more values; consumers drain what is queued and then get std::nullopt.
    void finish()
    {
        std::deque<std::shared_ptr<detail::Wakeup>> waiters;
        {
            std::lock_guard lock(m_state->lock);
            m_state->finished = true;
            waiters.swap(m_state->waiters);
        }
        for (auto &waiter : waiters)
            waiter->fire();
    }

    // The next value; std::nullopt once finished and drained.
    QCoro::Task<std::optional<T>> pop(CancelToken token = {}) { return popFrom(m_state, std::move(token)); }

    // The next value if one is queued now.
    std::optional<T> tryPop()
    {
        std::lock_guard lock(m_state->lock);
        if (m_state->values.empty())
            return std::nullopt;
        return takeFront(*m_state);
    }

    std::size_t size() const
    {
        std::lock_guard lock(m_state->lock);
        return m_state->values.size();
    }
    bool isFinished() const
    {
        std::lock_guard lock(m_state->lock);
        return m_state->finished;
    }

private:
    // Takes the first queued value out (there is one). Called with the lock held.
    static std::optional<T> takeFront(State &state)
    {
        std::optional<T> value(std::move(state.values.front()));
        state.values.pop_front();
        return value;
    }

    // The first waiter still waiting (cancelled ones are skipped). Called with the lock held.
    static std::shared_ptr<detail::Wakeup> takeWaiter(State &state)
    {
        while (!state.waiters.empty()) {
            auto waiter = std::move(state.waiters.front());
            state.waiters.pop_front();
            if (!waiter->isFired())
                return waiter;
        }
        return nullptr;
    }

    static QCoro::Task<std::optional<T>> popFrom(std::shared_ptr<State> state, CancelToken token)
    {
        for (;;) {
            auto wakeup = std::make_shared<detail::Wakeup>();
            {
                std::lock_guard lock(state->lock);
                if (!state->values.empty() && state->waiters.empty())
                    co_return takeFront(*state);
                if (state->values.empty() && state->finished)
                    co_return std::nullopt;
                state->waiters.push_back(wakeup);
            }
            try {
                co_await detail::WakeAwaiter(wakeup, token);
            } catch (const CancellationError &) {
                // A value meant for this waiter goes to the next one.
                std::shared_ptr<detail::Wakeup> next;
                {
                    std::lock_guard lock(state->lock);
                    if (!state->values.empty())
                        next = takeWaiter(*state);
                }
                if (next)
                    next->fire();
                throw;
            }
            // Woken: take the value handed to us (first in line now), or see the end.
            std::lock_guard lock(state->lock);
            if (!state->values.empty())
                co_return takeFront(*state);
            if (state->finished)
                co_return std::nullopt;
        }
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace ostrel

#pragma once
// LatestValue<T>: a current value whose changes can be awaited; slow watchers skip to the newest.
//
//     LatestValue<RemoteState> m_state{RemoteState::idle};
//     m_state.set(RemoteState::connecting);                   // any thread
//     auto watcher = m_state.watch();                          // remembers the version it has seen
//     while (auto state = co_await watcher.next(token)) { ... }   // the newest value after each change
//     co_await m_state.waitUntil([](const RemoteState &s) { return s == RemoteState::connected; }, token);
//
// set() stores a value and wakes every watcher; with an equality-comparable T an equal value is not
// a change. A watcher's next() returns the newest value as soon as it is newer than the last one the
// watcher returned (values in between are skipped), or std::nullopt once the LatestValue is closed
// or destroyed. Each waiter is resumed exactly once per wait, on its own thread (which runs a Qt
// event loop). Thread-safety: every member may be used from any thread. T is copyable.
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/Wakeup.h"

#include <QCoro/QCoroTask>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace ostrel {

template <typename T>
class LatestValue {
    struct State {
        explicit State(T initial) : value(std::move(initial)) {}
        std::mutex lock; // guards the members below
        T value;
        uint64_t version = 0;
        bool closed = false;
        std::vector<std::shared_ptr<detail::Wakeup>> waiters;
    };

public:
    class Watcher {
    public:
        // The newest value once it is newer than the last one this watcher returned;
        // std::nullopt when the LatestValue is closed.
        QCoro::Task<std::optional<T>> next(CancelToken token = {})
        {
            return nextOf(m_state, m_seenVersion, std::move(token));
        }

    private:
        friend class LatestValue;
        Watcher(std::shared_ptr<State> state, uint64_t seen)
            : m_state(std::move(state)), m_seenVersion(std::make_shared<uint64_t>(seen))
        {}
        std::shared_ptr<State> m_state;
        std::shared_ptr<uint64_t> m_seenVersion; // shared with a running next()
    };

    explicit LatestValue(T initial = T{}) : m_state(std::make_shared<State>(std::move(initial))) {}
    ~LatestValue() { close(); }
    LatestValue(const LatestValue &) = delete;
    LatestValue &operator=(const LatestValue &) = delete;

    T get() const
    {
        std::lock_guard lock(m_state->lock);
        return m_state->value;
    }
    // Counts changes since construction.
    uint64_t version() const
    {
        std::lock_guard lock(m_state->lock);
        return m_state->version;
    }

    // Stores value; returns false when it equals the current one (nothing changes) or after close().
    bool set(T value)
    {
        std::vector<std::shared_ptr<detail::Wakeup>> waiters;
        {
            std::lock_guard lock(m_state->lock);
            if (m_state->closed)
                return false;
            if constexpr (std::equality_comparable<T>) {
                if (m_state->value == value)
                    return false;
            }
            m_state->value = std::move(value);
            ++m_state->version;
            waiters.swap(m_state->waiters);
        }
        for (auto &waiter : waiters)
            waiter->fire();
        return true;
    }

    // Ends every watch: waiting and later next() calls return std::nullopt, waitUntil() throws
    // CancellationError.
    void close()
    {
        std::vector<std::shared_ptr<detail::Wakeup>> waiters;
        {
            std::lock_guard lock(m_state->lock);
            m_state->closed = true;
            waiters.swap(m_state->waiters);
        }
        for (auto &waiter : waiters)
            waiter->fire();
    }

    // A watcher that has seen the current value: its first next() waits for a change.
    Watcher watch() const
    {
        std::lock_guard lock(m_state->lock);
        return Watcher(m_state, m_state->version);
    }

    // The first value (the current one included) for which predicate holds.
    QCoro::Task<T> waitUntil(std::function<bool(const T &)> predicate, CancelToken token = {}) const
    {
        return waitUntilOf(m_state, std::move(predicate), std::move(token));
    }

private:
    static QCoro::Task<std::optional<T>> nextOf(std::shared_ptr<State> state, std::shared_ptr<uint64_t> seen,
                                                CancelToken token)
    {
        for (;;) {
            auto wakeup = std::make_shared<detail::Wakeup>();
            {
                std::lock_guard lock(state->lock);
                if (state->closed)
                    co_return std::nullopt;
                if (state->version != *seen) {
                    *seen = state->version;
                    co_return std::optional<T>(state->value);
                }
                state->waiters.push_back(wakeup);
            }
            co_await detail::WakeAwaiter(wakeup, token);
        }
    }

    static QCoro::Task<T> waitUntilOf(std::shared_ptr<State> state, std::function<bool(const T &)> predicate,
                                      CancelToken token)
    {
        uint64_t seen = 0;
        bool first = true;
        for (;;) {
            auto wakeup = std::make_shared<detail::Wakeup>();
            std::optional<T> candidate;
            {
                std::lock_guard lock(state->lock);
                if (state->closed)
                    throw CancellationError();
                if (first || state->version != seen) {
                    first = false;
                    seen = state->version;
                    candidate = state->value;
                }
                state->waiters.push_back(wakeup);
            }
            // The predicate runs outside the lock (it may call back into this value).
            if (candidate && predicate(*candidate))
                co_return std::move(*candidate);
            co_await detail::WakeAwaiter(wakeup, token);
        }
    }

    std::shared_ptr<State> m_state;
};

} // namespace ostrel

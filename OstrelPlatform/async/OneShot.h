#pragma once
// OneShot<T>: one value, sent once, awaited once.
//
//     OneShot<bool> confirmed(false);           // false is what the waiter gets if nobody answers
//     dialog->ask(confirmed.sender());          // the sender travels to whoever answers
//     bool ok = co_await confirmed.wait(token);
//
// The Sender is move-only. send() delivers a value; a Sender destroyed without sending delivers the
// agreed default given to the constructor, so the waiter never hangs. Only the first value counts.
// wait() moves the value out to its one waiter, who is resumed exactly once; cancelling the waiter's
// token ends the wait with CancellationError. Copies of a OneShot share the same slot, so it can be
// passed by value into a coroutine. The Sender may be used from any thread; the waiter resumes on
// its own thread (which runs a Qt event loop).
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/Wakeup.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace ostrel {

template <typename T>
class OneShot {
    struct State {
        explicit State(T fallback) : fallback(std::move(fallback)) {}
        std::mutex lock; // guards value, fallback and senderTaken
        std::optional<T> value;
        T fallback;
        bool senderTaken = false;
        std::shared_ptr<detail::Wakeup> wakeup = std::make_shared<detail::Wakeup>();
    };

public:
    class Sender {
    public:
        Sender() = default;
        Sender(Sender &&) noexcept = default;
        Sender &operator=(Sender &&other) noexcept
        {
            if (this != &other) {
                dropped();
                m_state = std::move(other.m_state);
            }
            return *this;
        }
        Sender(const Sender &) = delete;
        Sender &operator=(const Sender &) = delete;
        ~Sender() { dropped(); }

        // Delivers value; returns false when this sender was already used (or is empty).
        bool send(T value)
        {
            auto state = std::move(m_state);
            if (!state)
                return false;
            {
                std::lock_guard lock(state->lock);
                state->value.emplace(std::move(value));
            }
            state->wakeup->fire();
            return true;
        }
        explicit operator bool() const noexcept { return m_state != nullptr; }

    private:
        friend class OneShot;
        explicit Sender(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        void dropped()
        {
            auto state = std::move(m_state);
            if (!state)
                return;
            {
                std::lock_guard lock(state->lock);
                state->value.emplace(std::move(state->fallback));
            }
            state->wakeup->fire();
        }
        std::shared_ptr<State> m_state;
    };

    explicit OneShot(T fallback = T{}) : m_state(std::make_shared<State>(std::move(fallback))) {}

    // The one sender of this slot; a second call returns an empty sender.
    Sender sender()
    {
        std::lock_guard lock(m_state->lock);
        if (m_state->senderTaken)
            return Sender();
        m_state->senderTaken = true;
        return Sender(m_state);
    }

    // True once a value (or the default) has been delivered. (A cancelled wait completes the wake-up
    // without a value, so this asks for the value itself.)
    bool isReady() const
    {
        std::lock_guard lock(m_state->lock);
        return m_state->value.has_value();
    }

    // The value, once delivered. One waiter; the value is moved out to it.
    QCoro::Task<T> wait(CancelToken token = {}) const { return waitOn(m_state, std::move(token)); }

private:
    static QCoro::Task<T> waitOn(std::shared_ptr<State> state, CancelToken token)
    {
        co_await detail::WakeAwaiter(state->wakeup, token);
        std::lock_guard lock(state->lock);
        co_return std::move(*state->value);
    }

    std::shared_ptr<State> m_state;
};

} // namespace ostrel

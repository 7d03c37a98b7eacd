#pragma once
// BroadcastStream<T>: every subscriber gets every value sent after it subscribed, in order.
//
//     BroadcastStream<FoundPlayer> m_found;
//     auto subscription = m_found.subscribe();                  // before the values it wants
//     while (auto player = co_await subscription.next(token)) { ... }
//     m_found.send(player);                                      // any thread
//
// Each subscription keeps its own unbounded queue of values not yet taken. finish() (or destroying
// the stream) ends every subscription after it has drained. Destroying a subscription unsubscribes
// it. One consumer per subscription; it resumes on its own thread (which runs a Qt event loop).
// Thread-safety: send(), finish() and subscribe() may be called from any thread. T is copyable.
#include "OstrelPlatform/async/AsyncQueue.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace ostrel {

template <typename T>
class BroadcastStream {
    struct State {
        std::mutex lock; // guards the members below
        std::vector<std::weak_ptr<AsyncQueue<T>>> subscribers;
        bool finished = false;
    };

public:
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription &&) noexcept = default;
        Subscription &operator=(Subscription &&) noexcept = default;

        // The next value; std::nullopt once the stream finished and this subscription drained.
        QCoro::Task<std::optional<T>> next(CancelToken token = {})
        {
            if (!m_queue)
                return finishedTask();
            return m_queue->pop(std::move(token));
        }
        explicit operator bool() const noexcept { return m_queue != nullptr; }

    private:
        friend class BroadcastStream;
        explicit Subscription(std::shared_ptr<AsyncQueue<T>> queue) : m_queue(std::move(queue)) {}
        static QCoro::Task<std::optional<T>> finishedTask() { co_return std::nullopt; }
        std::shared_ptr<AsyncQueue<T>> m_queue;
    };

    BroadcastStream() = default;
    ~BroadcastStream() { finish(); }
    BroadcastStream(const BroadcastStream &) = delete;
    BroadcastStream &operator=(const BroadcastStream &) = delete;

    // A subscription to every value sent from now on. After finish() it is already finished.
    Subscription subscribe()
    {
        auto queue = std::make_shared<AsyncQueue<T>>();
        std::lock_guard lock(m_state->lock);
        if (m_state->finished)
            queue->finish();
        else
            m_state->subscribers.push_back(queue);
        return Subscription(std::move(queue));
    }

    // Sends value to every live subscription; ignored after finish().
    void send(const T &value)
    {
        std::vector<std::shared_ptr<AsyncQueue<T>>> live;
        {
            std::lock_guard lock(m_state->lock);
            if (m_state->finished)
                return;
            std::erase_if(m_state->subscribers, [&live](const std::weak_ptr<AsyncQueue<T>> &weak) {
                auto queue = weak.lock();
                const bool gone = queue == nullptr;
                if (!gone)
                    live.push_back(std::move(queue));
                return gone;
            });
            // Pushed under the lock so that concurrent senders reach every subscriber in one order.
            for (auto &queue : live)
                queue->push(value);
        }
    }

    // Ends the stream; subscribers drain what they have and then get std::nullopt.
    void finish()
    {
        std::vector<std::weak_ptr<AsyncQueue<T>>> subscribers;
        {
            std::lock_guard lock(m_state->lock);
            m_state->finished = true;
            subscribers.swap(m_state->subscribers);
        }
        for (auto &weak : subscribers)
            if (auto queue = weak.lock())
                queue->finish();
    }

    std::size_t subscriberCount() const
    {
        std::lock_guard lock(m_state->lock);
        std::size_t count = 0;
        for (const auto &weak : m_state->subscribers)
            count += weak.expired() ? 0 : 1;
        return count;
    }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace ostrel

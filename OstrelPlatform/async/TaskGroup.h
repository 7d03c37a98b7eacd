#pragma once
// TaskGroup<T>: children that run at once, their results taken in arrival order.
//
//     TaskGroup<Album> group(token);
//     for (const ItemID &id : ids)
//         group.add(server->album(id, group.token()));
//     while (auto album = co_await group.next()) {     // in the order they finish
//         guard.check();
//         if (needsMore) group.add(...);                // children may be added while consuming
//     }
//
// next() returns each child's value, or rethrows its exception, in the order the children finished;
// it returns std::nullopt once no child is running and nothing is left to take. A child's failure
// does not cancel its siblings unless Options::cancelOnFailure is set. Destroying the group (or
// cancel()) cancels the children still running; a pending next() ends with CancellationError.
//
// Thread: used from one thread (children are started and consumed there). T must not be void.
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/Wakeup.h"

#include <QCoro/QCoroTask>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace ostrel {

template <typename T>
class TaskGroup {
    static_assert(!std::is_void_v<T>, "TaskGroup needs a result type");

public:
    struct Options {
        bool cancelOnFailure = false; // a child's exception (other than cancellation) cancels the rest
    };

    explicit TaskGroup(const CancelToken &parent = {}, Options options = {})
        : m_state(std::make_shared<State>(parent, options))
    {}
    ~TaskGroup() { cancel(); }
    TaskGroup(const TaskGroup &) = delete;
    TaskGroup &operator=(const TaskGroup &) = delete;

    // The token children must run under.
    CancelToken token() const { return m_state->source.token(); }

    // Takes an already started child.
    void add(QCoro::Task<T> child)
    {
        {
            std::lock_guard lock(m_state->lock);
            ++m_state->running;
        }
        runChild(std::move(child), m_state);
    }

    // Starts makeChild(token()) (a plain function, never a capturing coroutine lambda).
    template <typename Factory>
    requires std::is_invocable_r_v<QCoro::Task<T>, Factory, CancelToken>
    void add(Factory &&makeChild) { add(std::invoke(std::forward<Factory>(makeChild), token())); }

    // The next result in arrival order; std::nullopt when nothing is running or left.
    // Cancelling token ends the wait with CancellationError (no result is lost).
    QCoro::Task<std::optional<T>> next(CancelToken token = {}) { return nextOf(m_state, std::move(token)); }

    // Children still running, and finished results not yet taken.
    std::size_t runningCount() const
    {
        std::lock_guard lock(m_state->lock);
        return m_state->running;
    }
    std::size_t readyCount() const
    {
        std::lock_guard lock(m_state->lock);
        return m_state->results.size();
    }

    // Cancels the children still running; pending and later next() calls end with CancellationError.
    void cancel()
    {
        std::vector<std::shared_ptr<detail::Wakeup>> waiters;
        {
            std::lock_guard lock(m_state->lock);
            m_state->closed = true;
            waiters.swap(m_state->waiters);
        }
        m_state->source.cancel();
        for (auto &waiter : waiters)
            waiter->cancel();
    }

private:
    struct State {
        State(const CancelToken &parent, Options options) : source(parent), options(options) {}
        CancelSource source;
        const Options options;
        mutable std::mutex lock; // guards the members below
        std::size_t running = 0;
        std::deque<std::variant<T, std::exception_ptr>> results;
        std::vector<std::shared_ptr<detail::Wakeup>> waiters;
        bool closed = false;
    };

    static void wakeAll(const std::shared_ptr<State> &state)
    {
        std::vector<std::shared_ptr<detail::Wakeup>> waiters;
        {
            std::lock_guard lock(state->lock);
            waiters.swap(state->waiters);
        }
        for (auto &waiter : waiters)
            waiter->fire();
    }

    static QCoro::Task<void> runChild(QCoro::Task<T> child, std::shared_ptr<State> state)
    {
        std::variant<T, std::exception_ptr> outcome{std::exception_ptr()};
        bool failed = false;
        try {
            outcome.template emplace<0>(co_await child);
        } catch (const CancellationError &) {
            outcome = std::current_exception();
        } catch (...) {
            outcome = std::current_exception();
            failed = true;
        }
        {
            std::lock_guard lock(state->lock);
            --state->running;
            state->results.push_back(std::move(outcome));
        }
        if (failed && state->options.cancelOnFailure)
            state->source.cancel();
        wakeAll(state);
    }

    static QCoro::Task<std::optional<T>> nextOf(std::shared_ptr<State> state, CancelToken token)
    {
        for (;;) {
            auto wakeup = std::make_shared<detail::Wakeup>();
            {
                std::unique_lock lock(state->lock);
                if (state->closed)
                    throw CancellationError();
                if (!state->results.empty()) {
                    auto outcome = std::move(state->results.front());
                    state->results.pop_front();
                    lock.unlock();
                    if (auto *error = std::get_if<std::exception_ptr>(&outcome))
                        std::rethrow_exception(*error);
                    co_return std::optional<T>(std::move(std::get<0>(outcome)));
                }
                if (state->running == 0)
                    co_return std::nullopt;
                state->waiters.push_back(wakeup);
            }
            co_await detail::WakeAwaiter(wakeup, token);
        }
    }

    std::shared_ptr<State> m_state;
};

} // namespace ostrel

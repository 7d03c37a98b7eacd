#pragma once
// SharedOperation<T>: single flight. Several callers await one running operation.
//
//     SharedOperation<Session> m_refresh;
//     QCoro::Task<Session> refreshSession(CancelToken token) {
//         return m_refresh.run([server = m_server](CancelToken t) { return server->refresh(t); }, token);
//     }
//
// run() starts makeTask(runToken) when nothing is running, and otherwise joins the running
// operation (makeTask is then not called). Every caller gets a copy of the same result, or the same
// exception. A caller whose own token is cancelled leaves at once with CancellationError; when the
// last caller has left, the run itself is cancelled. The next run() after the operation finished
// starts a new one. Destroying the SharedOperation (or cancel()) cancels the run, and every waiting
// caller ends with CancellationError.
//
// Thread: used from one thread. T may be void; a non-void T must be copyable.
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/Wakeup.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace ostrel {

template <typename T>
class SharedOperation {
public:
    using Factory = std::function<QCoro::Task<T>(CancelToken)>;

    SharedOperation() = default;
    ~SharedOperation() { cancel(); }
    SharedOperation(const SharedOperation &) = delete;
    SharedOperation &operator=(const SharedOperation &) = delete;

    // Joins the running operation, or starts makeTask (see above). makeTask is a plain function or a
    // lambda calling a coroutine with by-value parameters, never a capturing coroutine lambda.
    QCoro::Task<T> run(Factory makeTask, CancelToken callerToken = {})
    {
        std::shared_ptr<Run> run = m_current;
        // A run that every caller has left is cancelled: start afresh instead of joining it.
        if (!run || run->done || run->source.isCancelled()) {
            run = std::make_shared<Run>();
            m_current = run;
            std::optional<QCoro::Task<T>> task;
            try {
                task.emplace(makeTask(run->source.token()));
            } catch (...) {
                finish(run, std::current_exception()); // a factory that throws fails this run's callers
            }
            if (task)
                drive(std::move(*task), run);
        }
        return await(run, std::move(callerToken));
    }

    bool isRunning() const { return m_current && !m_current->done && !m_current->source.isCancelled(); }

    // How many runs were started (for diagnostics and tests).
    std::size_t runCount() const noexcept { return m_runCount; }

    // Cancels the running operation; its callers end with CancellationError.
    void cancel()
    {
        auto run = std::move(m_current);
        m_current.reset();
        if (!run || run->done)
            return;
        finish(run, std::make_exception_ptr(CancellationError()));
        run->source.cancel();
    }

private:
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct Run {
        CancelSource source;
        bool done = false;
        std::optional<Stored> value;
        std::exception_ptr error;
        int callers = 0;
        std::vector<std::shared_ptr<detail::Wakeup>> waiters;
    };

    static void finish(const std::shared_ptr<Run> &run, std::exception_ptr error, std::optional<Stored> value = {})
    {
        if (run->done)
            return;
        run->done = true;
        run->error = std::move(error);
        run->value = std::move(value);
        auto waiters = std::move(run->waiters);
        run->waiters.clear();
        for (auto &waiter : waiters)
            waiter->fire();
    }

    QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<Run> run)
    {
        ++m_runCount;
        // `this` is not used after the co_await below.
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                finish(run, nullptr, std::monostate{});
            } else {
                Stored value = co_await task;
                finish(run, nullptr, std::move(value));
            }
        } catch (...) {
            finish(run, std::current_exception());
        }
    }

    static QCoro::Task<T> await(std::shared_ptr<Run> run, CancelToken token)
    {
        ++run->callers;
        while (!run->done) {
            auto wakeup = std::make_shared<detail::Wakeup>();
            run->waiters.push_back(wakeup);
            try {
                co_await detail::WakeAwaiter(wakeup, token);
            } catch (const CancellationError &) {
                if (!run->done) {
                    if (--run->callers == 0)
                        run->source.cancel();
                    throw;
                }
            }
        }
        --run->callers;
        if (run->error)
            std::rethrow_exception(run->error);
        if constexpr (std::is_void_v<T>)
            co_return;
        else
            co_return T(*run->value); // a copy: QCoro moves from an lvalue handed to co_return
    }

    std::shared_ptr<Run> m_current;
    std::size_t m_runCount = 0;
};

} // namespace ostrel

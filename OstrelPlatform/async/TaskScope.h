#pragma once
// TaskScope: owns the tasks a service or model starts; destroying or closing it cancels them all.
//
//     class LibraryModel : public QObject {
//         TaskScope m_tasks;                       // declared after the members the tasks use
//         void reload() { m_tasks.start(load(m_currentID, m_tasks.token())); }
//         QCoro::Task<void> load(ItemID id, CancelToken token);   // checks an OwnerGuard after each co_await
//     };
//
// QCoro tasks start eagerly and cannot be destroyed while suspended, so "cancel" means: the scope's
// token is cancelled, every kit awaitable waiting under that token resumes at once with
// CancellationError, and each task's OwnerGuard stops it before it touches its owner again. A task
// ending with CancellationError is normal; any other exception escaping a scoped task is logged
// ("async: ...") as a warning.
//
// Thread: a scope is used from its owner's thread. Its token may be passed anywhere.
#include "OstrelPlatform/async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

namespace ostrel {

class TaskScope {
public:
    TaskScope();
    // A scope that is also cancelled when parent is.
    explicit TaskScope(const CancelToken &parent);
    // Cancels every task still running.
    ~TaskScope();

    TaskScope(const TaskScope &) = delete;
    TaskScope &operator=(const TaskScope &) = delete;

    // The token that the scope's tasks must run under.
    CancelToken token() const;

    // Takes ownership of an already started task. Started after close(), it only ever sees a
    // cancelled token.
    void start(QCoro::Task<void> task);

    // Starts makeTask(token()) and takes ownership of its task. makeTask must be a plain function or a
    // lambda that calls a coroutine with by-value parameters, never a capturing coroutine lambda (its
    // captures die with the lambda while the coroutine still runs).
    template <typename Factory>
    requires std::is_invocable_r_v<QCoro::Task<void>, Factory, CancelToken>
    void start(Factory &&makeTask) { start(std::invoke(std::forward<Factory>(makeTask), token())); }

    // Cancels every task; the scope stays closed.
    void close();
    bool isClosed() const;

    // Tasks started here that have not finished yet.
    std::size_t activeCount() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace ostrel

/*
 * Tracks a group of coroutines and cancels them through one shared state. start() raises the count
 * and passes the task to track(), which awaits it, logs unexpected exceptions and lowers the
 * count. close() requests cancellation without waiting for the tasks, so activeCount() can stay
 * above zero for a while afterwards.
 */
#include "OstrelPlatform/async/TaskScope.h"

#include "OstrelPlatform/system/Log.h"

#include <atomic>

namespace ostrel {

struct TaskScope::State {
    explicit State(const CancelToken &parent) : source(parent) {}
    CancelSource source;
    std::atomic<std::size_t> active{0};
    std::atomic<bool> closed{false};
};

namespace {

// Awaits a scoped task to its end; the scope's state outlives the scope object while tasks run.
QCoro::Task<void> track(QCoro::Task<void> task, std::shared_ptr<TaskScope::State> state)
{
    try {
        co_await task;
    } catch (const CancellationError &) {
        // The normal end of cancelled work.
    } catch (const std::exception &error) {
        log::warning("async", std::string("scoped task failed: ") + error.what());
    } catch (...) {
        log::warning("async", "scoped task failed with an unknown exception");
    }
    state->active.fetch_sub(1, std::memory_order_acq_rel);
}

} // namespace

TaskScope::TaskScope() : TaskScope(CancelToken()) {}

TaskScope::TaskScope(const CancelToken &parent) : m_state(std::make_shared<State>(parent)) {}

TaskScope::~TaskScope()
{
    close();
}

CancelToken TaskScope::token() const
{
    return m_state->source.token();
}

void TaskScope::start(QCoro::Task<void> task)
{
    // Counted before track() runs: a task that has already finished lets track() reach its
    // fetch_sub before returning, and an unsigned count of 0 would wrap.
    m_state->active.fetch_add(1, std::memory_order_acq_rel);
    track(std::move(task), m_state);
}

void TaskScope::close()
{
    // Set before cancelling, so code that reacts to the cancellation already finds isClosed()
    // true.
    m_state->closed.store(true, std::memory_order_release);
    m_state->source.cancel();
}

bool TaskScope::isClosed() const
{
    return m_state->closed.load(std::memory_order_acquire);
}

std::size_t TaskScope::activeCount() const
{
    return m_state->active.load(std::memory_order_acquire);
}

} // namespace ostrel

/*
 * Implements one-way cancellation on a state shared by sources, tokens and registrations.
 * Cancelling sets the flag, then drains the callback map one entry at a time, with the lock
 * released around each call. Registering checks the flag under that same lock, so a callback is
 * either stored for the drain or run at once by the registering thread. A child source is a
 * callback registered with its parent's token.
 */
#include "OstrelPlatform/async/Cancellation.h"

#include "OstrelPlatform/system/Log.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace ostrel {

namespace detail {

class CancelState {
public:
    std::atomic<bool> cancelled{false};

    std::mutex callbacksLock; // guards the members below
    // Ordered by ID, and IDs only grow, so taking begin() gives registration order.
    std::map<uint64_t, std::function<void()>> callbacks;
    uint64_t nextID = 1;
    uint64_t runningID = 0; // the callback cancel() is running now, 0 for none
    std::thread::id runningThread;
    std::condition_variable runningDone;

    // A child's registration with its parent (immutable after construction).
    CancelRegistration parentRegistration;

    // Swallowing exceptions lets the remaining callbacks run; one escaping the noexcept cancel()
    // would terminate the process.
    static void runCallback(const std::function<void()> &callback) noexcept
    {
        try {
            callback();
        } catch (const std::exception &error) {
            log::warning("async", std::string("cancel callback threw: ") + error.what());
        } catch (...) {
            log::warning("async", "cancel callback threw");
        }
    }

    void cancel() noexcept
    {
        // Only the first caller drains; a later one returns at once, perhaps while callbacks are
        // still running.
        if (cancelled.exchange(true, std::memory_order_acq_rel))
            return;
        std::unique_lock lock(callbacksLock);
        while (!callbacks.empty()) {
            auto first = callbacks.begin();
            const uint64_t id = first->first;
            std::function<void()> callback = std::move(first->second);
            callbacks.erase(first);
            runningID = id;
            runningThread = std::this_thread::get_id();
            // The mutex is not recursive: a callback that registers or resets on this state would
            // deadlock if it were held.
            lock.unlock();
            runCallback(callback);
            lock.lock();
            runningID = 0;
            runningDone.notify_all();
        }
    }

    void unregister(uint64_t id) noexcept
    {
        std::unique_lock lock(callbacksLock);
        // Erased here means cancel() never took it. With callbacks 1 and 2 and 1 running,
        // unregistering 2 succeeds without waiting.
        if (callbacks.erase(id) > 0)
            return;
        // Running right now on another thread: wait until it returned. On this thread the callback
        // is unregistering itself, which must not wait.
        if (runningID == id && runningThread != std::this_thread::get_id())
            runningDone.wait(lock, [this, id] { return runningID != id; });
    }
};

} // namespace detail

CancelRegistration::CancelRegistration(std::shared_ptr<detail::CancelState> state, uint64_t id) noexcept
    : m_state(std::move(state)), m_id(id)
{}

CancelRegistration::CancelRegistration(CancelRegistration &&other) noexcept
    : m_state(std::move(other.m_state)), m_id(other.m_id)
{
    other.m_id = 0;
}

CancelRegistration &CancelRegistration::operator=(CancelRegistration &&other) noexcept
{
    if (this != &other) {
        reset();
        m_state = std::move(other.m_state);
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

CancelRegistration::~CancelRegistration()
{
    reset();
}

void CancelRegistration::reset() noexcept
{
    // Emptying m_state first makes a repeated reset() a no-op, and the local reference keeps the
    // state alive through any wait.
    if (auto state = std::move(m_state))
        state->unregister(m_id);
    m_id = 0;
}

bool CancelToken::isCancelled() const noexcept
{
    return m_state && m_state->cancelled.load(std::memory_order_acquire);
}

CancelRegistration CancelToken::onCancel(std::function<void()> callback) const
{
    if (!m_state || !callback)
        return {};
    {
        std::lock_guard lock(m_state->callbacksLock);
        // Rechecked under the lock: if still false, cancel() has yet to lock and will find the new
        // entry.
        if (!m_state->cancelled.load(std::memory_order_acquire)) {
            const uint64_t id = m_state->nextID++;
            m_state->callbacks.emplace(id, std::move(callback));
            return CancelRegistration(m_state, id);
        }
    }
    detail::CancelState::runCallback(callback);
    return {};
}

CancelSource::CancelSource() : m_state(std::make_shared<detail::CancelState>()) {}

CancelSource::CancelSource(const CancelToken &parent) : CancelSource()
{
    // A strong capture would form a cycle, child to parent registration to parent state to
    // callback, and keep the child alive.
    std::weak_ptr<detail::CancelState> weak = m_state;
    m_state->parentRegistration = parent.onCancel([weak] {
        if (auto state = weak.lock())
            state->cancel();
    });
}

void CancelSource::cancel() noexcept
{
    m_state->cancel();
}

bool CancelSource::isCancelled() const noexcept
{
    return m_state->cancelled.load(std::memory_order_acquire);
}

void checkCancelled(const CancelToken &token)
{
    if (token.isCancelled())
        throw CancellationError();
}

} // namespace ostrel

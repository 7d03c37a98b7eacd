/*
 * Runs a PulseAudio threaded loop and keeps one context on it connected to the sound server.
 * connect() makes a fresh context, onContextState() follows its state and tells the owner through
 * the ready, lost and unreachable callbacks, and a failed or ended connection is tried again after
 * retryDelay until stop(). Loop state is shared between the loop thread and callers, so outside
 * threads must hold a Lock while they touch it. Timers from after() serve both the retries and the
 * time limit of waitFor().
 */
#include "OstrelAudio/output/PulseConnection.h"

#include "OstrelPlatform/system/Log.h"

#include <pulse/error.h>
#include <pulse/timeval.h>

#include <atomic>
#include <stdexcept>
#include <sys/time.h>

namespace ostrel::pulse {

namespace {
constexpr auto retryDelay = std::chrono::seconds(1);

// Shared by all connections in the process; PA_SAMPLE_INVALID until a format has been noted.
std::atomic<int> defaultDeviceFormat{PA_SAMPLE_INVALID};

struct TimerCall {
    std::function<void()> fn;
};

void onTimer(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *userdata)
{
    auto *call = static_cast<TimerCall *>(userdata);
    auto fn = call->fn; // the call may free the event that owns `call`
    fn();
}

void freeTimerCall(pa_mainloop_api *, pa_time_event *, void *userdata)
{
    delete static_cast<TimerCall *>(userdata);
}

// The wall-clock time delay from now, as the loop's timers take it.
struct timeval fromNow(std::chrono::milliseconds delay)
{
    struct timeval when {};
    gettimeofday(&when, nullptr);
    pa_timeval_add(&when, static_cast<pa_usec_t>(delay.count()) * PA_USEC_PER_MSEC);
    return when;
}
} // namespace

PulseConnection::PulseConnection(std::string clientName, std::string threadName, Callbacks callbacks)
    : m_clientName(std::move(clientName)), m_callbacks(std::move(callbacks)), m_loop(pa_threaded_mainloop_new())
{
    if (!m_loop)
        throw std::runtime_error("the sound server loop could not be created");
    pa_threaded_mainloop_set_name(m_loop.get(), threadName.c_str());
}

void PulseConnection::start()
{
    {
        Lock lock(*this);
        if (m_started)
            return;
        m_started = true;
        connect();
    }
    // The first attempt is set up before the loop thread exists; its events are handled once the
    // thread runs.
    if (pa_threaded_mainloop_start(m_loop.get()) < 0)
        throw std::runtime_error("the sound server loop could not be started");
}

PulseConnection::~PulseConnection()
{
    // The loop thread must be gone before the timer and the context are freed, since its callbacks
    // use both.
    stop();
    m_retry.reset();
    m_context.reset();
}

void PulseConnection::stop()
{
    {
        Lock lock(*this);
        if (m_stopped)
            return;
        m_stopped = true;
    }
    // Called without the lock, because it waits for the loop thread, which needs that lock to
    // finish. For the same reason stop() must not be called on the loop thread.
    pa_threaded_mainloop_stop(m_loop.get());
}

// Callbacks on the loop thread already run with the loop's lock held, so there the constructor and
// destructor do nothing.
PulseConnection::Lock::Lock(const PulseConnection &connection)
    : m_loop(connection.m_loop.get()), m_locked(!pa_threaded_mainloop_in_thread(m_loop))
{
    if (m_locked)
        pa_threaded_mainloop_lock(m_loop);
}

PulseConnection::Lock::~Lock()
{
    if (m_locked)
        pa_threaded_mainloop_unlock(m_loop);
}

void PulseConnection::connect()
{
    m_ready = false;
    m_context.reset();
    ProplistPtr props(pa_proplist_new());
    pa_proplist_sets(props.get(), PA_PROP_APPLICATION_NAME, "Ostrel");
    pa_proplist_sets(props.get(), PA_PROP_APPLICATION_ID, "dev.tolvane.ostrel");
    pa_proplist_sets(props.get(), PA_PROP_APPLICATION_ICON_NAME, "ostrel");
    if (!m_sharedMemory)
        pa_proplist_sets(props.get(), PA_PROP_CONTEXT_FORCE_DISABLE_SHM, "yes");
    // Remembers the setting this context was made with, as m_sharedMemory may differ by the time
    // it is compared.
    m_contextSharesMemory = m_sharedMemory;
    ++m_contextsMade;
    m_context.reset(pa_context_new_with_proplist(api(), m_clientName.c_str(), props.get()));
    if (!m_context) {
        log::warning("audio", "sound server: no context could be made");
        return scheduleRetry();
    }
    pa_context_set_state_callback(m_context.get(), &PulseConnection::onContextState, this);
    // NOAUTOSPAWN keeps the client library from starting a server itself; the retries wait for one
    // to appear.
    if (pa_context_connect(m_context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        const std::string why = pa_strerror(pa_context_errno(m_context.get()));
        log::debug("audio", "sound server: connecting failed: " + why);
        m_context.reset();
        if (m_callbacks.unreachable)
            m_callbacks.unreachable(why);
        scheduleRetry();
    }
}

// Drops a pending retry first, which would otherwise fire later and replace the new context. Not
// for use inside a context's own callback, since connect() frees the current context.
void PulseConnection::reconnect()
{
    m_retry.reset();
    connect();
}

void PulseConnection::scheduleRetry()
{
    if (m_stopped)
        return;
    m_retry = after(retryDelay, [this] {
        // Released before connect(), which may arm a new retry in m_retry; releasing it afterwards
        // would cancel that one.
        m_retry.reset();
        connect();
    });
}

// The event owns its TimerCall and frees it through freeTimerCall, so dropping the returned
// pointer cancels the timer and releases fn.
TimeEventPtr PulseConnection::after(std::chrono::milliseconds delay, std::function<void()> fn)
{
    const struct timeval when = fromNow(delay);
    auto *call = new TimerCall{std::move(fn)};
    pa_time_event *event = api()->time_new(api(), &when, &onTimer, call);
    api()->time_set_destroy(event, &freeTimerCall);
    return TimeEventPtr(event, TimeEventDeleter{api()});
}

void PulseConnection::rearm(pa_time_event *event, std::chrono::milliseconds delay)
{
    const struct timeval when = fromNow(delay);
    api()->time_restart(event, &when);
}

// Needs the Lock held and a thread other than the loop's: the wait gives up the lock while it
// sleeps. Any signal can end a wait, so done() is tested again each time, and the one timer limits
// the whole wait.
bool PulseConnection::waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    bool timedOut = false;
    auto timer = after(limit, [this, &timedOut] {
        timedOut = true;
        signal();
    });
    while (!done() && !timedOut)
        pa_threaded_mainloop_wait(m_loop.get());
    // Asks again instead of returning !timedOut, as the condition may have come true just as the
    // time ran out.
    return done();
}

void PulseConnection::onContextState(pa_context *context, void *self)
{
    auto *connection = static_cast<PulseConnection *>(self);
    // A context that has been replaced must not change m_ready or arm a retry for its successor.
    if (context != connection->m_context.get())
        return;
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        connection->m_ready = true;
        if (connection->m_callbacks.ready)
            connection->m_callbacks.ready(context);
        connection->signal();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
        // Saved before m_ready is cleared, because it picks the callback: lost for a connection
        // that had been ready, unreachable for one that never was.
        const bool wasReady = connection->m_ready;
        connection->m_ready = false;
        const std::string why = pa_strerror(pa_context_errno(context));
        log::debug("audio", "sound server: connection ended: " + why);
        if (wasReady && connection->m_callbacks.lost)
            connection->m_callbacks.lost();
        if (!wasReady && connection->m_callbacks.unreachable)
            connection->m_callbacks.unreachable(why);
        // The context cannot be freed inside its own callback: the retry replaces it.
        connection->scheduleRetry();
        connection->signal();
        break;
    }
    default:
        break;
    }
}

pa_sample_format_t knownDefaultDeviceFormat()
{
    return static_cast<pa_sample_format_t>(defaultDeviceFormat.load(std::memory_order_relaxed));
}

void noteDefaultDeviceFormat(pa_sample_format_t format)
{
    defaultDeviceFormat.store(format, std::memory_order_relaxed);
}

} // namespace ostrel::pulse

#pragma once
// PulseConnection: one connection to the sound server (PulseAudio or pipewire-pulse): a threaded main
// loop, its thread, and a context that is connected again whenever it is lost.
//
// Lifecycle: start() begins the first connection attempt and starts the loop thread, returning at once;
// the owner calls it once its own state is ready for the callbacks. When the context fails (the
// server went away or restarted) `lost` runs, and a new context is tried every second until one is
// ready, when `ready` runs again. Each attempt that fails before it is ready calls `unreachable`. The destructor stops the loop thread first, so no callback runs
// during or after destruction; owners destroy their own libpulse objects after calling stop().
//
// Threads: `ready`, `lost` and `unreachable` run on the loop thread with the loop lock held. Any other thread that
// touches the context, or anything made from it, holds Lock for a short while.
#include "OstrelAudio/output/PulseHandles.h"

#include <pulse/sample.h>

#include <chrono>
#include <functional>
#include <string>

namespace ostrel::pulse {

class PulseConnection {
public:
    struct Callbacks {
        std::function<void(pa_context *)> ready; // a context is ready (again)
        std::function<void()> lost;              // the ready context failed
        // A connection attempt failed before the context was ready (no server answers), with why.
        std::function<void(const std::string &why)> unreachable;
    };

    PulseConnection(std::string clientName, std::string threadName, Callbacks callbacks);
    ~PulseConnection();
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    // Scoped loop lock; a no-op on the loop thread itself (callbacks already hold it).
    class Lock {
    public:
        explicit Lock(const PulseConnection &connection);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        pa_threaded_mainloop *m_loop;
        bool m_locked;
    };

    // Starts the loop thread and the first connection attempt (once).
    void start();

    // Lock held. Whether the contexts made from now on share memory with the server (the default) or
    // hand it all audio through the socket, and whether the current one does.
    void setSharedMemory(bool shared) { m_sharedMemory = shared; }
    bool sharesMemory() const { return m_contextSharesMemory; }
    // Lock held: how many contexts were made (each connection attempt counts).
    int contextsMade() const { return m_contextsMade; }
    // Lock held, never inside a callback of the context: drops the context and connects a new one
    // (with the memory mode set last); `ready` runs again once it is, `lost` does not run.
    void reconnect();

    // Lock held:
    pa_context *context() const { return m_ready ? m_context.get() : nullptr; }
    bool isReady() const { return m_ready; }
    pa_mainloop_api *api() const { return pa_threaded_mainloop_get_api(m_loop.get()); }
    // Runs fn on the loop thread after delay (lock held); destroying the result cancels it.
    TimeEventPtr after(std::chrono::milliseconds delay, std::function<void()> fn);
    // Arms an event made by after() again, delay from now.
    void rearm(pa_time_event *event, std::chrono::milliseconds delay);
    // Wakes the waiters of waitFor() to look at their condition again.
    void signal() { pa_threaded_mainloop_signal(m_loop.get(), 0); }
    // Blocks (lock held, not on the loop thread) until done() holds, looking again at each signal(),
    // or until limit passes; answers done().
    bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit);

    // Stops the loop thread (not from the loop thread); later callbacks never run. Idempotent.
    void stop();

private:
    void connect();       // lock held
    void scheduleRetry(); // lock held
    static void onContextState(pa_context *context, void *self);

    const std::string m_clientName;
    const Callbacks m_callbacks;
    MainloopPtr m_loop;

    // Loop lock held:
    ContextPtr m_context;
    bool m_ready = false;
    bool m_sharedMemory = true;
    bool m_contextSharesMemory = true;
    int m_contextsMade = 0;
    bool m_started = false;
    bool m_stopped = false;
    TimeEventPtr m_retry;
    std::function<void()> m_retryFn;
};

// The sample format of the server's default device as this process last read it, through any
// connection (PA_SAMPLE_INVALID before the first reading). Any thread.
pa_sample_format_t knownDefaultDeviceFormat();
void noteDefaultDeviceFormat(pa_sample_format_t format);

} // namespace ostrel::pulse

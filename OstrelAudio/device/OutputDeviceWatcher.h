#pragma once
// OutputDeviceWatcher: watches the sound server's sinks and its default sink (introspection and
// subscription) and hands over a fresh OutputDeviceSnapshot after every change.
//
// Lifecycle: start() connects (on the sound-server thread) and returns at once. A snapshot is read when
// the connection is ready and again after every sink or server change (changes that arrive during a
// read cause one more read). When the connection is lost an empty snapshot (no device) is handed
// over; when it comes back, a fresh one. The destructor stops the sound-server thread first.
//
// Threads: onSnapshot runs on the sound-server thread; owners post it on to their own thread.
#include "OstrelAudio/device/OutputDeviceSnapshot.h"
#include "OstrelAudio/output/PulseConnection.h"

#include <pulse/introspect.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

class OutputDeviceWatcher {
public:
    using Handler = std::function<void(const OutputDeviceSnapshot &)>;

    OutputDeviceWatcher(std::string threadName, Handler onSnapshot);
    ~OutputDeviceWatcher();
    OutputDeviceWatcher(const OutputDeviceWatcher &) = delete;
    OutputDeviceWatcher &operator=(const OutputDeviceWatcher &) = delete;

    void start();
    // Blocks the calling thread (never the sound-server thread) until the first snapshot was read or
    // limit passed; gives it, or none.
    std::optional<OutputDeviceSnapshot> waitFirstSnapshot(std::chrono::milliseconds limit);

private:
    // Sound-server lock held:
    void connectionReady(pa_context *context);
    void connectionLost();
    void read();
    void deliver(const OutputDeviceSnapshot &snapshot);
    static void onSubscription(pa_context *context, pa_subscription_event_type_t type, uint32_t index, void *self);
    static void onServerInfo(pa_context *context, const pa_server_info *info, void *self);
    static void onSinkInfo(pa_context *context, const pa_sink_info *info, int eol, void *self);

    const Handler m_onSnapshot;
    std::unique_ptr<pulse::PulseConnection> m_connection;

    // Guarded by the sound-server loop lock.
    bool m_reading = false;
    bool m_readAgain = false;
    std::string m_defaultName;
    OutputDeviceSnapshot m_pending;
    std::optional<OutputDeviceSnapshot> m_first;
};

} // namespace ostrel

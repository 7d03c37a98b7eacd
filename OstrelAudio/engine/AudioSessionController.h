#pragma once
// AudioSessionController: follows the sound server's default output device for the engine core and
// reports, as AudioSessionEvents, when the listener lost the route (the default device disappeared,
// or its active port went from headphones to something else) and when the device's nominal rate
// changed, so the engine pauses or rebuilds its output at the new rate. The decisions are
// OutputDeviceTracker's; the readings come from an OutputDeviceWatcher on a sound-server thread of its
// own ("ostrel-outdev").
//
// Lifecycle and threads
//   - Create it on the thread that is to receive the events (the engine thread, which runs a Qt event
//     loop); the handler runs there, posted, in the order the readings were made.
//   - The constructor waits up to two seconds for the first reading, so initialRate() is known at once
//     (none when no server or no default device answered; the first reading that arrives later is
//     then reported as a rate change).
//   - Destruction stops the watcher first; events still on their way are dropped.
//   - When the sound server goes away the default device is gone: routeLost once; when it comes back,
//     its device is attached and its rate reported when it differs.
#include "OstrelAudio/device/OutputDeviceTracker.h"
#include "OstrelAudio/engine/AudioSessionEvent.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

class OutputDeviceWatcher;

class AudioSessionController {
public:
    using Handler = std::function<void(const AudioSessionEvent &)>;

    explicit AudioSessionController(Handler handler);
    ~AudioSessionController();
    AudioSessionController(const AudioSessionController &) = delete;
    AudioSessionController &operator=(const AudioSessionController &) = delete;

    // The default device's nominal rate when the controller was made.
    std::optional<double> initialRate() const { return m_initialRate; }
    // Whether the sound server has answered: its first reading arrived (within the constructor's wait,
    // or later). Owner's thread.
    bool serverAnswered() const { return m_started; }
    // The followed device's nominal rate at the last reading applied (owner's thread).
    std::optional<double> currentRate() const { return m_tracker.deviceRate(); }

private:
    void apply(const OutputDeviceSnapshot &snapshot); // owner's thread

    const Handler m_handler;
    std::unique_ptr<QObject> m_context; // lives on the owner's thread: the target of posted readings

    // Owner's thread only.
    std::optional<double> m_initialRate;
    OutputDeviceTracker m_tracker{std::nullopt};
    bool m_started = false;

    std::unique_ptr<OutputDeviceWatcher> m_watcher; // last: stopped first
};

} // namespace ostrel

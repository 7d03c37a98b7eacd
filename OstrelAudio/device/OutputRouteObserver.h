#pragma once
// OutputRouteObserver: watches the sound server's default sink and reports its route (see
// AudioOutputRoute) on the thread that created it, posted. It reports once when the first reading
// arrives, then whenever the default sink or its active port changes or its route reads differently.
// Readings come from an OutputDeviceWatcher on a sound-server thread of its own ("ostrel-outroute").
//
// Lifecycle: the observation lasts while the observer lives; destruction stops the watcher first, and
// reports still on their way are dropped. Owner's thread only.
#include "OstrelAudio/device/AudioOutputRoute.h"

#include <QObject>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class OutputDeviceWatcher;

class OutputRouteObserver {
public:
    explicit OutputRouteObserver(AudioOutputRoute::Handler onChange);
    ~OutputRouteObserver();
    OutputRouteObserver(const OutputRouteObserver &) = delete;
    OutputRouteObserver &operator=(const OutputRouteObserver &) = delete;

    // Whether a reading has arrived, and the route it gave (none also means no route).
    bool hasReading() const { return m_hasReading; }
    const std::optional<OutputRoute> &current() const { return m_route; }

private:
    void apply(const OutputDeviceSnapshot &snapshot); // owner's thread

    const AudioOutputRoute::Handler m_onChange;
    std::unique_ptr<QObject> m_context; // lives on the owner's thread

    // Owner's thread only.
    bool m_hasReading = false;
    std::optional<std::string> m_device;
    std::string m_port;
    std::optional<OutputRoute> m_route;

    std::unique_ptr<OutputDeviceWatcher> m_watcher; // last: stopped first
};

} // namespace ostrel

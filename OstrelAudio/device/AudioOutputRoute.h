#pragma once
// AudioOutputRoute: what kind of output the sound goes to, and its name, for the playback controller.
//
//   route(reading)  the route of a default-sink reading (none when there is no default sink):
//     - device.class "abstract" (a null or other virtual sink): no route
//     - an AirPlay (RAOP) sink: airPlay, with its name
//     - device.bus "bluetooth": bluetooth; "usb": usb (with its name)
//     - an HDMI active port (by type, or "hdmi" in the port's name): hdmi, with its name
//     - device.bus "pci", "platform", "isa" or "soundwire" (built-in sound): headphones, without a
//       name, when the active port is headphones, else builtIn with its name
//     - anything else (network tunnels, filters, unknown buses): other, with its name
//     The name is the sink's "device.description"; an empty one is no name. carPlay never comes.
//
//   observe(onChange)  watches the default sink and reports its route on the creating thread (posted):
//     once when the first reading arrives (reading the server never blocks the caller, so the route
//     is not read at once) and again whenever the default sink or its active port changes, or its
//     route reads differently. The observation lasts while the caller holds the observer.
#include "OstrelAudio/device/OutputDeviceSnapshot.h"
#include "OstrelCore/playback/OutputRoute.h"

#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

class OutputRouteObserver;

struct AudioOutputRoute {
    static std::optional<OutputRoute> route(const std::optional<OutputDeviceReading> &reading);

    using Handler = std::function<void(const std::optional<OutputRoute> &)>;
    static std::unique_ptr<OutputRouteObserver> observe(Handler onChange);
};

} // namespace ostrel

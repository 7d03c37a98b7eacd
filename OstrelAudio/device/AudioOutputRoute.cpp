/*
 * Turns one reading of the default sink into an output route through a chain of tests in which the
 * first match wins. The order of the tests is therefore part of the rule, as one sink can satisfy
 * several. The classification keeps no state; following the sink over time is left to the observer
 * that observe() makes, which calls route() for each snapshot it applies.
 */
#include "OstrelAudio/device/AudioOutputRoute.h"

#include "OstrelAudio/device/OutputRouteObserver.h"

#include <pulse/def.h>

#include <QString>
#include <algorithm>
#include <array>
#include <string_view>

namespace ostrel {

namespace {

bool containsIgnoringCase(const std::string &text, std::string_view part)
{
    return QString::fromStdString(text).contains(QLatin1String(part.data(), qsizetype(part.size())),
                                                 Qt::CaseInsensitive);
}

bool isBuiltInBus(const std::string &bus)
{
    constexpr std::array<std::string_view, 4> builtIn{"pci", "platform", "isa", "soundwire"};
    return std::find(builtIn.begin(), builtIn.end(), bus) != builtIn.end();
}

} // namespace

std::optional<OutputRoute> AudioOutputRoute::route(const std::optional<OutputDeviceReading> &reading)
{
    if (!reading)
        return std::nullopt;
    const OutputDeviceReading &device = *reading;
    if (device.deviceClass == "abstract")
        return std::nullopt; // a null or virtual sink: the sound goes nowhere a person hears

    const std::optional<std::string> name =
        device.description.empty() ? std::nullopt : std::optional<std::string>(device.description);
    // Worked out ahead of the chain but tested after the AirPlay, Bluetooth and USB cases: a USB
    // sink with an HDMI port is reported as usb.
    const bool hdmiPort = (device.activePortType && *device.activePortType == PA_DEVICE_PORT_TYPE_HDMI) ||
                          containsIgnoringCase(device.activePortName, "hdmi");

    if (containsIgnoringCase(device.driver, "raop"))
        return OutputRoute{OutputRoute::Kind::airPlay, name};
    if (device.bus == "bluetooth")
        return OutputRoute{OutputRoute::Kind::bluetooth, name};
    if (device.bus == "usb")
        return OutputRoute{OutputRoute::Kind::usb, name};
    // Must come before the built-in test: a "pci" sink with an HDMI port would otherwise be
    // reported as builtIn.
    if (hdmiPort)
        return OutputRoute{OutputRoute::Kind::hdmi, name};
    if (isBuiltInBus(device.bus)) {
        if (device.headphonesActive())
            return OutputRoute{OutputRoute::Kind::headphones, std::nullopt};
        return OutputRoute{OutputRoute::Kind::builtIn, name};
    }
    return OutputRoute{OutputRoute::Kind::other, name};
}

std::unique_ptr<OutputRouteObserver> AudioOutputRoute::observe(Handler onChange)
{
    return std::make_unique<OutputRouteObserver>(std::move(onChange));
}

} // namespace ostrel

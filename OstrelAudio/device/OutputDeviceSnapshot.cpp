/*
 * Answers whether a sink's active port is headphones and whether a named sink exists.
 */
#include "OstrelAudio/device/OutputDeviceSnapshot.h"

#include <pulse/def.h>

#include <algorithm>

namespace ostrel {

bool OutputDeviceReading::headphonesActive() const
{
    // A known type decides alone, even against the name; the name test is case-sensitive.
    if (activePortType && *activePortType != PA_DEVICE_PORT_TYPE_UNKNOWN)
        return *activePortType == PA_DEVICE_PORT_TYPE_HEADPHONES;
    return activePortName.find("headphones") != std::string::npos;
}

bool OutputDeviceSnapshot::contains(const std::string &name) const
{
    return std::find(devices.begin(), devices.end(), name) != devices.end();
}

} // namespace ostrel

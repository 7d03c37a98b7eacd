#pragma once
// OutputDeviceSnapshot: what the sound server says about its output devices (sinks) at one moment:
// every sink's name, and the readings of the default sink. Both output observers decide from these.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// One sink as the sound server describes it. Texts are empty when the server gives none.
struct OutputDeviceReading {
    std::string name;                       // the sink's name: its identity
    std::optional<double> nominalRate;      // its sample rate; none when below 1
    std::optional<uint32_t> activePortType; // pa_device_port_type_t of the active port, when it has ports
    std::string activePortName;
    std::string description; // "device.description": the name shown to people
    std::string bus;         // "device.bus": usb, bluetooth, pci, platform, ...
    std::string deviceClass; // "device.class": sound, abstract (null and virtual sinks), ...
    std::string driver;      // the server module behind it

    // The active port is headphones: its type says so, or (for servers that give no type) its name.
    bool headphonesActive() const;

    friend bool operator==(const OutputDeviceReading &, const OutputDeviceReading &) = default;
};

struct OutputDeviceSnapshot {
    std::optional<OutputDeviceReading> defaultDevice; // none: no default sink (or no server)
    std::vector<std::string> devices;                 // the names of every sink

    bool contains(const std::string &name) const;

    friend bool operator==(const OutputDeviceSnapshot &, const OutputDeviceSnapshot &) = default;
};

} // namespace ostrel

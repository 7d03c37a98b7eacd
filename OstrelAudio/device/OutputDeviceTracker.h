#pragma once
// OutputDeviceTracker: the decisions of AudioSessionController, over successive OutputDeviceSnapshots.
// It follows the default output device and says when the listener lost the route and when the
// device's nominal rate changed.
//
//   - The default device changes while the old one still exists: it attaches to the new one and
//     reports its rate when it differs from the last rate sent; no routeLost.
//   - The old device is gone: one routeLost, then the same as above.
//   - The same device: when it no longer exists, one routeLost (once per device); when its active
//     port was headphones and is not any more (unplugged), routeLost; a changed rate is reported.
//   - The rate starts as the rate read when the controller was made, so only a later change is sent.
//
// Plain value logic with no threads of its own; AudioSessionController runs it on its owner's thread.
#include "OstrelAudio/device/OutputDeviceSnapshot.h"
#include "OstrelAudio/engine/AudioSessionEvent.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class OutputDeviceTracker {
public:
    explicit OutputDeviceTracker(std::optional<double> initialRate) : m_sentRate(initialRate) {}

    // The first snapshot: attaches to its default device and reports its rate when it differs.
    std::vector<AudioSessionEvent> start(const OutputDeviceSnapshot &snapshot);
    // Any later snapshot.
    std::vector<AudioSessionEvent> update(const OutputDeviceSnapshot &snapshot);

    // The device followed now (its name), and its rate at the last reading.
    const std::optional<std::string> &device() const { return m_device; }
    std::optional<double> deviceRate() const { return m_deviceRate; }
    std::optional<double> sentRate() const { return m_sentRate; }

private:
    void attach(const std::optional<OutputDeviceReading> &reading);
    void reportRate(std::vector<AudioSessionEvent> &events);

    std::optional<std::string> m_device;
    bool m_headphones = false; // the device's active port was headphones at the last reading
    bool m_lostReported = false;
    std::optional<double> m_deviceRate;
    std::optional<double> m_sentRate;
};

} // namespace ostrel

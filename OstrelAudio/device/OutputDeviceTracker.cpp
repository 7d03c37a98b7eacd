/*
 * Compares each snapshot with the state kept from the one before and returns the events that
 * follow, with routeLost ahead of outputRate. start() takes the first snapshot and update() the
 * later ones. attach() replaces what is known of the device, while the last sent rate outlives it.
 */
#include "OstrelAudio/device/OutputDeviceTracker.h"

namespace ostrel {

std::vector<AudioSessionEvent> OutputDeviceTracker::start(const OutputDeviceSnapshot &snapshot)
{
    std::vector<AudioSessionEvent> events;
    attach(snapshot.defaultDevice);
    if (m_device)
        reportRate(events);
    return events;
}

std::vector<AudioSessionEvent> OutputDeviceTracker::update(const OutputDeviceSnapshot &snapshot)
{
    std::vector<AudioSessionEvent> events;
    const std::optional<std::string> newDevice =
        snapshot.defaultDevice ? std::optional(snapshot.defaultDevice->name) : std::nullopt;
    const std::optional<std::string> oldDevice = m_device;

    const bool sameDevice = newDevice && oldDevice && *newDevice == *oldDevice;
    if (sameDevice) {
        if (!snapshot.contains(*oldDevice)) {
            if (!m_lostReported) {
                m_lostReported = true;
                events.push_back(AudioSessionEvent::routeLost());
            }
            return events;
        }
        const bool hadHeadphones = m_headphones;
        m_headphones = snapshot.defaultDevice->headphonesActive();
        const bool headphonesPulled = hadHeadphones && !m_headphones;
        if (headphonesPulled)
            events.push_back(AudioSessionEvent::routeLost());
        m_deviceRate = snapshot.defaultDevice->nominalRate;
        reportRate(events);
        return events;
    }

    // Having had no device counts as alive, so going from none to a first device gives no
    // routeLost.
    const bool oldAlive = !oldDevice || snapshot.contains(*oldDevice);
    if (!newDevice && !oldDevice)
        return events;
    // Saved first because attach() clears the flag; a loss already reported for the old device is
    // then not reported twice.
    const bool lostAlreadyReported = m_lostReported;
    attach(snapshot.defaultDevice);
    if (!oldAlive && !lostAlreadyReported)
        events.push_back(AudioSessionEvent::routeLost());
    if (m_device)
        reportRate(events);
    return events;
}

void OutputDeviceTracker::attach(const std::optional<OutputDeviceReading> &reading)
{
    m_lostReported = false;
    if (!reading) {
        m_device.reset();
        m_headphones = false;
        m_deviceRate.reset();
        return;
    }
    m_device = reading->name;
    m_headphones = reading->headphonesActive();
    m_deviceRate = reading->nominalRate;
}

void OutputDeviceTracker::reportRate(std::vector<AudioSessionEvent> &events)
{
    // Judged against the last rate sent, whichever device it came from: after 44100, a switch to
    // another 44100 device sends nothing, and one to 48000 sends 48000. An unknown rate leaves the
    // sent one standing.
    if (m_deviceRate && m_sentRate != m_deviceRate) {
        m_sentRate = m_deviceRate;
        events.push_back(AudioSessionEvent::outputRate(*m_deviceRate));
    }
}

} // namespace ostrel

/*
 * Moves device readings from the watcher's callback to the owner's thread, where the tracker turns
 * them into events for the handler.
 */
#include "OstrelAudio/engine/AudioSessionController.h"

#include "OstrelAudio/device/OutputDeviceWatcher.h"
#include "OstrelPlatform/async/Post.h"

namespace ostrel {

namespace {
constexpr auto firstReadingLimit = std::chrono::seconds(2);
}

AudioSessionController::AudioSessionController(Handler handler)
    : m_handler(std::move(handler)), m_context(std::make_unique<QObject>())
{
    QObject *context = m_context.get();
    m_watcher =
        std::make_unique<OutputDeviceWatcher>("ostrel-outdev", [this, context](const OutputDeviceSnapshot &snapshot) {
            postTo(context, [this, snapshot] { apply(snapshot); });
        });
    m_watcher->start();
    if (const auto first = m_watcher->waitFirstSnapshot(firstReadingLimit)) {
        m_initialRate = first->defaultDevice ? first->defaultDevice->nominalRate : std::nullopt;
        // Events from this reading are posted, so the handler does not run before the constructor
        // returns.
        m_tracker = OutputDeviceTracker(m_initialRate);
        // The same reading arrives once more through apply(); it changes nothing then.
        for (const auto &event : m_tracker.start(*first))
            postTo(context, [this, event] { m_handler(event); });
        m_started = true;
    }
}

AudioSessionController::~AudioSessionController()
{
    // The callback holds a bare pointer to the context, so the watcher goes while the context
    // still exists.
    m_watcher.reset();
}

void AudioSessionController::apply(const OutputDeviceSnapshot &snapshot)
{
    // If the constructor's wait ran out, the first reading to arrive starts the tracker here.
    const auto events = m_started ? m_tracker.update(snapshot) : m_tracker.start(snapshot);
    m_started = true;
    for (const auto &event : events)
        if (m_handler)
            m_handler(event);
}

} // namespace ostrel

/*
 * Turns a burst of resize events into one start and one end call. Each accepted resize re-arms the
 * release alarm, and finish() ends the burst when it fires or as soon as the window state changes.
 */
#include "OstrelUI/layout/LiveResizeDetector.h"

namespace ostrel {

LiveResizeDetector::LiveResizeDetector(const Clock &clock, Handlers handlers)
    : m_clock(clock), m_handlers(std::move(handlers))
{}

void LiveResizeDetector::resized()
{
    // Resizes within releaseDelay of a state change belong to that change and start no burst.
    const bool followsStateChange = m_lastStateChange && m_clock.now() - *m_lastStateChange < releaseDelay;
    if (followsStateChange && !m_resizing)
        return;
    if (!m_resizing) {
        m_resizing = true;
        if (m_handlers.start)
            m_handlers.start();
    }
    armRelease();
}

void LiveResizeDetector::windowStateChanged()
{
    m_lastStateChange = m_clock.now();
    m_release.reset();
    finish();
}

void LiveResizeDetector::armRelease()
{
    m_release = m_clock.armAlarm(m_clock.now() + releaseDelay, [this] { finish(); });
}

// Runs inside the release alarm's callback too, so it leaves the spent alarm alone.
void LiveResizeDetector::finish()
{
    if (!m_resizing)
        return;
    // Cleared before the handler runs, so a nested finish() does nothing.
    m_resizing = false;
    if (m_handlers.end)
        m_handlers.end();
}

} // namespace ostrel

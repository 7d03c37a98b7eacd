#pragma once
// LiveResizeDetector: tells when the user is dragging the window's edge. X11 and Wayland send no
// live-resize notice, so a burst of resize events without a window-state change (maximise, full
// screen, tiling) counts as a live resize: it starts with the burst's first event and ends
// `releaseDelay` after the last one. A window-state change ends a running resize at once, and a resize
// that arrives within `releaseDelay` of a state change belongs to that change, not to a drag.
//
// Pure logic over a Clock, so tests drive it with a ManualClock. Main thread only.
#include "OstrelPlatform/async/Clock.h"

#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

class LiveResizeDetector {
public:
    static constexpr Clock::Duration releaseDelay = std::chrono::milliseconds(250);

    struct Handlers {
        std::function<void()> start;
        std::function<void()> end;
    };

    LiveResizeDetector(const Clock &clock, Handlers handlers);
    LiveResizeDetector(const LiveResizeDetector &) = delete;
    LiveResizeDetector &operator=(const LiveResizeDetector &) = delete;

    // One resize event of the window.
    void resized();
    // The window's state changed (maximised, full screen, minimised, restored).
    void windowStateChanged();

    bool isResizing() const { return m_resizing; }

private:
    void armRelease();
    void finish();

    const Clock &m_clock;
    Handlers m_handlers;
    bool m_resizing = false;
    std::optional<Clock::Duration> m_lastStateChange;
    std::unique_ptr<Clock::Alarm> m_release;
};

} // namespace ostrel

#pragma once
// LaunchContext: when this process was launched, and the launch record the window root gets from it.
// The first AppModel of the process records the system's uptime once (later models leave it alone);
// a root built less than 4 s after that is a fresh launch (4 s itself is not). The record always says
// opened by a person, nothing playing, desktop. Main thread.
#include "OstrelCore/library/LaunchSplash.h"

#include <functional>
#include <optional>

namespace ostrel {

class LaunchContext {
public:
    static constexpr double freshSeconds = 4.0;

    // The system's uptime in seconds (monotonic, includes suspend); replaceable for tests.
    static std::function<double()> &uptime();

    // Records the uptime now when none was recorded in this process.
    static void recordLaunch();
    static std::optional<double> launchUptime();
    // The record for a root built now (fresh only within 4 s of the recorded launch).
    static LaunchSplash::Launch currentLaunch();
    // The rule itself: fresh when now - launch < 4 s.
    static LaunchSplash::Launch launchAt(double launchUptime, double nowUptime);

    // Forgets the recorded launch (tests).
    static void resetForTesting();
};

} // namespace ostrel

/*
 * Keeps one launch time for the process and derives from it whether a root built now belongs to a
 * fresh launch.
 */
#include "Ostrel/session/LaunchContext.h"

#include <ctime>

namespace ostrel {

namespace {

std::optional<double> recorded;

double bootUptime()
{
    timespec now{};
    if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return 0;
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

std::function<double()> &LaunchContext::uptime()
{
    static std::function<double()> clock = bootUptime;
    return clock;
}

void LaunchContext::recordLaunch()
{
    // The first time stays. currentLaunch calls this as well, so without an earlier record the
    // launch counts from that call.
    if (!recorded)
        recorded = uptime()();
}

std::optional<double> LaunchContext::launchUptime()
{
    return recorded;
}

LaunchSplash::Launch LaunchContext::launchAt(double launchUptime, double nowUptime)
{
    // With a launch at 100.0 s, a root built at 103.9 is fresh and one at 104.0 is not.
    const bool fresh = nowUptime - launchUptime < freshSeconds;
    return LaunchSplash::Launch{.isColdStart = fresh,
                                .isForeground = fresh,
                                .opener = LaunchSplash::Opener::person,
                                .isPlaying = false,
                                .isMac = true};
}

LaunchSplash::Launch LaunchContext::currentLaunch()
{
    recordLaunch();
    return launchAt(*recorded, uptime()());
}

void LaunchContext::resetForTesting()
{
    recorded.reset();
}

} // namespace ostrel

/*
 * Decides from plain values, with no stored state, whether the launch animation runs and when it
 * may end.
 */
#include "OstrelCore/library/LaunchSplash.h"

namespace ostrel::LaunchSplash {

bool shouldShow(const Launch &launch)
{
    return launch.isColdStart && launch.isForeground && launch.opener == Opener::person && !launch.isPlaying &&
           !launch.isMac;
}

bool canFinish(bool pageReady, bool paletteReady, double elapsedSeconds, double minimum)
{
    // Tested first, so a page that never becomes ready cannot hold the animation.
    if (elapsedSeconds >= maximumSeconds)
        return true;
    if (!pageReady)
        return false;
    if (elapsedSeconds < minimum)
        return false;
    if (paletteReady)
        return true;
    // A minimum of 0.8 gives 1.1 s here.
    return elapsedSeconds >= minimum + settleMarginSeconds;
}

} // namespace ostrel::LaunchSplash

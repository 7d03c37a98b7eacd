/*
 * Answers from the launch description alone and keeps no state; an absent description is ruled out
 * first, so its fields are read only when present.
 */
#include "OstrelScreens/root/RootLaunch.h"

namespace ostrel::RootLaunch {

bool splashPlays(const std::optional<LaunchSplash::Launch> &launch)
{
    if (!launch)
        return false;
    const bool personOpenedItFresh = launch->isColdStart && launch->isForeground &&
                                     launch->opener == LaunchSplash::Opener::person && !launch->isPlaying;
    return personOpenedItFresh && !launch->isMac;
}

} // namespace ostrel::RootLaunch

#pragma once
// RootLaunch: the window root's decision whether the launch splash (the brand mark's launch
// animation) plays over the first screen. It plays only for a launch described as a cold start, in
// the foreground, opened by a person, with nothing playing, and not on the desktop: the desktop
// application (isMac true) never shows it. No description: no splash. Pure; any thread.
#include "OstrelCore/library/LaunchSplash.h"

#include <optional>

namespace ostrel::RootLaunch {

bool splashPlays(const std::optional<LaunchSplash::Launch> &launch);

} // namespace ostrel::RootLaunch

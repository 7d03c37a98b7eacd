#pragma once
// The application icon of a choice, drawn like its preview (a rounded square with the brand mark in
// the choice's colours) at the usual icon sizes, and set as the running application's icon: the
// window's and, through the window, the one the desktop shows for it. Main thread.
#include "OstrelScreens/settings/SettingsRoute.h"

#include <QIcon>

namespace ostrel {

QIcon appIcon(AppIconChoice choice);
void applyAppIcon(AppIconChoice choice);

} // namespace ostrel

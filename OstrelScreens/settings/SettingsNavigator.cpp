/*
 * Replaces the stored settings path and emits pathChanged only when the new path differs.
 */
#include "OstrelScreens/settings/SettingsNavigator.h"

#include "OstrelScreens/library/context/AssignChanged.h"

namespace ostrel {

void SettingsNavigator::setPath(std::vector<SettingsRoute> path)
{
    if (assignChanged(m_path, std::move(path)))
        Q_EMIT pathChanged();
}

} // namespace ostrel

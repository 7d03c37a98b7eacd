#include "OstrelScreens/settings/SettingsNavigator.h"

namespace ostrel {

void SettingsNavigator::setPath(std::vector<SettingsRoute> path)
{
    if (path == m_path)
        return;
    m_path = std::move(path);
    Q_EMIT pathChanged();
}

} // namespace ostrel

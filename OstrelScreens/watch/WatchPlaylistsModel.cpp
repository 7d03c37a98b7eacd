#include "OstrelScreens/watch/WatchPlaylistsModel.h"

#include "OstrelCore/watch/WatchSettings.h"
#include "OstrelPlatform/settings/SettingsStore.h"

namespace ostrel {

WatchPlaylistsModel::WatchPlaylistsModel(Setup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)),
      m_picked(WatchSettings::playlists(m_setup.account, *m_setup.defaults)),
      m_quality(WatchSettings::quality(*m_setup.defaults))
{}

} // namespace ostrel

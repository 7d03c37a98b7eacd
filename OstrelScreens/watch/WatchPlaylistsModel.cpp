#include "OstrelScreens/watch/WatchPlaylistsModel.h"

#include "OstrelCore/watch/WatchSettings.h"
#include "OstrelPlatform/settings/SettingsStore.h"
#include "OstrelScreens/library/AssignChanged.h"
#include "OstrelServer/MusicServer.h"

#include <QPointer>

#include <algorithm>

namespace ostrel {

WatchPlaylistsModel::WatchPlaylistsModel(Setup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)),
      m_picked(WatchSettings::playlists(m_setup.account, *m_setup.defaults)),
      m_quality(WatchSettings::quality(*m_setup.defaults))
{}

bool WatchPlaylistsModel::isPicked(const ItemID &playlist) const
{
    return std::any_of(m_picked.begin(), m_picked.end(),
                       [&](const WatchPlaylistPick &pick) { return pick.id == playlist; });
}

QCoro::Task<void> WatchPlaylistsModel::load()
{
    const int64_t generation = ++m_generation;
    setMessage(std::string("Loading…"));
    QPointer<WatchPlaylistsModel> self(this);
    const std::shared_ptr<MusicServer> server = m_setup.server;
    std::vector<Playlist> playlists;
    std::optional<ServerError> failure;
    try {
        playlists = co_await server->playlists();
    } catch (const ServerError &error) {
        failure = error;
    }
    if (!self || generation != m_generation)
        co_return;
    if (failure) {
        setMessage(std::string(*failure == ServerError::Kind::unreachable ? "Can't reach your Jellyfin server."
                                                                          : "Something went wrong. Try again."));
        if (m_setup.onServerError)
            m_setup.onServerError(*failure);
        co_return;
    }
    if (playlists != m_playlists) {
        m_playlists = playlists;
        Q_EMIT playlistsChanged();
    }
    setMessage(playlists.empty() ? std::optional<std::string>("No playlists on your server.") : std::nullopt);
    std::vector<WatchPlaylistPick> kept;
    for (const Playlist &playlist : playlists)
        if (isPicked(playlist.id))
            kept.push_back({playlist.id, playlist.name});
    savePicks(std::move(kept));
}

void WatchPlaylistsModel::renamePlaylist(const ItemID &playlist, const std::string &name)
{
    const auto listed = std::find_if(m_playlists.begin(), m_playlists.end(),
                                     [&](const Playlist &candidate) { return candidate.id == playlist; });
    if (listed != m_playlists.end()) {
        listed->name = name;
        Q_EMIT playlistsChanged();
    }
    std::vector<WatchPlaylistPick> stored = WatchSettings::playlists(m_setup.account, *m_setup.defaults);
    bool renamed = false;
    for (WatchPlaylistPick &pick : stored)
        if (pick.id == playlist && pick.name != name) {
            pick.name = name;
            renamed = true;
        }
    if (renamed)
        WatchSettings::setPlaylists(stored, m_setup.account, *m_setup.defaults);
}

void WatchPlaylistsModel::setMessage(std::optional<std::string> message)
{
    if (assignChanged(m_message, std::move(message)))
        Q_EMIT messageChanged();
}

void WatchPlaylistsModel::savePicks(std::vector<WatchPlaylistPick> picks)
{
    if (picks != m_picked) {
        m_picked = picks;
        Q_EMIT pickedChanged();
    }
    if (picks == WatchSettings::playlists(m_setup.account, *m_setup.defaults))
        return;
    WatchSettings::setPlaylists(picks, m_setup.account, *m_setup.defaults);
    m_setup.link->sync();
}

void WatchPlaylistsModel::setQuality(Quality quality)
{
    const bool differs = quality != m_quality;
    m_quality = quality;
    WatchSettings::setQuality(quality, *m_setup.defaults);
    if (differs)
        Q_EMIT qualityChanged();
    m_setup.link->sync();
}

} // namespace ostrel

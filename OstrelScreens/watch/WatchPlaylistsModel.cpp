/*
 * Keeps three things in step: the server's playlist list, the picks in memory and the picks in the
 * settings. Loading and toggling both build a complete new pick list and pass it to savePicks,
 * which decides separately whether to signal, store and sync. The text and number getters cache
 * nothing: they ask the link afresh through currentStatus on each call, and no signal here
 * announces a new status.
 */
#include "OstrelScreens/watch/WatchPlaylistsModel.h"

#include "OstrelCore/watch/WatchSettings.h"
#include "OstrelPlatform/settings/SettingsStore.h"
#include "OstrelScreens/library/context/AssignChanged.h"
#include "OstrelServer/MusicServer.h"
#include "OstrelUI/text/ByteCountText.h"

#include <QPointer>

#include <algorithm>

namespace ostrel {

// The later initialisers read m_setup, so it must stay declared before m_picked and m_quality. The
// settings store is dereferenced here and must not be null. Picks are read per account, while the
// quality is read without one.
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
    // Taking a new number makes an earlier load that is still waiting drop its answer, whether
    // that is a list or a failure.
    const int64_t generation = ++m_generation;
    setMessage(std::string("Loading…"));
    QPointer<WatchPlaylistsModel> self(this);
    // This local share keeps the server alive across the await even if the model, and its m_setup,
    // is destroyed meanwhile.
    const std::shared_ptr<MusicServer> server = m_setup.server;
    std::vector<Playlist> playlists;
    std::optional<ServerError> failure;
    try {
        playlists = co_await server->playlists();
    } catch (const ServerError &error) {
        failure = error;
    }
    // The guarded pointer is tested first because reading m_generation through a destroyed model
    // would be invalid.
    if (!self || generation != m_generation)
        co_return;
    // A failure leaves before the pruning below, so an unreachable server costs the user no picks,
    // and the list loaded earlier stays.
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
    // Walking the server's list rather than the picks gives the result the server's order and
    // current names. With picks C, X and a server list A, B, C, only C is kept; an empty server
    // list clears all picks.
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
    // Works on the stored list, not m_picked, and writes only if a name really differs.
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
    // The two comparisons are independent because memory and settings can differ: after
    // renamePlaylist has stored a new name, the next load signals pickedChanged here but finds the
    // settings already equal, so it neither writes nor syncs.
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
    // Compared before the assignment, so that the signal goes out only on a change and its
    // receivers already read the new value. Saving and syncing happen even when the quality is the
    // same.
    const bool differs = quality != m_quality;
    m_quality = quality;
    WatchSettings::setQuality(quality, *m_setup.defaults);
    if (differs)
        Q_EMIT qualityChanged();
    m_setup.link->sync();
}

void WatchPlaylistsModel::setOnWatch(const Playlist &playlist, bool on)
{
    std::vector<WatchPlaylistPick> picks = WatchSettings::playlists(m_setup.account, *m_setup.defaults);
    // Removing first means that switching on a playlist already picked leaves one entry, with the
    // name just passed in.
    std::erase_if(picks, [&](const WatchPlaylistPick &pick) { return pick.id == playlist.id; });
    if (on)
        picks.push_back({playlist.id, playlist.name});
    // An unlisted pick gets the list's length as its position. With the list A, B, C and picks C,
    // X, A the positions are 2, 3, 0, giving A, C, X. Before any list is loaded every position is
    // 0, and the stable sort keeps the stored order with the new pick last.
    const auto position = [&](const WatchPlaylistPick &pick) {
        const auto listed = std::find_if(m_playlists.begin(), m_playlists.end(),
                                         [&](const Playlist &candidate) { return candidate.id == pick.id; });
        return std::distance(m_playlists.begin(), listed);
    };
    std::stable_sort(picks.begin(), picks.end(),
                     [&](const WatchPlaylistPick &a, const WatchPlaylistPick &b) { return position(a) < position(b); });
    savePicks(std::move(picks));
}

std::optional<WatchStatus> WatchPlaylistsModel::currentStatus() const
{
    std::optional<WatchStatus> status = m_setup.link->status();
    // A status for generation 3 is ignored once the link's account generation is 4, so figures
    // reported under an earlier generation are not shown.
    if (!status || !status->appliedGeneration || *status->appliedGeneration != m_setup.link->accountGeneration())
        return std::nullopt;
    return status;
}

std::string WatchPlaylistsModel::qualityText() const
{
    switch (m_quality) {
    case Quality::original:
    case Quality::high:
        return "AAC 256 (High)";
    case Quality::medium:
        return "AAC 192 (Medium)";
    case Quality::low:
        return "AAC 128 (Low)";
    }
    // Reached only by a value outside the enumerators.
    return "AAC 256 (High)";
}

std::optional<Date> WatchPlaylistsModel::lastSynced() const
{
    const std::optional<WatchStatus> status = currentStatus();
    return status ? status->lastSync : std::nullopt;
}

std::optional<std::string> WatchPlaylistsModel::freeText() const
{
    const std::optional<WatchStatus> status = currentStatus();
    if (!status || !status->availableCapacity)
        return std::nullopt;
    return byteCountText(*status->availableCapacity).toStdString() + " free";
}

std::optional<std::string> WatchPlaylistsModel::usedText() const
{
    const std::optional<WatchStatus> status = currentStatus();
    if (!status || !status->bytesUsed)
        return std::nullopt;
    return byteCountText(*status->bytesUsed).toStdString() + " used";
}

std::optional<double> WatchPlaylistsModel::storageFraction() const
{
    const std::optional<WatchStatus> status = currentStatus();
    if (!status || !status->bytesUsed || !status->availableCapacity)
        return std::nullopt;
    // In doubles: two counts near the 64-bit limit must not wrap round.
    const double used = double(*status->bytesUsed);
    const double sum = used + double(*status->availableCapacity);
    // Avoids dividing zero by zero when both counts are 0. With 30 used and 10 available the
    // result is 0.75.
    if (sum < 1)
        return std::nullopt;
    return used / sum;
}

std::optional<std::string> WatchPlaylistsModel::notice() const
{
    if (!m_setup.link->isWatchAppInstalled())
        return "Ostrel is not installed on your Apple Watch.";
    if (!currentStatus())
        return "Waiting for the Watch.";
    return std::nullopt;
}

std::optional<std::string> WatchPlaylistsModel::playlistStatus(const Playlist &playlist) const
{
    if (!isPicked(playlist.id))
        return std::nullopt;
    const std::optional<WatchStatus> status = currentStatus();
    if (!status)
        return "Waiting for the Watch";
    const auto found = std::find_if(status->playlists.begin(), status->playlists.end(),
                                    [&](const PlaylistSyncStatus &line) { return line.playlist == playlist.id; });
    if (found == status->playlists.end())
        return "Waiting for the Watch";
    std::string word;
    switch (found->state) {
    case PlaylistSyncStatus::State::syncing:
        word = "Syncing";
        break;
    case PlaylistSyncStatus::State::synced:
        word = "On the Watch";
        break;
    case PlaylistSyncStatus::State::failed:
        word = "Could not finish";
        break;
    }
    // Tests that a total is present, not that it is above zero, so a known total of 0 still adds
    // ", 0 of 0" when nothing is downloaded.
    if (found->total)
        word += ", " + std::to_string(found->downloaded) + " of " + std::to_string(*found->total);
    return word;
}

} // namespace ostrel

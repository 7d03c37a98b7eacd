/*
 * Feeds one row model from two sources, the list last fetched from the server and the downloads;
 * playlists() chooses between them anew at each refresh. load() awaits the server and passes the
 * outcome to setters that signal only real changes, and those for the served list and the fallback
 * flag also refresh the rows. Overlapping loads are put in order by m_generation and m_applied.
 */
#include "OstrelScreens/library/playlists/PlaylistsModel.h"

#include "OstrelScreens/library/context/AssignChanged.h"
#include "OstrelScreens/library/context/LibraryLists.h"

#include <QPointer>

namespace ostrel {

PlaylistsModel::PlaylistsModel(LibraryContext context, DownloadedOnly *downloadedOnly, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_downloadedOnly(downloadedOnly)
{
    // Flipping the switch only changes the source of the rows; it starts no load.
    connect(m_downloadedOnly, &DownloadedOnly::isOnChanged, this, [this] {
        Q_EMIT showsDownloadedOnlyChanged();
        refreshShown();
    });
}

std::vector<Playlist> PlaylistsModel::playlists() const
{
    if (!m_downloadedOnly->isOn() && !m_fellBack)
        return m_served;
    return sortedPlaylists(m_context.downloads ? m_context.downloads->downloadedPlaylists() : std::vector<Playlist>{});
}

void PlaylistsModel::reload()
{
    m_tasks.start(load(m_tasks.token()));
}

QCoro::Task<void> PlaylistsModel::load(CancelToken token)
{
    if (m_downloadedOnly->isOn()) {
        refreshShown(); // the downloads may have changed since the last read
        setState(LoadState::ready);
        co_return;
    }
    // Read before the request: if the revision moves from 4 to 5 while the answer is on its way,
    // the list is stored under 4 and the next load asks again.
    const int64_t revision = m_context.edits->playlistsRevision();
    if (m_loaded && m_servedRevision == revision) {
        setFellBack(false);
        setState(LoadState::ready);
        co_return;
    }
    const int64_t generation = ++m_generation;
    if (!m_loaded)
        setState(LoadState::loading);
    setFellBack(false);

    QPointer<PlaylistsModel> self(this);
    const std::shared_ptr<MusicServer> server = m_context.server;
    std::vector<Playlist> answer;
    std::optional<ServerError> failure;
    try {
        answer = co_await server->playlists(token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
        co_return;
    }
    // With loads 1 and 2 under way, an answer to 2 sets applied to 2 and a later answer to 1 is
    // dropped. If 1 comes first, both apply in turn.
    if (!self || generation <= m_applied || token.isCancelled())
        co_return;
    if (!failure) {
        m_applied = generation;
        m_servedRevision = revision;
        setServed(std::move(answer));
        setLoaded(true);
        setState(LoadState::ready);
        co_return;
    }
    // The served revision stays as it was, so a later load tries again.
    if (m_loaded) {
        reportServerError(m_context.onServerError, *failure);
        if (self)
            setState(LoadState::ready);
        co_return;
    }
    const bool fallsBack = *failure == ServerError::Kind::unreachable && m_context.downloads &&
                           !m_context.downloads->downloadedPlaylists().empty();
    if (fallsBack) {
        setFellBack(true);
        setState(LoadState::ready);
        co_return;
    }
    reportServerError(m_context.onServerError, *failure);
    if (self)
        setState(loadState(*failure));
}

void PlaylistsModel::setServed(std::vector<Playlist> served)
{
    if (!assignChanged(m_served, std::move(served)))
        return;
    Q_EMIT servedChanged();
    refreshShown();
}

void PlaylistsModel::setLoaded(bool loaded)
{
    if (assignChanged(m_loaded, loaded))
        Q_EMIT loadedChanged();
}

void PlaylistsModel::setFellBack(bool fellBack)
{
    if (!assignChanged(m_fellBack, fellBack))
        return;
    Q_EMIT fellBackChanged();
    refreshShown();
}

void PlaylistsModel::setState(LoadState state)
{
    if (assignChanged(m_state, state))
        Q_EMIT stateChanged();
}

void PlaylistsModel::refreshShown()
{
    // The rows are replaced before the signal, so its receivers read the new list.
    m_rows.setValues(playlists());
    Q_EMIT shownChanged();
}

} // namespace ostrel

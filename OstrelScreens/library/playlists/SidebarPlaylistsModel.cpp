/*
 * Keeps the sidebar's rows in step with a fetched list, the downloads and the listening history.
 * load() and createPlaylist() change the served list through the setters, which end in
 * refreshShown(), where playlists() picks the source and orders it. addTracks() touches no list
 * here: it raises the shared revision, which makes the next load() fetch again. Each request works
 * on copies taken before its await, and members are used afterwards only once the model is known
 * to be alive.
 */
#include "OstrelScreens/library/playlists/SidebarPlaylistsModel.h"

#include "OstrelCore/home/RecentLists.h"
#include "OstrelCore/library/NameRules.h"
#include "OstrelScreens/library/context/AssignChanged.h"
#include "OstrelScreens/library/context/LibraryLists.h"

namespace ostrel {

SidebarPlaylistsModel::SidebarPlaylistsModel(LibraryContext context, ListeningHistoryStore *history, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_history(history)
{
    // A change of history reorders the rows without a request.
    if (m_history)
        connect(m_history, &ListeningHistoryStore::historyChanged, this, &SidebarPlaylistsModel::refreshShown);
}

std::vector<Playlist> SidebarPlaylistsModel::playlists() const
{
    std::vector<Playlist> list =
        m_fellBack ? (m_context.downloads ? m_context.downloads->downloadedPlaylists() : std::vector<Playlist>{})
                   : m_served;
    // The pointer clears itself when the store is destroyed; from then on the list keeps its own
    // order. Downloaded playlists are ordered by history just as served ones are.
    if (!m_history)
        return list;
    return recentPlaylists(list, m_history->history());
}

void SidebarPlaylistsModel::reload()
{
    m_tasks.start(load(m_tasks.token()));
}

void SidebarPlaylistsModel::dropTracks(const QStringList &trackIDs, const QString &playlistID)
{
    std::vector<ItemID> tracks;
    tracks.reserve(static_cast<std::size_t>(trackIDs.size()));
    for (const QString &raw : trackIDs)
        tracks.push_back(ItemID::jellyfin(raw.toStdString()));
    // The tasks' own token is passed on, so the add is cancelled together with this model's other
    // tasks.
    m_tasks.start(addTracks(std::move(tracks), ItemID::jellyfin(playlistID.toStdString()), m_tasks.token()));
}

QCoro::Task<void> SidebarPlaylistsModel::load(CancelToken token)
{
    // Taken ahead of the request, so a playlist change made during it leaves the stored revision
    // behind and the next load fetches again.
    const int64_t revision = m_context.edits->playlistsRevision();
    if (m_loaded && m_servedRevision == revision)
        co_return;
    const int64_t generation = ++m_generation;

    QPointer<SidebarPlaylistsModel> self(this);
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
    // applied rises only with a success. If load 2 fails, an answer to load 1 still counts; if
    // load 2 succeeded, load 1 is dropped, errors included.
    if (!self || generation <= m_applied || token.isCancelled())
        co_return;
    if (!failure) {
        m_applied = generation;
        m_servedRevision = revision;
        setServed(std::move(answer));
        setLoaded(true);
        // After a fallback, setServed() still refreshes from the downloads because the flag is
        // set; clearing it here is what brings the served list into the rows.
        setFellBack(false);
        co_return;
    }
    reportServerError(m_context.onServerError, *failure);
    // Reporting may have ended the session and this model, so members are read only after this
    // check.
    if (!self)
        co_return;
    // A list that was loaded once stays shown after an error; the downloads step in only when
    // there has been none and there is something to show.
    const bool fallsBack = !m_loaded &&
                           (*failure == ServerError::Kind::unreachable || *failure == ServerError::Kind::other) &&
                           m_context.downloads && !m_context.downloads->downloadedPlaylists().empty();
    if (fallsBack)
        setFellBack(true);
}

QCoro::Task<std::optional<Playlist>> SidebarPlaylistsModel::createPlaylist(std::string name, CancelToken token)
{
    const std::string trimmed = trimmedWhitespaceAndNewlines(name);
    if (trimmed.empty())
        co_return std::nullopt;
    QPointer<SidebarPlaylistsModel> self(this);
    // Copies: the edits and the server outlive this model, and a playlist made on the server must
    // reach the lists even when this model is gone.
    const LibraryContext context = m_context;
    Playlist created;
    try {
        created = co_await context.server->createPlaylist(trimmed, {}, token);
    } catch (const ServerError &error) {
        if (!token.isCancelled()) {
            reportServerError(context.onServerError, error);
            context.edits->setNotice(LibraryEdits::failureText(error));
        }
        co_return std::nullopt;
    } catch (const CancellationError &) {
        co_return std::nullopt;
    }
    // Raised before the check for the model, because the playlist exists on the server whatever
    // happened here.
    context.edits->raisePlaylistsRevision();
    if (!self || token.isCancelled())
        co_return std::nullopt;
    // Appending to a copy lets setServed() do the storing, the signal and the refresh in one
    // place.
    std::vector<Playlist> served = m_served;
    served.push_back(created);
    setServed(std::move(served), true);
    setLoaded(true);
    setFellBack(false);
    co_return created;
}

// Uses only its arguments and the copied context after the await, so it needs no check that the
// model is alive.
QCoro::Task<void> SidebarPlaylistsModel::addTracks(std::vector<ItemID> tracks, ItemID playlist, CancelToken token)
{
    if (tracks.empty())
        co_return;
    const LibraryContext context = m_context;
    try {
        co_await context.server->addToPlaylist(playlist, tracks, token);
    } catch (const ServerError &error) {
        if (!token.isCancelled()) {
            reportServerError(context.onServerError, error);
            context.edits->setNotice(LibraryEdits::failureText(error));
        }
        co_return;
    } catch (const CancellationError &) {
        co_return;
    }
    if (token.isCancelled())
        co_return;
    context.edits->raisePlaylistsRevision();
    context.edits->entriesChanged(playlist);
    // No new name is passed, since only the playlist's entries changed.
    co_await context.playlistChanged(playlist, std::nullopt, false);
}

// With always set, the comparison is skipped and the signal and refresh happen even for an equal
// list.
void SidebarPlaylistsModel::setServed(std::vector<Playlist> served, bool always)
{
    if (!always && served == m_served)
        return;
    m_served = std::move(served);
    Q_EMIT servedChanged();
    refreshShown();
}

void SidebarPlaylistsModel::setLoaded(bool loaded)
{
    if (assignChanged(m_loaded, loaded))
        Q_EMIT loadedChanged();
}

void SidebarPlaylistsModel::setFellBack(bool fellBack)
{
    if (!assignChanged(m_fellBack, fellBack))
        return;
    Q_EMIT fellBackChanged();
    refreshShown();
}

// Also the slot for history changes, so it rebuilds the order from the current history each time.
void SidebarPlaylistsModel::refreshShown()
{
    m_rows.setValues(playlists());
    Q_EMIT shownChanged();
}

} // namespace ostrel

// PlaylistModel: its edits (edit mode, rename, delete, removing and reordering entries).
#include "OstrelCore/library/PlaylistReorder.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelScreens/library/playlist/PlaylistModel.h"

#include <QPointer>

#include <algorithm>

namespace ostrel {

namespace {

std::string trimmed(const std::string &text)
{
    const auto blank = [](unsigned char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

// The requests are free coroutines over copies: the change outlives the page when it must.
QCoro::Task<std::optional<ServerError>> sendRemove(std::shared_ptr<MusicServer> server, ItemID playlist,
                                                   std::vector<std::string> entryIDs)
{
    try {
        co_await server->removeFromPlaylist(std::move(playlist), std::move(entryIDs));
    } catch (const ServerError &error) {
        co_return error;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ServerError>> sendMove(std::shared_ptr<MusicServer> server, ItemID playlist,
                                                 std::vector<PlaylistMove> moves)
{
    for (PlaylistMove &move : moves) {
        try {
            ItemID id = playlist;
            co_await server->movePlaylistEntry(std::move(id), std::move(move.entry), move.index);
        } catch (const ServerError &error) {
            co_return error; // the first failure stops the sequence
        }
    }
    co_return std::nullopt;
}

// The server's entries after a change; none when they could not be fetched.
QCoro::Task<std::optional<std::vector<PlaylistEntry>>> fetchAfterChange(std::shared_ptr<MusicServer> server,
                                                                        ItemID playlist)
{
    try {
        co_return co_await server->playlistEntries(std::move(playlist));
    } catch (const ServerError &error) {
        log::debug("library", std::string("playlist entries after a change not fetched: ") + error.what());
    }
    co_return std::nullopt;
}

std::vector<std::string> entryIDs(const std::vector<PlaylistEntry> &entries)
{
    std::vector<std::string> ids;
    ids.reserve(entries.size());
    for (const PlaylistEntry &entry : entries)
        ids.push_back(entry.id);
    return ids;
}

} // namespace

void PlaylistModel::reportEditFailure(const ServerError &error)
{
    const std::shared_ptr<LibraryEdits> edits = m_context.edits;
    if (m_context.onServerError)
        m_context.onServerError(error);
    if (edits)
        edits->setNotice(LibraryEdits::failureText(error));
}

// --- edit mode and rename ------------------------------------------------------------------------------

QCoro::Task<void> PlaylistModel::beginEdit()
{
    if (!canEdit() || m_isEditing)
        co_return;
    if (!m_hasServerEntries) {
        const QPointer<PlaylistModel> self(this);
        const bool fetched = co_await fetchEntries(true);
        if (!self || !fetched)
            co_return;
    }
    setDraftName(m_seed.name);
    setEditing(true);
}

QCoro::Task<void> PlaylistModel::finishEdit()
{
    const QPointer<PlaylistModel> self(this);
    co_await rename();
    if (self)
        setEditing(false);
}

QCoro::Task<void> PlaylistModel::rename()
{
    const std::string name = trimmed(m_draftName);
    if (name.empty()) {
        setDraftName(m_seed.name);
        co_return;
    }
    if (name == m_seed.name || !canRename())
        co_return;
    const bool wasChanging = isChanging();
    const int64_t number = ++m_generation;
    m_renaming = number;
    changingUpdated(wasChanging, true);
    const QPointer<PlaylistModel> self(this);
    const LibraryContext context = m_context;
    const CancelToken token = m_tasks.token();
    const ItemID playlist = m_seed.id;
    std::optional<ServerError> failure;
    try {
        ItemID id = playlist;
        std::string newName = name;
        co_await context.server->renamePlaylist(std::move(id), std::move(newName));
    } catch (const ServerError &error) {
        failure = error;
    }
    // Still this rename's model: no load or newer rename came meanwhile.
    const bool current = self && m_renaming == number;
    if (current) {
        const bool changing = isChanging();
        m_renaming = 0;
        changingUpdated(changing, false);
    }
    if (!failure) {
        if (self) {
            Playlist renamed = m_seed;
            renamed.name = name;
            setSeed(std::move(renamed));
            setDraftName(name);
        }
        co_await context.playlistChanged(playlist, name, true);
        co_return;
    }
    if (!current || token.isCancelled())
        co_return;
    setDraftName(m_seed.name);
    reportEditFailure(*failure);
}

QCoro::Task<bool> PlaylistModel::deletePlaylist()
{
    if (isChanging())
        co_return false;
    const bool couldRename = canRename();
    const int64_t number = ++m_generation;
    m_deleting = number;
    changingUpdated(false, couldRename);
    const QPointer<PlaylistModel> self(this);
    const LibraryContext context = m_context;
    const CancelToken token = m_tasks.token();
    const ItemID playlist = m_seed.id;
    std::optional<ServerError> failure;
    try {
        ItemID id = playlist;
        co_await context.server->deleteItem(std::move(id));
    } catch (const ServerError &error) {
        failure = error;
    }
    if (!failure) {
        co_await context.playlistChanged(playlist, std::nullopt, true);
        co_return true;
    }
    if (self && m_deleting == number && !token.isCancelled()) {
        const bool changing = isChanging();
        m_deleting = 0;
        changingUpdated(changing, false);
        reportEditFailure(*failure);
    }
    co_return false;
}

QCoro::Task<void> PlaylistModel::deleteAndTell()
{
    const QPointer<PlaylistModel> self(this);
    const bool ok = co_await deletePlaylist();
    if (self)
        Q_EMIT deleted(ok);
}

// --- entry changes -------------------------------------------------------------------------------------

namespace {

// One move of the rows first…last to stand before the row destination (counted before the move).
struct RowsMove {
    int first = 0;
    int last = 0;
    int destination = 0;
};

// Moves of blocks of rows, one after another, that turn the entries `from` into `to` (the same entries
// in another order, matched by id): each takes the longest run of `to` that stands together in `from`
// up to its place.
std::vector<RowsMove> rowsMoves(std::vector<std::string> from, const std::vector<std::string> &to)
{
    std::vector<RowsMove> moves;
    if (from.size() != to.size())
        return moves;
    for (std::size_t i = 0; i < to.size(); ++i) {
        if (from[i] == to[i])
            continue;
        const auto found = std::find(from.begin() + std::ptrdiff_t(i) + 1, from.end(), to[i]);
        if (found == from.end())
            return {}; // not the same entries
        const auto j = std::size_t(found - from.begin());
        std::size_t length = 1;
        while (j + length < from.size() && i + length < to.size() && from[j + length] == to[i + length])
            ++length;
        moves.push_back({int(j), int(j + length - 1), int(i)});
        std::rotate(from.begin() + std::ptrdiff_t(i), found, found + std::ptrdiff_t(length));
        i += length - 1;
    }
    return moves;
}

} // namespace

void PlaylistModel::remove(const std::set<int64_t> &positions)
{
    if (!takesEntryChanges())
        return;
    const std::vector<PlaylistEntry> &shown = m_fetched;
    const auto count = static_cast<int64_t>(shown.size());
    std::vector<int64_t> removed;
    for (const int64_t position : positions)
        if (position >= 0 && position < count)
            removed.push_back(position);
    if (removed.empty())
        return;
    std::vector<std::string> ids;
    std::vector<PlaylistEntry> kept;
    kept.reserve(shown.size() - removed.size());
    for (std::size_t i = 0, next = 0; i < shown.size(); ++i) {
        if (next < removed.size() && removed[next] == static_cast<int64_t>(i)) {
            ids.push_back(shown[i].id);
            ++next;
        } else {
            kept.push_back(shown[i]);
        }
    }
    // The rows go run by run, from the last, so the positions before them still hold.
    if (m_trackRows.count() == count) {
        for (std::size_t end = removed.size(); end > 0;) {
            std::size_t start = end - 1;
            while (start > 0 && removed[start - 1] == removed[start] - 1)
                --start;
            m_trackRows.removeTracks(int(removed[start]), int(removed[end - 1]));
            end = start;
        }
    }
    queueEntries(std::move(kept),
                 [server = m_context.server, playlist = m_seed.id, ids] { return sendRemove(server, playlist, ids); });
}

void PlaylistModel::move(const std::set<int64_t> &positions, int64_t target)
{
    if (!takesEntryChanges())
        return;
    PlaylistReorder reorder(m_fetched, positions, target);
    if (reorder.moves.empty())
        return;
    if (m_trackRows.count() == static_cast<int>(m_fetched.size()))
        for (const RowsMove &rows : rowsMoves(entryIDs(m_fetched), entryIDs(reorder.order)))
            m_trackRows.moveTracks(rows.first, rows.last, rows.destination);
    queueEntries(std::move(reorder.order), [server = m_context.server, playlist = m_seed.id, moves = reorder.moves] {
        return sendMove(server, playlist, moves);
    });
}

void PlaylistModel::queueEntries(std::vector<PlaylistEntry> entries, EntriesRequest request)
{
    const bool wasChanging = isChanging();
    std::vector<PlaylistEntry> before = m_fetched;
    ++m_generation;
    ++m_entriesGeneration;
    // The rows show the new list already when they took the change row by row: an equal list.
    setFetched(std::move(entries));
    m_entryQueue->waiting.push_back({std::move(request), std::move(before)});
    if (m_entryQueue->sending)
        return;
    m_entryQueue->sending = true;
    changingUpdated(wasChanging, canRename());
    m_tasks.start(sendEntryChanges(m_entryQueue));
}

QCoro::Task<void> PlaylistModel::sendEntryChanges(std::shared_ptr<EntryQueue> queue)
{
    // Copies: the queue is sent even when the page has gone meanwhile.
    const QPointer<PlaylistModel> self(this);
    const LibraryContext context = m_context;
    const ItemID playlist = m_seed.id;

    bool sent = false; // a change the server took
    std::optional<ServerError> failure;
    std::vector<PlaylistEntry> before; // the list before the failing change
    std::optional<std::vector<PlaylistEntry>> server;
    while (!queue->waiting.empty()) {
        EntryChange change = std::move(queue->waiting.front());
        queue->waiting.pop_front();
        failure = co_await change.request();
        if (failure) {
            before = std::move(change.before);
            queue->waiting.clear();
            break;
        }
        sent = true;
        if (!queue->waiting.empty() || !self)
            continue;
        // The queue is empty: the server's entries, for their ids.
        const int64_t number = m_entriesGeneration;
        server = co_await fetchAfterChange(context.server, playlist);
        if (self && m_entriesGeneration == number && server) {
            setFetched(*server);
            setHasServerEntries(true);
        }
        // A change made meanwhile is sent next; the answer did not show it.
    }

    if (failure && self) {
        // No change is taken until the server's entries show again.
        queue->recovering = true;
        bumpRevision();
        const int64_t number = ++m_entriesGeneration;
        reportEditFailure(*failure);
        server = co_await fetchAfterChange(context.server, playlist);
        queue->recovering = false;
        if (self)
            bumpRevision();
        if (self && m_entriesGeneration == number) {
            if (server) {
                setFetched(*server);
            } else {
                // The server's order is unknown: show the list before the change and send no entry
                // change until a load.
                setFetched(std::move(before));
                setHasServerEntries(false);
            }
        }
    }
    queue->sending = false;
    if (self)
        changingUpdated(true, canRename());
    const bool changedOnServer = sent || (failure && server && entryIDs(*server) != entryIDs(before));
    if (changedOnServer)
        co_await context.playlistChanged(playlist, std::nullopt, false);
}

// --- for QML -------------------------------------------------------------------------------------------

void PlaylistModel::startEditing()
{
    m_tasks.start(beginEdit());
}

void PlaylistModel::stopEditing()
{
    m_tasks.start(finishEdit());
}

void PlaylistModel::applyName()
{
    m_tasks.start(rename());
}

void PlaylistModel::deleteFromServer()
{
    m_tasks.start(deleteAndTell());
}

void PlaylistModel::removeRows(const QList<int> &positions)
{
    remove(std::set<int64_t>(positions.begin(), positions.end()));
}

void PlaylistModel::moveRows(const QList<int> &positions, int target)
{
    move(std::set<int64_t>(positions.begin(), positions.end()), target);
}

} // namespace ostrel

// PlaylistModel: its edits (edit mode, rename, delete, removing and reordering entries).
#include "OstrelCore/library/PlaylistReorder.h"
#include "OstrelPlatform/async/OneShot.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelScreens/library/playlist/PlaylistModel.h"

#include <QPointer>

#include <algorithm>
#include <deque>

namespace ostrel {

namespace {

// Cuts blanks at both ends and keeps those inside: "  My Mix \n" gives "My Mix". The reverse
// search's base() is one past the last non-blank character. For an empty or all-blank text first
// is the end and last the beginning, so the comparison yields an empty string, which rename()
// takes as no name.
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
    // All ids go in one request. A ServerError becomes the return value, which is how
    // runEntryChanges() learns that it must stop its line.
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
    // One move is awaited before the next is sent. When the second of three fails, the first is
    // already on the server and the third is never asked for, so a failure here can still mean a
    // changed playlist.
    for (PlaylistMove &move : moves) {
        try {
            // A fresh copy for each move, because the call takes the id by move and the next round
            // needs it again.
            ItemID id = playlist;
            co_await server->movePlaylistEntry(std::move(id), std::move(move.entry), move.index);
        } catch (const ServerError &error) {
            co_return error; // the first failure stops the sequence
        }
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

// One line of entry changes, sent one after another by a single runEntryChanges(). It is shared so
// that the coroutine can go on using it after the model has gone or has begun a new line.
struct PlaylistModel::EntryChanges {
    std::deque<EntriesRequest> waiting;
    std::vector<PlaylistEntry> before; // the entries shown before the first change of the line
    int64_t generation = 0;            // the model's generation at the newest change
    bool running = false;
    bool failed = false;
    std::vector<OneShot<bool>::Sender> whenDone; // told when the line is empty
};

// Turns false as soon as a change of the line has failed, even though the line still runs while it
// fetches the server's entries.
bool PlaylistModel::entryChangesRunning() const
{
    return m_entryChanges && m_entryChanges->running && !m_entryChanges->failed;
}

void PlaylistModel::reportEditFailure(const ServerError &error)
{
    // Taken before the callback, which may end the session and this model with it; after the call
    // only this local is used.
    const std::shared_ptr<LibraryEdits> edits = m_context.edits;
    if (m_context.onServerError)
        m_context.onServerError(error);
    if (edits)
        edits->setNotice(LibraryEdits::failureText(error));
}

// --- edit mode and rename ------------------------------------------------------------------------------

QCoro::Task<void> PlaylistModel::beginEdit()
{
    // Entries that did not come from the server are fetched first; if that fails, edit mode stays
    // off.
    if (!canEdit() || m_isEditing)
        co_return;
    if (!m_hasServerEntries) {
        const QPointer<PlaylistModel> self(this);
        const bool fetched = co_await fetchEntries(true);
        if (!self || !fetched)
            co_return;
    }
    // The draft is filled before editing is told, so whoever reacts to edit mode finds the current
    // name in it.
    setDraftName(m_seed.name);
    setEditing(true);
}

QCoro::Task<void> PlaylistModel::finishEdit()
{
    const QPointer<PlaylistModel> self(this);
    if (m_entryChanges && m_entryChanges->running) {
        // The changes on their way land first: the rename waits for them, as does the page's look.
        OneShot<bool> done(false);
        // runEntryChanges() answers this sender when it ends, on its early exit too.
        m_entryChanges->whenDone.push_back(done.sender());
        co_await done.wait(m_tasks.token());
        if (!self)
            co_return;
    }
    // rename() handles a ServerError itself, so edit mode ends whether or not the new name was
    // accepted.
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
    // An unchanged name costs no request. While another change is on its way nothing is sent
    // either, and the draft stays as typed.
    if (name == m_seed.name || m_isChanging)
        co_return;
    setChanging(true);
    // The number marks this rename as the newest change; if m_generation has moved on by the time
    // the answer comes, a later operation owns isChanging.
    const int64_t number = ++m_generation;
    const QPointer<PlaylistModel> self(this);
    // Copied before the first suspension: the follow-up below must work when the model no longer
    // exists.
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
    // The server holds the new name now, so it is taken over even if the token was cancelled or a
    // later operation began. Only clearing isChanging depends on the number.
    if (!failure) {
        if (self) {
            Playlist renamed = m_seed;
            renamed.name = name;
            setSeed(std::move(renamed));
            setDraftName(name);
            if (number == m_generation)
                setChanging(false);
        }
        co_await context.playlistChanged(playlist, name, true);
        co_return;
    }
    // A failure that was overtaken or cancelled stays silent and leaves the draft alone.
    if (!self || number != m_generation || token.isCancelled())
        co_return;
    setChanging(false);
    setDraftName(m_seed.name);
    reportEditFailure(*failure);
}

QCoro::Task<bool> PlaylistModel::deletePlaylist()
{
    // Only one change at a time: a delete asked for during another change answers false without a
    // request.
    if (m_isChanging)
        co_return false;
    setChanging(true);
    const int64_t number = ++m_generation;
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
    // The follow-up runs from the copied context, page or no page. isChanging is not cleared on
    // this path, so a second delete or a rename of the deleted playlist is turned away.
    if (!failure) {
        co_await context.playlistChanged(playlist, std::nullopt, true);
        co_return true;
    }
    if (self && number == m_generation && !token.isCancelled()) {
        setChanging(false);
        reportEditFailure(*failure);
    }
    co_return false;
}

QCoro::Task<void> PlaylistModel::deleteAndTell()
{
    // The page may close while the delete runs; the signal is sent only if the model is still
    // there, though the delete itself completes either way.
    const QPointer<PlaylistModel> self(this);
    const bool ok = co_await deletePlaylist();
    if (self)
        Q_EMIT deleted(ok);
}

// --- entry changes -------------------------------------------------------------------------------------

void PlaylistModel::remove(const std::set<int64_t> &positions)
{
    const std::vector<PlaylistEntry> shown = entries();
    std::vector<std::string> ids;
    std::vector<std::size_t> rows;
    // Positions outside the list are skipped: with four entries a, b, c, d and positions {-1, 1,
    // 7}, ids is [b] and rows is [1]. The set makes rows ascending and free of duplicates.
    for (const int64_t position : positions) {
        if (position >= 0 && position < static_cast<int64_t>(shown.size())) {
            ids.push_back(shown[static_cast<size_t>(position)].id);
            rows.push_back(static_cast<std::size_t>(position));
        }
    }
    if (ids.empty())
        return;
    std::vector<PlaylistEntry> kept;
    kept.reserve(shown.size() - ids.size());
    // Entries are dropped by id, the same key the server request uses. In the example a, c, d
    // remain.
    const std::set<std::string> removed(ids.begin(), ids.end());
    for (const PlaylistEntry &entry : shown)
        if (!removed.contains(entry.id))
            kept.push_back(entry);
    // The request runs later, perhaps after the model has gone, so it captures copies. The row
    // change may hold a reference to rows because applyEntries() calls it before returning.
    applyEntries(
        std::move(kept),
        [server = m_context.server, playlist = m_seed.id, ids] { return sendRemove(server, playlist, ids); },
        [this, &rows] { m_trackRows.removeTracks(rows); });
}

void PlaylistModel::move(const std::set<int64_t> &positions, int64_t target)
{
    const std::vector<PlaylistEntry> shown = entries();
    // Works out both the resulting order for the page and the single moves that bring the server
    // there. No moves means nothing to show or send.
    PlaylistReorder reorder(shown, positions, target);
    if (reorder.moves.empty())
        return;
    std::vector<std::size_t> rows;
    for (const int64_t position : positions)
        if (position >= 0 && position < static_cast<int64_t>(shown.size()))
            rows.push_back(static_cast<std::size_t>(position));
    // A gap lies before, between or after rows, so the list's size is a valid value: with five
    // entries a target of 9 becomes 5 and -2 becomes 0.
    const auto gap = static_cast<std::size_t>(std::clamp<int64_t>(target, 0, static_cast<int64_t>(shown.size())));
    applyEntries(
        std::move(reorder.order),
        [server = m_context.server, playlist = m_seed.id, moves = reorder.moves] {
            return sendMove(server, playlist, moves);
        },
        [this, &rows, gap] { m_trackRows.moveTracks(rows, gap); });
}

// Shows a change at once and queues its request. The first change starts runEntryChanges(); later
// ones made while it runs only join the queue and keep the first one's "before", so a failure can
// go back to the list from ahead of them all.
void PlaylistModel::applyEntries(std::vector<PlaylistEntry> entries, EntriesRequest request,
                                 const std::function<void()> &showRows)
{
    if (!canChangeEntries())
        return;
    if (!m_entryChanges || !m_entryChanges->running) {
        m_entryChanges = std::make_shared<EntryChanges>();
        // The parameter hides the method of the same name, hence this->. It must be read before
        // showRows() and setFetched() alter what is shown.
        m_entryChanges->before = this->entries();
    }
    // The rows change first, row by row; the list that follows equals them and resets nothing.
    showRows();
    m_entryChanges->waiting.push_back(std::move(request));
    // Each queued change moves the line's generation along with the model's, so adding to the line
    // does not make the line outdated.
    m_entryChanges->generation = ++m_generation;
    const bool starts = !m_entryChanges->running;
    // Running before isChanging is told: whoever reads canChangeEntries then sees the line take more.
    m_entryChanges->running = true;
    setFetched(std::move(entries));
    setChanging(true);
    // Started last, since a QCoro task runs at once up to its first suspension and must find the
    // queue and flags set.
    if (starts)
        m_tasks.start(runEntryChanges(m_entryChanges));
}

// Sends the queued requests in order, asks for the server's entries, and repeats while new changes
// arrived in the meantime. Only then does it settle the shown list, so an answer in between never
// undoes a change the user has just made.
QCoro::Task<void> PlaylistModel::runEntryChanges(std::shared_ptr<EntryChanges> changes)
{
    // Copies: the changes are sent and followed up even when the page has gone meanwhile.
    const QPointer<PlaylistModel> self(this);
    const LibraryContext context = m_context;
    const CancelToken token = m_tasks.token();
    const ItemID playlist = m_seed.id;
    std::optional<ServerError> failure;
    std::optional<std::vector<PlaylistEntry>> server;
    // False once the model is gone or something outside this line raised m_generation. If the
    // newest change got 5 and another operation made it 6, the results are no longer shown.
    const auto current = [&] { return self && changes->generation == m_generation; };
    // Must run on each way out, or finishEdit() would go on waiting.
    const auto end = [&] {
        changes->running = false;
        for (OneShot<bool>::Sender &waiter : changes->whenDone)
            waiter.send(true);
        changes->whenDone.clear();
    };
    for (;;) {
        // The queue is read afresh after each await, so changes added meanwhile are sent in this
        // same pass.
        while (!changes->waiting.empty() && !failure) {
            const EntriesRequest request = std::move(changes->waiting.front());
            changes->waiting.pop_front();
            failure = co_await request();
        }
        if (failure) {
            // What waits was made on an order the server does not hold.
            changes->waiting.clear();
            changes->failed = true;
            if (!current() || token.isCancelled()) {
                end();
                co_return;
            }
            bumpRevision();
            reportEditFailure(*failure);
        }
        // The server's entries again: after a success its ids, after a failure whatever part of the
        // changes it already holds.
        server.reset();
        // Nobody would see the answer of an outdated line, so the request is spared.
        if (current()) {
            try {
                ItemID id = playlist;
                server = co_await context.server->playlistEntries(std::move(id));
            } catch (const ServerError &error) {
                // Not reported to the user: the change itself may have succeeded. The empty result
                // is dealt with after the loop.
                log::debug("library", std::string("playlist entries after a change not fetched: ") + error.what());
            }
        }
        if (changes->waiting.empty())
            break;
        // Changes made while the entries were asked for: sent first, then the entries asked again.
    }
    // The line ends before isChanging is cleared and before the follow-up is awaited, so a change
    // made from here on starts a new line with its own "before".
    end();
    if (current()) {
        if (server) {
            setFetched(*server);
            setHasServerEntries(true);
        } else if (failure) {
            // The server's order is unknown: show the list from before the changes and send no entry
            // change until a load.
            setFetched(changes->before);
            setHasServerEntries(false);
        }
        setChanging(false);
    }
    // A failure can leave part of the work done. If before was a, b, c and the server now answers
    // b, a, c, the follow-up runs; if the ids are equal, or could not be fetched after a failure,
    // it does not.
    const bool changedOnServer = !failure || (server && entryIDs(*server) != entryIDs(changes->before));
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
    // The set sorts the rows and drops repeats: [3, 1, 3] becomes {1, 3}.
    remove(std::set<int64_t>(positions.begin(), positions.end()));
}

void PlaylistModel::moveRows(const QList<int> &positions, int target)
{
    move(std::set<int64_t>(positions.begin(), positions.end()), target);
}

} // namespace ostrel

/*
 * Lists the user's playlists and puts a request's tracks into an existing or a new one. Both kinds
 * of change are wrapped as a step and go through run(), which admits one at a time, turns server
 * errors into a notice and tells the library what changed. Calls from QML are started in the
 * outliving scope when there is one, so the coroutines work on copies of the context and check a
 * QPointer before they touch the model. A successful change started that way ends in finished().
 */
#include "OstrelScreens/library/parts/AddToPlaylistModel.h"

#include "OstrelScreens/library/context/LibraryLists.h"

#include <QPointer>

namespace ostrel {

AddToPlaylistModel::AddToPlaylistModel(AddToPlaylistRequest request, LibraryContext context, TaskScope *outliving,
                                       QObject *parent)
    : QObject(parent), m_request(std::move(request)), m_context(std::move(context)), m_outliving(outliving)
{}

AddToPlaylistModel::~AddToPlaylistModel() = default;

QCoro::Task<void> AddToPlaylistModel::load(CancelToken token)
{
    const int64_t generation = ++m_generation;
    // Playlists already shown stay up during a reload without a loading state; only an empty list
    // goes back to loading.
    if (m_rows.values().empty() && m_state != LoadState::loading)
        setState(LoadState::loading);
    QPointer<AddToPlaylistModel> self(this);
    const LibraryContext context = m_context;
    std::vector<Playlist> answer;
    std::optional<ServerError> failure;
    try {
        answer = co_await context.server->playlists(token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
        co_return;
    }
    if (!self || generation != m_generation)
        co_return;
    if (!failure) {
        // The rows are filled before the state turns ready, so whoever reacts to stateChanged
        // finds them in place.
        m_rows.setValues(std::move(answer));
        setState(LoadState::ready);
        co_return;
    }
    if (token.isCancelled())
        co_return;
    reportServerError(context.onServerError, *failure);
    // The error handler is outside code that may close the sheet, so the model is checked again
    // before its state is set.
    if (!self)
        co_return;
    setState(loadState(*failure));
}

QCoro::Task<bool> AddToPlaylistModel::perform(Step step, CancelToken token)
{
    return run(std::move(step), std::move(token));
}

QCoro::Task<bool> AddToPlaylistModel::create(std::string name, CancelToken token)
{
    Step step = [name = std::move(name)](LibraryContext context, AddToPlaylistRequest request,
                                         CancelToken stepToken) -> QCoro::Task<ItemID> {
        // A by-value copy: the lambda may be gone once the coroutine runs on.
        const std::string wanted = name;
        const Playlist made = co_await context.server->createPlaylist(wanted, std::move(request.tracks), stepToken);
        co_return made.id;
    };
    return run(std::move(step), std::move(token));
}

QCoro::Task<bool> AddToPlaylistModel::createPlaylist(std::string name, CancelToken token)
{
    const QString trimmed = QString::fromStdString(name).trimmed();
    if (trimmed.isEmpty())
        co_return false;
    // Copied before the wait, because the revision must rise even if the model is gone when the
    // create returns.
    const LibraryContext context = m_context;
    const bool done = co_await create(trimmed.toStdString(), std::move(token));
    if (done && context.edits)
        context.edits->raisePlaylistsRevision();
    co_return done;
}

AddToPlaylistModel::Step AddToPlaylistModel::addStep(ItemID playlist)
{
    return [playlist = std::move(playlist)](LibraryContext context, AddToPlaylistRequest request,
                                            CancelToken token) -> QCoro::Task<ItemID> {
        const ItemID target = playlist;
        std::vector<ItemID> ids;
        ids.reserve(request.tracks.size());
        // One id is sent per track in request order, so a track listed twice is added twice.
        for (const Track &track : request.tracks)
            ids.push_back(track.id());
        // A server error thrown here leaves the step at once, so the revisions below rise only
        // after the server accepted the tracks.
        co_await context.server->addToPlaylist(target, std::move(ids), token);
        // What shows the playlist follows: every playlist list (its count) and an open page of it
        // (its entries).
        if (context.edits) {
            context.edits->raisePlaylistsRevision();
            context.edits->entriesChanged(target);
        }
        co_return target;
    };
}

QCoro::Task<bool> AddToPlaylistModel::run(Step step, CancelToken token)
{
    // The flag is set before the first await, so a second tap during a running change gets false
    // and sends nothing.
    if (m_isWorking || m_request.tracks.empty())
        co_return false;
    setWorking(true);
    setNotice(std::nullopt);
    QPointer<AddToPlaylistModel> self(this);
    const LibraryContext context = m_context;
    const AddToPlaylistRequest request = m_request;
    std::optional<ServerError> failure;
    ItemID changed;
    try {
        // The step is a parameter of this coroutine and gets copies of context and request, so
        // neither depends on the model while the server works.
        changed = co_await step(context, request, token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
        if (self)
            setWorking(false);
        co_return false;
    }
    if (!failure) {
        // Awaited before isWorking clears, so no other change can start until the library has
        // dealt with this one. It goes through the local context, as the model may be gone.
        co_await context.playlistChanged(changed, std::nullopt, false);
        if (self)
            setWorking(false);
        co_return true;
    }
    if (token.isCancelled()) {
        if (self)
            setWorking(false);
        co_return false;
    }
    reportServerError(context.onServerError, *failure);
    if (!self)
        co_return false;
    // The notice is set before isWorking clears, so a listener to isWorkingChanged already sees
    // why the change failed.
    setNotice(LibraryEdits::failureText(*failure));
    setWorking(false);
    co_return false;
}

void AddToPlaylistModel::reload()
{
    m_tasks.start(load(m_tasks.token()));
}

namespace {

// Waits for a change and closes the sheet on success. A refused, cancelled or failed one yields
// false and leaves the sheet open; the weak pointer covers a model destroyed meanwhile.
QCoro::Task<void> finishWhenDone(QPointer<AddToPlaylistModel> model, QCoro::Task<bool> work)
{
    const bool done = co_await std::move(work);
    if (done && model)
        Q_EMIT model->finished();
}

} // namespace

void AddToPlaylistModel::addTo(const QString &playlistID)
{
    if (playlistID.isEmpty())
        return;
    // The token must come from the scope that runs the task: taken from m_tasks, it would tie an
    // outliving change to the model's own scope.
    TaskScope &scope = m_outliving ? *m_outliving : m_tasks;
    scope.start(finishWhenDone(this, perform(addStep(ItemID::jellyfin(playlistID.toStdString())), scope.token())));
}

void AddToPlaylistModel::createNamed(const QString &name)
{
    TaskScope &scope = m_outliving ? *m_outliving : m_tasks;
    scope.start(finishWhenDone(this, createPlaylist(name.toStdString(), scope.token())));
}

void AddToPlaylistModel::setState(LoadState state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void AddToPlaylistModel::setNotice(std::optional<std::string> notice)
{
    if (notice == m_notice)
        return;
    m_notice = std::move(notice);
    Q_EMIT noticeChanged();
}

void AddToPlaylistModel::setWorking(bool working)
{
    if (working == m_isWorking)
        return;
    m_isWorking = working;
    Q_EMIT isWorkingChanged();
}

} // namespace ostrel

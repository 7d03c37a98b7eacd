/*
 * Fetches the compilations and derives from them the id set other lists pin by. Callers go through
 * load(), which shares one run of fill(); fill() alone writes the albums, ids and state,
 * signalling each only when it changed. Ready is set last and stops further requests.
 */
#include "OstrelScreens/library/albums/CompilationList.h"

#include "OstrelScreens/library/context/AssignChanged.h"
#include "OstrelScreens/library/context/LibraryLists.h"

namespace ostrel {

CompilationList::CompilationList(LibraryContext context, QObject *parent)
    : QObject(parent), m_context(std::move(context))
{}

QCoro::Task<void> CompilationList::load(CancelToken token)
{
    if (m_state == LoadState::ready)
        co_return;
    try {
        co_await m_running.run([this](CancelToken runToken) { return fill(std::move(runToken)); }, token);
    } catch (const CancellationError &) {
    }
}

QCoro::Task<void> CompilationList::fill(CancelToken token)
{
    m_filling = true;
    QPointer<CompilationList> self(this);
    const std::shared_ptr<MusicServer> server = m_context.server;
    AlbumList answer;
    std::optional<ServerError> failure;
    try {
        answer = co_await server->albums(AlbumSort::name, AlbumFilter::compilations(), token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
    }
    if (!self)
        co_return;
    // Cleared ahead of the token check, so a cancelled fill does not leave isFilling() true.
    m_filling = false;
    // After a CancellationError both answer and failure are empty, so this return must stay ahead
    // of the code that reads them.
    if (token.isCancelled())
        co_return;
    if (!failure) {
        std::unordered_set<ItemID> ids;
        for (const Album &album : *answer)
            ids.insert(album.id);
        // m_albums starts as an empty list, never null, so the first answer can be compared too.
        if (*answer != *m_albums) {
            m_albums = std::move(answer);
            m_rows.setShared(m_albums);
            Q_EMIT albumsChanged();
        }
        if (ids != m_ids) {
            m_ids = std::move(ids);
            Q_EMIT idsChanged();
        }
        setState(LoadState::ready);
        co_return;
    }
    reportServerError(m_context.onServerError, *failure);
    if (self && m_albums->empty())
        setState(loadState(*failure));
}

void CompilationList::setState(LoadState state)
{
    if (assignChanged(m_state, state))
        Q_EMIT stateChanged();
}

} // namespace ostrel

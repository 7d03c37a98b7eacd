/*
 * Loads the favourites from the server and spreads one answer over three row lists. reload()
 * starts load() in the task scope; load() numbers itself, waits, and passes a current answer to
 * setFavourites() and then setState().
 */
#include "OstrelScreens/library/favourites/FavouritesModel.h"

#include "OstrelScreens/library/context/AssignChanged.h"
#include "OstrelScreens/library/context/LibraryLists.h"

#include <QPointer>

namespace ostrel {

FavouritesModel::FavouritesModel(LibraryContext context, QObject *parent)
    : QObject(parent), m_context(std::move(context))
{}

void FavouritesModel::reload()
{
    m_tasks.start(load(m_tasks.token()));
}

QCoro::Task<void> FavouritesModel::load(CancelToken token)
{
    const int64_t generation = ++m_generation;
    const int64_t startMark = m_applied;
    if (m_state == LoadState::unreachable || m_state == LoadState::failed)
        setState(LoadState::loading);

    // The model can be destroyed while the load waits, so self is tested before any member is used
    // afterwards.
    QPointer<FavouritesModel> self(this);
    const std::shared_ptr<MusicServer> server = m_context.server;
    Favourites answer;
    std::optional<ServerError> failure;
    try {
        answer = co_await server->favouriteItems(token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
        co_return;
    }
    // If loads 1 and 2 overlap and 2 answers first, applied is 2 and the late answer of 1 is
    // dropped.
    if (!self || generation <= m_applied || token.isCancelled())
        co_return;
    if (!failure) {
        m_applied = generation;
        setFavourites(std::move(answer));
        setState(LoadState::ready);
        co_return;
    }
    reportServerError(m_context.onServerError, *failure);
    // Tested again because the error handler may have destroyed the model.
    if (self && m_applied == startMark)
        setState(loadState(*failure));
}

void FavouritesModel::setFavourites(Favourites favourites)
{
    if (!assignChanged(m_favourites, std::move(favourites)))
        return;
    // Copied, not moved: favourites() keeps returning the same lists.
    m_artists.setValues(m_favourites.artists);
    m_albums.setValues(m_favourites.albums);
    m_tracks.setValues(m_favourites.tracks);
    Q_EMIT favouritesChanged();
}

void FavouritesModel::setState(LoadState state)
{
    if (assignChanged(m_state, state))
        Q_EMIT stateChanged();
}

} // namespace ostrel

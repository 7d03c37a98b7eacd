/*
 * Chooses between two artist lists, the server's and the sorted downloaded one, and rebuilds the
 * page's rows whenever that choice or the served list changes. A load answers from what is at hand
 * if it can; otherwise it takes a number, awaits the server and applies the answer through the
 * setters. The setters emit when assignChanged reports a change, and those that affect the list
 * pass through refreshShown. Overlapping loads are settled by comparing their numbers with the
 * last one applied.
 */
#include "OstrelScreens/library/artists/ArtistsModel.h"

#include "OstrelScreens/library/context/AssignChanged.h"
#include "OstrelScreens/library/context/LibraryLists.h"

#include <QPointer>

namespace ostrel {

ArtistsModel::ArtistsModel(LibraryContext context, DownloadedOnly *downloadedOnly, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_downloadedOnly(downloadedOnly)
{
    connect(m_downloadedOnly, &DownloadedOnly::isOnChanged, this, [this] {
        Q_EMIT showsDownloadedOnlyChanged();
        refreshShown();
    });
}

std::vector<Artist> ArtistsModel::artists() const
{
    if (!m_downloadedOnly->isOn() && !m_fellBack)
        return m_served;
    // Without a download store the list is empty; the served artists are not mixed in.
    return sortedArtists(m_context.downloads ? m_context.downloads->downloadedArtists() : std::vector<Artist>{});
}

std::map<std::string, ItemID> ArtistsModel::index() const
{
    return letterIndex(artists());
}

void ArtistsModel::reload()
{
    m_tasks.start(load(m_tasks.token()));
}

QCoro::Task<void> ArtistsModel::load(CancelToken token)
{
    if (m_downloadedOnly->isOn()) {
        refreshShown(); // the downloads may have changed since the last read
        setState(LoadState::ready);
        co_return;
    }
    if (m_loaded) {
        setFellBack(false);
        setState(LoadState::ready);
        co_return;
    }
    const int64_t generation = ++m_generation;
    const int64_t startMark = m_applied;
    setState(LoadState::loading);
    setFellBack(false);

    QPointer<ArtistsModel> self(this);
    // This copy keeps the server object alive during the await, even if the model goes meanwhile.
    const std::shared_ptr<MusicServer> server = m_context.server;
    std::vector<Artist> answer;
    std::optional<ServerError> failure;
    try {
        answer = co_await server->albumArtists(token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
        co_return;
    }
    // self comes first because the next test reads a member. If loads 1 and 2 overlap and 2
    // answers first, applied becomes 2 and the late 1 is dropped.
    if (!self || generation <= m_applied || token.isCancelled())
        co_return;
    if (!failure) {
        m_applied = generation;
        setServed(std::move(answer));
        setLoaded(true);
        setState(LoadState::ready);
        co_return;
    }
    // Load 2 starts with mark 0, load 1 then applies, and load 2 fails: 2 passes the guard above,
    // but 1 differs from 0, so load 1's list and ready state stay.
    if (m_applied != startMark) {
        reportServerError(m_context.onServerError, *failure);
        co_return;
    }
    const bool fallsBack = *failure == ServerError::Kind::unreachable && m_context.downloads &&
                           !m_context.downloads->downloadedArtists().empty();
    if (fallsBack) {
        setFellBack(true);
        setState(LoadState::ready);
        co_return;
    }
    reportServerError(m_context.onServerError, *failure);
    if (!self)
        co_return;
    setState(loadState(*failure));
}

void ArtistsModel::setServed(std::vector<Artist> served)
{
    if (!assignChanged(m_served, std::move(served)))
        return;
    Q_EMIT servedChanged();
    refreshShown();
}

void ArtistsModel::setLoaded(bool loaded)
{
    if (assignChanged(m_loaded, loaded))
        Q_EMIT loadedChanged();
}

void ArtistsModel::setFellBack(bool fellBack)
{
    if (!assignChanged(m_fellBack, fellBack))
        return;
    Q_EMIT fellBackChanged();
    // artists() reads this flag, so the rows must be rebuilt although the served list is the same.
    refreshShown();
}

void ArtistsModel::setState(LoadState state)
{
    if (assignChanged(m_state, state))
        Q_EMIT stateChanged();
}

void ArtistsModel::refreshShown()
{
    m_rows.setValues(artists());
    Q_EMIT shownChanged();
}

} // namespace ostrel

/*
 * Fetches the library's genres for a list and moves a load state from loading to ready or to an
 * error. Loads may overlap, and two counters settle them: one numbers each load as it starts, the
 * other keeps the number of the last one applied. Once ready, further loads return without asking
 * the server.
 */
#include "OstrelScreens/library/genres/GenresModel.h"

#include "OstrelScreens/library/context/AssignChanged.h"
#include "OstrelScreens/library/context/LibraryLists.h"

#include <QPointer>

namespace ostrel {

GenresModel::GenresModel(LibraryContext context, QObject *parent) : QObject(parent), m_context(std::move(context)) {}

void GenresModel::reload()
{
    m_tasks.start(load(m_tasks.token()));
}

QCoro::Task<void> GenresModel::load(CancelToken token)
{
    if (m_state == LoadState::ready)
        co_return;
    const int64_t generation = ++m_generation;
    const int64_t startMark = m_applied;
    setState(LoadState::loading);

    QPointer<GenresModel> self(this);
    const std::shared_ptr<MusicServer> server = m_context.server;
    std::vector<Genre> answer;
    std::optional<ServerError> failure;
    try {
        answer = co_await server->genres(token);
    } catch (const ServerError &error) {
        failure = error;
    } catch (const CancellationError &) {
        co_return;
    }
    // If answer 2 applies first, load 1 is dropped because 1 <= 2; if answer 1 comes first, 2 can
    // still replace it.
    if (!self || generation <= m_applied || token.isCancelled())
        co_return;
    if (!failure) {
        m_applied = generation;
        if (answer != m_rows.values()) {
            m_rows.setValues(std::move(answer));
            Q_EMIT genresChanged();
        }
        setState(LoadState::ready);
        co_return;
    }
    reportServerError(m_context.onServerError, *failure);
    // A load that began at mark 0 and fails after another one applied leaves the ready state
    // alone.
    if (self && m_applied == startMark)
        setState(loadState(*failure));
}

void GenresModel::setState(LoadState state)
{
    if (assignChanged(m_state, state))
        Q_EMIT stateChanged();
}

} // namespace ostrel

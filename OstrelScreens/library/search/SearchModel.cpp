/*
 * Runs a server search for the stored query and publishes the outcome as rows, counts, a summary
 * and a load state. search() takes its number from m_generation before it awaits the server and
 * compares it afterwards, so an outdated search writes nothing. The setters signal only when the
 * value changed.
 */
#include "OstrelScreens/library/search/SearchModel.h"
#include "OstrelUI/table/TrackValues.h"

#include "OstrelCore/library/NameRules.h"
#include "OstrelScreens/library/context/AssignChanged.h"
#include "OstrelScreens/library/context/LibraryLists.h"

#include <QPointer>
#include <QStringList>

namespace ostrel {

SearchModel::SearchModel(LibraryContext context, QObject *parent) : QObject(parent), m_context(std::move(context)) {}

void SearchModel::setQuery(std::string query)
{
    if (assignChanged(m_query, std::move(query)))
        Q_EMIT queryChanged();
}

void SearchModel::setWantsFocus(bool wantsFocus)
{
    if (assignChanged(m_wantsFocus, wantsFocus))
        Q_EMIT wantsFocusChanged();
}

void SearchModel::setGeneration(int64_t generation)
{
    if (assignChanged(m_generation, generation))
        Q_EMIT generationChanged();
}

void SearchModel::runSearch()
{
    m_tasks.start(search(m_tasks.token()));
}

QCoro::Task<void> SearchModel::search(CancelToken token)
{
    raiseGeneration();
    // Example: this search is number 5; a query change during the await raises m_generation to 6,
    // and the answer to 5 is dropped below.
    const int64_t generation = m_generation;
    const std::string text = trimmedWhitespaceAndNewlines(m_query);
    if (text.empty()) {
        setResults({});
        setState(LoadState::ready);
        co_return;
    }
    if (m_results.isEmpty())
        setState(LoadState::loading);

    QPointer<SearchModel> self(this);
    // The coroutine holds its own share of the server, which keeps the server alive if the model
    // goes during the await.
    const std::shared_ptr<MusicServer> server = m_context.server;
    SearchResults answer;
    std::optional<ServerError> failure;
    try {
        answer = co_await server->search(text, resultLimit, token);
    } catch (const ServerError &error) {
        // Held back until after the generation check, so an outdated search reports no error.
        failure = error;
    } catch (const CancellationError &) {
        co_return;
    }
    if (!self || generation != m_generation)
        co_return;
    if (!failure) {
        setResults(std::move(answer));
        setState(LoadState::ready);
        co_return;
    }
    if (token.isCancelled())
        co_return;
    reportServerError(m_context.onServerError, *failure);
    // The error handler can run code that destroys the model, so self is tested again.
    if (self)
        setState(loadState(*failure));
}

QString SearchModel::summaryOf(const SearchResults &results)
{
    const std::pair<std::size_t, const char *> kinds[] = {{results.artists.size(), "artist"},
                                                          {results.albums.size(), "album"},
                                                          {results.tracks.size(), "song"},
                                                          {results.playlists.size(), "playlist"}};
    QStringList parts;
    for (const auto &[count, kind] : kinds) {
        // One artist, no albums and 5 songs give "1 artist, 5 songs".
        if (count > 0)
            parts.push_back(QStringLiteral("%1 %2%3").arg(count).arg(QLatin1String(kind)).arg(count == 1 ? "" : "s"));
    }
    return parts.join(QStringLiteral(", "));
}

void SearchModel::setResults(SearchResults results)
{
    if (!assignChanged(m_results, std::move(results)))
        return;
    // The rows are refilled before the signal, so a listener to resultsChanged finds rows and
    // counts in step.
    m_artists.setValues(m_results.artists);
    m_albums.setValues(m_results.albums);
    m_tracks.setValues(m_results.tracks);
    m_playlists.setValues(m_results.playlists);
    Q_EMIT resultsChanged();
}

void SearchModel::setState(LoadState state)
{
    if (assignChanged(m_state, state))
        Q_EMIT stateChanged();
}

} // namespace ostrel

#pragma once
// SearchModel: the library search of one account: the text typed (query), a request for the search
// field to take the keyboard focus (wantsFocus), the results shown and the load state. Writing query
// searches nothing: the search page waits 0.3 s after a change (raising generation first so that an
// answer still out for an older text is dropped) and then calls search().
//
// search(token):
//   1. generation + 1: this search's number;
//   2. the query trimmed of whitespace and newlines; empty: results cleared, state ready, nothing sent;
//   3. while nothing is shown, state loading (shown results stay, with their state, until the answer);
//   4. the server's search for the trimmed text, up to 12 of each kind;
//   5. an answer applies while generation is still this search's number (whatever the token says):
//      results, state ready;
//   6. an error of the latest search whose token is not cancelled is reported to onServerError and
//      sets unreachable or failed; the results shown stay.
// Main thread.
#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "OstrelCore/values/SearchResults.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/library/context/LibraryRows.h"
#endif

#include <QCoro/QCoroTask>

#include <cstdint>
#include <string>

namespace ostrel {

class SearchModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session makes the search model.")
    Q_PROPERTY(QString query READ queryText WRITE setQueryText NOTIFY queryChanged)
    Q_PROPERTY(bool wantsFocus READ wantsFocus WRITE setWantsFocus NOTIFY wantsFocusChanged)
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY resultsChanged)
    Q_PROPERTY(QAbstractItemModel *artists READ artistRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel *albums READ albumRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel *tracks READ trackRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel *playlists READ playlistRows CONSTANT)
    Q_PROPERTY(qint64 generation READ generation WRITE setGeneration NOTIFY generationChanged)
    // For the search page: the tracks in their JSON forms, and how many of each kind were found.
    Q_PROPERTY(int artistCount READ artistCount NOTIFY resultsChanged)
    Q_PROPERTY(int albumCount READ albumCount NOTIFY resultsChanged)
    Q_PROPERTY(int trackCount READ trackCount NOTIFY resultsChanged)
    Q_PROPERTY(int playlistCount READ playlistCount NOTIFY resultsChanged)
    // What a screen reader is told when results arrive: how many of each kind were found, kinds with
    // none left out ("2 albums, 5 songs"); empty when nothing is shown.
    Q_PROPERTY(QString summary READ summary NOTIFY resultsChanged)

public:
    static constexpr int64_t resultLimit = 12;

    explicit SearchModel(LibraryContext context, QObject *parent = nullptr);

    const std::string &query() const { return m_query; }
    void setQuery(std::string query);
    bool wantsFocus() const { return m_wantsFocus; }
    void setWantsFocus(bool wantsFocus);
    const SearchResults &results() const { return m_results; }
    LoadState state() const { return m_state; }
    int64_t generation() const { return m_generation; }
    // The search page raises it when the query changes, before its pause.
    void setGeneration(int64_t generation);
    void raiseGeneration() { setGeneration(m_generation + 1); }

    QCoro::Task<void> search(CancelToken token = {});
    // Starts search() in the model's own scope; a newer call drops what an older one answers.
    Q_INVOKABLE void runSearch();

    QString queryText() const { return QString::fromStdString(m_query); }
    void setQueryText(const QString &query) { setQuery(query.toStdString()); }
    QString stateName() const { return loadStateName(m_state); }
    QString stateText() const { return loadStateText(m_state); }
    bool isEmpty() const { return m_results.isEmpty(); }
    QAbstractItemModel *artistRows() { return &m_artists; }
    QAbstractItemModel *albumRows() { return &m_albums; }
    QAbstractItemModel *trackRows() { return &m_tracks; }
    QAbstractItemModel *playlistRows() { return &m_playlists; }
    int artistCount() const { return static_cast<int>(m_results.artists.size()); }
    int albumCount() const { return static_cast<int>(m_results.albums.size()); }
    int trackCount() const { return static_cast<int>(m_results.tracks.size()); }
    int playlistCount() const { return static_cast<int>(m_results.playlists.size()); }
    QString summary() const { return summaryOf(m_results); }
    static QString summaryOf(const SearchResults &results);

signals:
    void queryChanged();
    void wantsFocusChanged();
    void resultsChanged();
    void stateChanged();
    void generationChanged();

private:
    void setResults(SearchResults results);
    void setState(LoadState state);

    LibraryContext m_context;
    std::string m_query;
    bool m_wantsFocus = false;
    SearchResults m_results;
    LoadState m_state = LoadState::ready;
    int64_t m_generation = 0;
    LibraryRows<Artist> m_artists;
    LibraryRows<Album> m_albums;
    LibraryRows<Track> m_tracks;
    LibraryRows<Playlist> m_playlists;
    TaskScope m_tasks; // last: its searches end before the state they touch
};

} // namespace ostrel

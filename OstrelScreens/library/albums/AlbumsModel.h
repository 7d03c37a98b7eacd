#pragma once
// AlbumsModel: every album list of the library: all albums (compilations pinned to the top), the
// compilations and soundtracks pages, the home page's albums and a genre page's albums. It asks the
// server for one list per sort and keeps each answer (byOrder) for the life of the model, falls back
// to the downloaded albums when the server cannot be reached, and answers the jump bar's letters.
//
// Made with (context, filter, listsCompilationsFirst, compilationList, downloadedOnly); the last two may
// be none (a genre page has no downloaded-only switch, and so never falls back).
//
// albums(): the base list (downloadedAlbums() when the switch is on or the model fell back, else the
// kept list of the current sort, else none), with compilationIDsIn(base) pinned first when
// listsCompilationsFirst. downloadedAlbums(): the store's downloaded albums that pass the filter
// (compilations: an album artist named "Various Artists"; soundtracks: by title; a genre: none, as
// downloads carry no genre), in the sort's order (stable). compilationIDsIn(list): the compilation
// list's ids while the server's lists are shown, else the various-artists albums of the list.
// index(): only for the name sort: Album letter anchors of albums(), pinned compilations last.
// The shown list, its pinned ids and its letters are worked out once per change of what is shown (a
// kept answer, the sort, the switch, the fallback, the compilation list), not at every read. A kept
// answer is the server's shared list itself; the rows show it through an order of its positions when
// compilations are pinned, never through a copy.
//
// load(token):
//   - switch on: state ready, nothing asked;
//   - else sort remembered, generation + 1; a kept list for the sort: fellBack false, state ready, the
//     compilation list loaded, no request;
//   - else state loading, fellBack false; the compilation list starts filling beside the request for
//     the sort's albums. An answer waits for that fill, then is kept under its sort whatever happens
//     next (a late answer of the sort shown still shows); it applies (applied, state ready) while its
//     number is above applied, the sort has not changed and the token is not cancelled. An error under
//     the same guard: with a kept list for the sort (a late answer filled it) reported, ready;
//     unreachable with a switch and downloaded albums that pass the filter falls back (fellBack,
//     ready, not reported); else reported, unreachable or failed.
// Writing sort loads nothing: the page loads after it. Main thread.
#include <QAbstractItemModel>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "OstrelCore/values/AlbumFilter.h"
#include "OstrelCore/values/AlbumSort.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/library/context/LibraryRows.h"
#endif
#include "OstrelScreens/library/albums/CompilationList.h"
#include "OstrelScreens/library/context/DownloadedOnly.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ostrel {

class AlbumsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The library model and the pages make their albums models.")
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)
    // "name", "artist", "year" or "dateAdded".
    Q_PROPERTY(QString sort READ sortName WRITE setSortName NOTIFY sortChanged)
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
    Q_PROPERTY(bool fellBack READ fellBack NOTIFY fellBackChanged)
    // Letter -> album id; undefined for every sort but name.
    Q_PROPERTY(QVariant index READ indexValue NOTIFY shownChanged)
    Q_PROPERTY(QStringList compilationIDs READ compilationIDTexts NOTIFY shownChanged)
    // Undefined without a switch.
    Q_PROPERTY(QVariant showsDownloadedOnly READ showsDownloadedOnlyValue WRITE setShowsDownloadedOnlyValue NOTIFY
                   showsDownloadedOnlyChanged)

public:
    struct Setup {
        std::optional<AlbumFilter> filter;
        bool listsCompilationsFirst = false;
        QPointer<CompilationList> compilationList; // none: nothing pinned
        QPointer<DownloadedOnly> downloadedOnly;   // none: no switch and no fallback
    };

    AlbumsModel(LibraryContext context, Setup setup, QObject *parent = nullptr);

    const std::optional<AlbumFilter> &filter() const { return m_setup.filter; }
    bool listsCompilationsFirst() const { return m_setup.listsCompilationsFirst; }
    AlbumSort sort() const { return m_sort; }
    void setSort(AlbumSort sort);
    LoadState state() const { return m_state; }
    bool fellBack() const { return m_fellBack; }
    // The server's answers, as the server handed them (shared with its other readers, never copied).
    const std::unordered_map<AlbumSort, AlbumList> &byOrder() const { return m_byOrder; }

    std::vector<Album> albums() const;
    // How many albums albums() holds, without copying them.
    std::size_t shownCount() const { return std::size_t(m_rows.rowCount()); }
    std::vector<Album> downloadedAlbums() const;
    std::unordered_set<ItemID> compilationIDsIn(const std::vector<Album> &albums) const;
    std::unordered_set<ItemID> compilationIDs() const;
    std::optional<std::map<std::string, ItemID>> index() const;
    std::optional<bool> showsDownloadedOnly() const;
    void setShowsDownloadedOnly(std::optional<bool> on);

    QCoro::Task<void> load(CancelToken token = {});
    // Starts load() in the model's own scope (the page's appearance, a change of sort or switch).
    Q_INVOKABLE void reload();

    QAbstractItemModel *rows() { return &m_rows; }
    QString sortName() const;
    void setSortName(const QString &sort);
    QString stateName() const { return loadStateName(m_state); }
    QString stateText() const { return loadStateText(m_state); }
    QVariant indexValue() const;
    QStringList compilationIDTexts() const { return rawTexts(compilationIDs()); }
    QVariant showsDownloadedOnlyValue() const;
    void setShowsDownloadedOnlyValue(const QVariant &on);

signals:
    void sortChanged();
    void stateChanged();
    void fellBackChanged();
    void byOrderChanged();
    void showsDownloadedOnlyChanged();
    // The shown list (albums(), index(), compilationIDs()) may have changed.
    void shownChanged();

private:
    bool switchIsOn() const { return m_setup.downloadedOnly && m_setup.downloadedOnly->isOn(); }
    AlbumList baseList() const;
    void keep(AlbumSort sort, AlbumList albums);
    void setState(LoadState state);
    void setFellBack(bool fellBack);
    void refreshShown();
    // albums() as the base list and the order of its positions that pins the compilations first (none
    // when nothing moves), with the pinned ids it was ordered by: the kept list is never copied.
    struct Shown {
        AlbumList base;
        LibraryRows<Album>::Order order;
    };
    Shown albumsPinned(std::unordered_set<ItemID> &pinned) const;

    LibraryContext m_context;
    Setup m_setup;
    AlbumSort m_sort = AlbumSort::name;
    LoadState m_state = LoadState::loading;
    bool m_fellBack = false;
    std::unordered_map<AlbumSort, AlbumList> m_byOrder;
    int64_t m_generation = 0;
    int64_t m_applied = 0;
    LibraryRows<Album> m_rows;
    std::unordered_set<ItemID> m_shownCompilations;
    std::optional<std::map<std::string, ItemID>> m_shownIndex = std::map<std::string, ItemID>{};
    TaskScope m_tasks; // last: its loads end before the state they touch
};

} // namespace ostrel

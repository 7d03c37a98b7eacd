#pragma once
// FavouritesModel: the Favourites page: the user's favourite artists, albums and tracks as the server
// reports them. Every load asks again (no loaded flag, no revision), so a heart set anywhere shows the
// next time the page loads. No fallback to downloaded music.
//
// load(token): generation + 1 (this load's number; applied remembered); unreachable or failed go back
// to loading, loading and ready stay (the lists shown stay during a refresh); the server's favourites.
// An answer applies while its number is above applied and the token is not cancelled: applied,
// favourites, ready. An error under the same guard is reported, and sets unreachable or failed only
// when no other load applied meanwhile; the lists shown stay. A stale or cancelled answer or error
// changes nothing and reports nothing. Main thread.
#include <QAbstractItemModel>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "OstrelCore/values/Favourites.h"
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/library/context/LibraryRows.h"
#endif

#include <QCoro/QCoroTask>

#include <cstdint>

namespace ostrel {

class FavouritesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The library model makes its favourites model.")
    Q_PROPERTY(QAbstractItemModel *artists READ artistRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel *albums READ albumRows CONSTANT)
    Q_PROPERTY(QAbstractItemModel *tracks READ trackRows CONSTANT)
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)

public:
    explicit FavouritesModel(LibraryContext context, QObject *parent = nullptr);

    const Favourites &favourites() const { return m_favourites; }
    LoadState state() const { return m_state; }

    QCoro::Task<void> load(CancelToken token = {});
    Q_INVOKABLE void reload();

    QAbstractItemModel *artistRows() { return &m_artists; }
    QAbstractItemModel *albumRows() { return &m_albums; }
    QAbstractItemModel *trackRows() { return &m_tracks; }
    QString stateName() const { return loadStateName(m_state); }
    QString stateText() const { return loadStateText(m_state); }

signals:
    void favouritesChanged();
    void stateChanged();

private:
    void setFavourites(Favourites favourites);
    void setState(LoadState state);

    LibraryContext m_context;
    Favourites m_favourites;
    LoadState m_state = LoadState::loading;
    int64_t m_generation = 0;
    int64_t m_applied = 0;
    LibraryRows<Artist> m_artists;
    LibraryRows<Album> m_albums;
    LibraryRows<Track> m_tracks;
    TaskScope m_tasks; // last: its loads end before the state they touch
};

} // namespace ostrel

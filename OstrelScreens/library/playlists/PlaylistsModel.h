#pragma once
// PlaylistsModel: the playlists of the library's Playlists page and of the home page: the server's
// playlists, or the downloaded ones (sorted by name, localized standard order, ties in download order)
// while the shared downloaded-only switch is on or after a first load that could not reach the server.
//
// It reloads only when it never loaded or when the account's playlists revision moved since the load
// it shows (a rename, deletion, new playlist or added tracks anywhere).
//
// load(token):
//   - switch on: state ready, nothing asked;
//   - loaded and the revision is the one shown: fellBack false, state ready, nothing asked;
//   - else generation + 1; state loading unless a list is loaded (a shown list stays ready while it
//     refreshes); fellBack false; the server's playlists. An answer applies while its number is above
//     applied and the token is not cancelled: applied, served, servedRevision (read at the start),
//     loaded, ready. An error under the same guard: with a loaded list, reported, ready; never loaded,
//     unreachable and downloaded playlists exist: fellBack, ready, not reported; else reported,
//     unreachable or failed.
// Reporting goes to onServerError, which may end the session: the model checks it is alive after it.
// Main thread.
#include <QAbstractItemModel>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/library/context/LibraryRows.h"
#endif
#include "OstrelScreens/library/context/DownloadedOnly.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <vector>

namespace ostrel {

class PlaylistsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The library model and the session make their playlists models.")
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
    Q_PROPERTY(bool fellBack READ fellBack NOTIFY fellBackChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(bool showsDownloadedOnly READ showsDownloadedOnly WRITE setShowsDownloadedOnly NOTIFY
                   showsDownloadedOnlyChanged)

public:
    PlaylistsModel(LibraryContext context, DownloadedOnly *downloadedOnly, QObject *parent = nullptr);

    const std::vector<Playlist> &served() const { return m_served; }
    bool loaded() const { return m_loaded; }
    bool fellBack() const { return m_fellBack; }
    LoadState state() const { return m_state; }
    std::vector<Playlist> playlists() const;
    bool showsDownloadedOnly() const { return m_downloadedOnly->isOn(); }
    void setShowsDownloadedOnly(bool on) { m_downloadedOnly->setOn(on); }

    QCoro::Task<void> load(CancelToken token = {});
    Q_INVOKABLE void reload();

    QAbstractItemModel *rows() { return &m_rows; }
    QString stateName() const { return loadStateName(m_state); }
    QString stateText() const { return loadStateText(m_state); }

signals:
    void servedChanged();
    void loadedChanged();
    void fellBackChanged();
    void stateChanged();
    void showsDownloadedOnlyChanged();
    // The shown list (playlists()) may have changed.
    void shownChanged();

private:
    void setServed(std::vector<Playlist> served);
    void setLoaded(bool loaded);
    void setFellBack(bool fellBack);
    void setState(LoadState state);
    void refreshShown();

    LibraryContext m_context;
    DownloadedOnly *m_downloadedOnly; // its maker's; outlives this model
    std::vector<Playlist> m_served;
    bool m_loaded = false;
    bool m_fellBack = false;
    LoadState m_state = LoadState::loading;
    int64_t m_generation = 0;
    int64_t m_applied = 0;
    int64_t m_servedRevision = 0;
    LibraryRows<Playlist> m_rows;
    TaskScope m_tasks; // last: its loads end before the state they touch
};

} // namespace ostrel

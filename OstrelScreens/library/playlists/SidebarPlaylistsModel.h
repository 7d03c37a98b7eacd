#pragma once
// SidebarPlaylistsModel: the playlists of the window's sidebar: the server's playlists (or, after a
// failed first load, the downloaded ones) in listening-history order: the playlists played most
// recently first, then the others in list order. New playlists are created here, and tracks dropped
// on a sidebar playlist are added here. No load state: the sidebar shows whatever list it has.
//
// load(token): nothing when a list is loaded and the account's playlists revision is the one shown;
// else generation + 1 and the server's playlists. An answer applies while its number is above applied
// and the token is not cancelled (applied, served, servedRevision, loaded, fellBack false). An error
// under the same guard is always reported; never loaded, with unreachable or other, and downloaded
// playlists: fellBack.
//
// createPlaylist(name, token): the name trimmed of whitespace and newlines (empty: none, no request);
// the server creates an empty playlist. Success raises the playlists revision (every playlist list
// reloads), appends the playlist to served (always notified), sets loaded and clears fellBack, and
// answers it; servedRevision stays, so the next load fetches again. A success whose token was
// cancelled (or whose model is gone) still raises the playlists revision, so the playlist that now
// exists on the server appears at the next load, and answers none. A failure (unless cancelled) is
// reported and becomes the edits' notice; none.
//
// addTracks(ids, playlist, token): nothing for no ids; else the server adds them in order. Success
// (token not cancelled) raises the playlists revision and the playlist's entries revision, then runs
// the context's playlist follow-up (downloaded copy synced, watch told). A failure (unless cancelled)
// is reported and becomes the edits' notice.
// Main thread.
#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "OstrelPlatform/async/Cancellation.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/library/context/LibraryRows.h"
#endif
#include "OstrelStore/history/ListeningHistoryStore.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class SidebarPlaylistsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session makes the sidebar's playlists model.")
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool fellBack READ fellBack NOTIFY fellBackChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    // history: the account's listening history; none orders nothing.
    SidebarPlaylistsModel(LibraryContext context, ListeningHistoryStore *history, QObject *parent = nullptr);

    const std::vector<Playlist> &served() const { return m_served; }
    bool loaded() const { return m_loaded; }
    bool fellBack() const { return m_fellBack; }
    std::vector<Playlist> playlists() const;

    QCoro::Task<void> load(CancelToken token = {});
    QCoro::Task<std::optional<Playlist>> createPlaylist(std::string name, CancelToken token = {});
    QCoro::Task<void> addTracks(std::vector<ItemID> tracks, ItemID playlist, CancelToken token = {});

    // For the sidebar: load() and addTracks() in the model's own scope.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void dropTracks(const QStringList &trackIDs, const QString &playlistID);

    QAbstractItemModel *rows() { return &m_rows; }

signals:
    void servedChanged();
    void loadedChanged();
    void fellBackChanged();
    // The shown list (playlists()) may have changed.
    void shownChanged();

private:
    void setServed(std::vector<Playlist> served, bool always = false);
    void setLoaded(bool loaded);
    void setFellBack(bool fellBack);
    void refreshShown();

    LibraryContext m_context;
    QPointer<ListeningHistoryStore> m_history;
    std::vector<Playlist> m_served;
    bool m_loaded = false;
    bool m_fellBack = false;
    int64_t m_generation = 0;
    int64_t m_applied = 0;
    int64_t m_servedRevision = 0;
    LibraryRows<Playlist> m_rows;
    TaskScope m_tasks; // last: its tasks end before the state they touch
};

} // namespace ostrel

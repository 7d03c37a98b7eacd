#pragma once
// AddToPlaylistModel: the model of one "Add to playlist" sheet: the user's playlists, their load
// state, the notice of a failed add or create, and whether one runs. Each presented request gets a
// model of its own.
//
// load(token): generation + 1; loading again only while no playlists are shown; the server's playlists
// (in its order, unfiltered). The answer applies only when no later load started; an error also only
// when the token is not cancelled: onServerError, then unreachable or failed (playlists kept).
//
// perform(step): false at once while one runs or with no tracks to add. Else isWorking, notice
// cleared, and the step (which changes a playlist on the server and names it). Success: the library
// hears which playlist changed, isWorking clears, true. A server error: when cancelled nothing more
// than isWorking cleared; else onServerError, the notice ("Can't reach your Jellyfin server." or
// "Something went wrong. Try again."), isWorking cleared, false.
//   addStep(playlist): appends the request's tracks, in order, to that playlist (the server client
//   sends many ids in batches). After it, the playlists revision and the playlist's entries revision
//   rise, so every list showing the playlist's count and an open page of it reload.
//   create(name): the server creates a playlist of that name already holding the tracks.
//   createPlaylist(name): the name trimmed of whitespace and newlines; nothing left: false and no
//   request; else create(), and after a success the playlists revision rises.
// What follows a success (the library told, the revisions) happens even when the model went meanwhile
// (the sheet closed while the request ran); the model's own fields are touched only while it lives.
//
// QML: addTo(playlistID) and createNamed(name) start perform / createPlaylist in the scope given at
// construction (the session's, so a closed sheet does not cancel them) and emit finished() after a
// success; reload() starts load in the model's own scope.
// Main thread.
#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#ifndef Q_MOC_RUN
#include "OstrelScreens/library/context/LibraryContext.h"
#include "OstrelScreens/library/context/LibraryRows.h"
#include "OstrelScreens/library/context/LoadState.h"
#include "OstrelScreens/library/parts/AddToPlaylistRequest.h"
#endif
#include "OstrelPlatform/async/TaskScope.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class AddToPlaylistModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The library actions make the sheet's model.")
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stateChanged)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(QString title READ titleText CONSTANT)

public:
    // The server change a row or "Create" makes; returns the playlist it changed.
    using Step = std::function<QCoro::Task<ItemID>(LibraryContext, AddToPlaylistRequest, CancelToken)>;

    // outliving: where the adds and creates started from QML run (none: the model's own scope).
    AddToPlaylistModel(AddToPlaylistRequest request, LibraryContext context, TaskScope *outliving = nullptr,
                       QObject *parent = nullptr);
    ~AddToPlaylistModel() override;

    const AddToPlaylistRequest &request() const { return m_request; }
    const std::vector<Playlist> &playlists() const { return m_rows.values(); }
    LoadState state() const { return m_state; }
    const std::optional<std::string> &notice() const { return m_notice; }
    bool isWorking() const { return m_isWorking; }

    QCoro::Task<void> load(CancelToken token = {});
    QCoro::Task<bool> perform(Step step, CancelToken token = {});
    QCoro::Task<bool> create(std::string name, CancelToken token = {});
    QCoro::Task<bool> createPlaylist(std::string name, CancelToken token = {});
    static Step addStep(ItemID playlist);

    // --- for QML ---
    Q_INVOKABLE void reload();
    Q_INVOKABLE void addTo(const QString &playlistID);
    Q_INVOKABLE void createNamed(const QString &name);

    QAbstractItemModel *rows() { return &m_rows; }
    QString stateName() const { return loadStateName(m_state); }
    QString stateText() const { return loadStateText(m_state); }
    QString noticeText() const { return m_notice ? QString::fromStdString(*m_notice) : QString(); }
    QString titleText() const { return QString::fromStdString(m_request.title); }

signals:
    void stateChanged();
    void noticeChanged();
    void isWorkingChanged();
    // An add or a create started from QML succeeded: the sheet closes.
    void finished();

private:
    QCoro::Task<bool> run(Step step, CancelToken token);
    void setState(LoadState state);
    void setNotice(std::optional<std::string> notice);
    void setWorking(bool working);

    AddToPlaylistRequest m_request;
    LibraryContext m_context;
    TaskScope *m_outliving = nullptr;
    LoadState m_state = LoadState::loading;
    std::optional<std::string> m_notice;
    bool m_isWorking = false;
    int64_t m_generation = 0;
    LibraryRows<Playlist> m_rows;
    TaskScope m_tasks; // last: its tasks end before the state they touch
};

} // namespace ostrel

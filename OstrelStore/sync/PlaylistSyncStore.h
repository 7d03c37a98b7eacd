#pragma once
// PlaylistSyncStore: keeps picked playlists available offline for the watch companion, for one
// signed-in account: the picks, the last known contents of each picked playlist, which of their
// tracks are downloaded, queued or failed, and one PlaylistSyncStatus per pick. It stores nothing of
// its own: contents and downloads are the account's records in the offline index, downloads run
// through the shared download queue, covers go to a KeptCovers folder and the last sync date to the
// account's watch settings.
//
// The desktop application never makes one; it is the counterpart that runs where the music is kept.
// It must never run beside a download store of the same account (both plan the account's downloads
// and would delete each other's files): the constructor throws std::logic_error when another store
// keeps the account.
//
// Passes. sync() starts a pass, which supersedes any older one: each older pass drops its results at
// its next check (the generation). A download request that answers after a newer pass began, or
// after stop(), queues nothing.
//
// Covers. After a pass in which the server answered, and after a wanted track's download, the needed
// covers are fetched (at most 300 pixels) through the given HTTP loader and kept; a fetch whose
// generation or prune count moved on, or whose artwork is no longer referenced, writes nothing. Cover
// answers are bounded to 20 MiB and 60 s, as the artwork cache bounds a cover.
//
// Observation: statuses, isSyncing, storedRevision and lastSync change with `revision`.
// Thread: the main thread.
#include <QObject>
#ifndef Q_MOC_RUN
#include "OstrelCore/downloads/PlaylistSyncStatus.h"
#include "OstrelCore/playback/Quality.h"
#include "OstrelCore/values/Account.h"
#include "OstrelCore/values/PlaylistContents.h"
#include "OstrelCore/watch/WatchPlaylistPick.h"
#include "OstrelCore/watch/WatchStatus.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelPlatform/http/HttpLoading.h"
#include "OstrelServer/MusicServer.h"
#include "OstrelStore/covers/KeptCovers.h"
#include "OstrelStore/downloads/BackgroundDownloader.h"
#endif

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ostrel {

class OfflineIndex;
class SettingsStore;

class PlaylistSyncStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
public:
    using ServerErrorHandler = std::function<void(const ServerError &)>;

    PlaylistSyncStore(const Account &account, OfflineIndex &index, BackgroundDownloader &downloader,
                      std::shared_ptr<MusicServer> server, std::shared_ptr<HttpLoading> loader, KeptCovers covers,
                      SettingsStore &defaults, ServerErrorHandler onServerError, QObject *parent = nullptr);
    ~PlaylistSyncStore() override;

    qint64 revision() const { return m_revision; }
    const std::vector<PlaylistSyncStatus> &statuses() const { return m_statuses; }
    bool isSyncing() const { return m_isSyncing; }
    int64_t storedRevision() const { return m_storedRevision; }
    const std::optional<Date> &lastSync() const { return m_lastSync; }
    const std::unordered_map<ItemID, std::string> &heldFileNames() const { return m_heldFileNames; }

    std::function<void(const ItemID &, const ServerError &)> onDownloadFailed;
    std::function<void()> onServerReached;
    std::function<void()> onCoversFilled;

    // Takes the picks and fetches, saves, deletes and requests; true when the server was unreachable
    // throughout the pass (see the header of this file for the rules).
    QCoro::Task<bool> sync(std::vector<WatchPlaylistPick> picks, Quality quality,
                           std::unordered_map<ItemID, Artwork> artworkHints);
    QCoro::Task<void> prioritise(ItemID track);
    WatchStatus makeStatus(std::optional<int64_t> appliedGeneration);
    void reload();
    void stop();

signals:
    void revisionChanged();

private:
    void changed();
    void refreshHeld();
    PlaylistSyncStatus syncStatus(const WatchPlaylistPick &pick) const;
    void refreshStatuses();
    void handleDownloadEvent(const DownloadEvent &event);
    void saveContents(const std::vector<PlaylistContents> &list);
    void finishPass(int64_t generation);
    void setSyncing(bool syncing);
    QCoro::Task<void> requestDownload(Track track, int64_t generation);
    QCoro::Task<void> consumeEvents(BackgroundDownloader::Subscription events, CancelToken token);
    QCoro::Task<void> adoptQueuedJobs(CancelToken token);
    std::unordered_set<Artwork> neededCovers() const;
    QCoro::Task<void> fillCovers(int64_t generation, CancelToken token);
    QCoro::Task<void> keepCover(Artwork artwork, int64_t generation, std::unordered_set<Artwork> referenced,
                                int64_t pruneCount, CancelToken token);
    QCoro::Task<void> coverTask(std::optional<Artwork> single, int64_t generation, int64_t pruneCount,
                                CancelToken token);
    void pruneCovers();

    std::vector<PlaylistSyncStatus> m_statuses;
    bool m_isSyncing = false;
    int64_t m_storedRevision = 0;
    std::optional<Date> m_lastSync;
    std::string m_accountKey;
    Account m_account;
    SettingsStore &m_defaults;
    OfflineIndex &m_index;
    BackgroundDownloader &m_downloader;
    std::shared_ptr<MusicServer> m_server;
    std::shared_ptr<HttpLoading> m_loader;
    KeptCovers m_covers;
    ServerErrorHandler m_onServerError;
    std::vector<WatchPlaylistPick> m_picks;
    std::unordered_map<ItemID, PlaylistContents> m_contents;
    std::unordered_set<ItemID> m_fetching;
    std::unordered_set<ItemID> m_held;
    std::unordered_map<ItemID, std::string> m_heldFileNames;
    std::unordered_set<ItemID> m_queued;
    std::unordered_set<ItemID> m_failed;
    std::optional<std::unordered_set<ItemID>> m_wanted;
    Quality m_quality = Quality::high;
    int64_t m_generation = 0;
    bool m_serverAnsweredThisPass = false;
    int64_t m_coverPruneCount = 0;
    qint64 m_revision = 0;
    BackgroundDownloader::AccountClaim m_claim;
    TaskScope m_tasks; // the event task, the adoption and cover tasks; last, so it cancels them first
};

} // namespace ostrel

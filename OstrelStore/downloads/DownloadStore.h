#pragma once
// DownloadStore: the offline library of one signed-in account. It keeps the collections (albums,
// playlists, artists, single tracks) the user chose to keep on this computer, works out which tracks
// still have to be fetched and which files no collection wants any more, hands the fetches to the
// shared download queue as jobs, and follows the queue's events to keep its picture of the files on
// disk current. It is the player's DownloadLookup.
//
// Observation: every change of what the store shows raises `revision` (revisionChanged); views bind
// to it and read the getters and queries, which answer from memory.
//
// A file is offered (downloads(), downloadedTrack()) only once the queue's saved event has come, that
// is once the file has landed whole and its record is stored.
//
// Rules beyond the plain steps:
// - A download request that answers after stop(), or for a track that no plan wants any more, queues
//   nothing. One that answers after a newer plan that still wants its track queues it: the newer plan
//   skipped the track as in progress.
// - The storage limit admits a job while the account's stored bytes, the estimates of its running jobs
//   and the job's own estimate fit; the sum saturates, so estimates at the largest 64-bit value (an
//   absurd bitrate or duration) keep the job out instead of wrapping round to a small number.
// - The jobs of an earlier run that the queue took over count as in progress only while they are
//   still jobs and their track is not held by then.
// - A job's file name is a new UUID, with "." and the server's container hint only when the whole name
//   is one safe path component.
// - Only one store (or playlist sync store) per account at a time: the constructor throws
//   std::logic_error when the account is already kept by another.
//
// - A full disk (a queued job failed with noSpace: the disk is full, or writing on would have left less
//   than the free-space reserve of FreeSpace.h, 256 MiB) stops the account's downloads: its queued jobs
//   are dropped and fullDiskFolder() names the Downloads folder until the next plan (a sync, Try Again,
//   a download added or removed) tries again; files of jobs that were already running still land.
//   fullDiskFreeBytes() is what was free on that folder's disk when they stopped (freeSpace, read
//   then; none when it cannot be told). A stored collection that is not complete and has no track
//   downloading then reads downloading with diskFull and that free amount. It is not a server failure:
//   failure() and the server-error handler do not hear of it.
//
// Cellular downloads: every network counts as Wi-Fi on the desktop; allowsCellular stays true and
// setAllowsCellular passes true to the queue whatever it is given.
// Thread: the main thread.
#include <QObject>
#include <QUrl>
#ifndef Q_MOC_RUN
#include "OstrelCore/downloads/DownloadCollection.h"
#include "OstrelCore/downloads/DownloadSyncPlan.h"
#include "OstrelCore/downloads/DownloadWait.h"
#include "OstrelCore/downloads/StorageLimit.h"
#include "OstrelCore/values/Account.h"
#include "OstrelCore/values/AlbumDetail.h"
#include "OstrelCore/values/ArtistDetail.h"
#include "OstrelCore/values/ServerError.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelServer/MusicServer.h"
#include "OstrelStore/downloads/BackgroundDownloader.h"
#include "OstrelStore/ports/DownloadLookup.h"
#endif

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace ostrel {

class NetworkMonitor;
class OfflineIndex;
class SettingsStore;

// A collection's download state as the screens show it.
struct DownloadState {
    enum class Kind { downloading, notDownloaded, downloaded };
    Kind kind = Kind::notDownloaded;
    int64_t downloaded = 0; // for downloading
    int64_t total = 0;      // for downloading
    // For downloading: none of its tracks is downloading, because the disk is full (or its free space
    // down to the reserve).
    bool diskFull = false;
    // With diskFull: the bytes free on the disk when downloads stopped; none when that cannot be told.
    std::optional<int64_t> freeBytes{};

    static DownloadState downloading(int64_t downloaded, int64_t total, bool diskFull = false,
                                     std::optional<int64_t> freeBytes = std::nullopt)
    {
        return {Kind::downloading, downloaded, total, diskFull, diskFull ? freeBytes : std::nullopt};
    }
    bool operator==(const DownloadState &other) const
    {
        return kind == other.kind &&
               (kind != Kind::downloading || (downloaded == other.downloaded && total == other.total &&
                                              diskFull == other.diskFull && freeBytes == other.freeBytes));
    }
};

class DownloadStore final : public QObject, public DownloadLookup {
    Q_OBJECT
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
public:
    using ServerErrorHandler = std::function<void(const ServerError &)>;

    DownloadStore(const Account &account, OfflineIndex &index, BackgroundDownloader &downloader,
                  std::shared_ptr<MusicServer> server, NetworkMonitor &network, SettingsStore &defaults,
                  ServerErrorHandler onServerError, QObject *parent = nullptr);
    ~DownloadStore() override;

    qint64 revision() const { return m_revision; }

    // --- observable fields ---
    std::vector<DownloadedTrack> downloads() const override { return m_downloads; }
    const std::vector<DownloadCollection> &collections() const { return m_collections; }
    const std::unordered_set<ItemID> &inProgress() const { return m_inProgress; }
    const std::optional<ServerError> &failure() const { return m_failure; }
    bool isSyncing() const { return m_isSyncing; }
    bool limitHit() const { return m_limitHit; }
    // The Downloads folder while downloads stand stopped because its disk is full; else none.
    std::optional<QString> fullDiskFolder() const;
    // While they stand stopped so: the bytes that were free on that disk when they stopped; else none.
    std::optional<int64_t> fullDiskFreeBytes() const { return m_diskFull ? m_freeBytesAtStop : std::nullopt; }
    // Reads the bytes free on the disk holding a folder (none: cannot be told). FreeSpace.h's
    // availableBytes unless a test sets another.
    std::function<std::optional<int64_t>(const QString &folder)> freeSpace;
    StorageLimit storageLimit() const { return m_storageLimit; }
    bool allowsCellular() const { return m_allowsCellular; }
    const std::string &accountKey() const { return m_accountKey; }

    // --- settings and lifecycle ---
    QCoro::Task<void> setStorageLimit(StorageLimit limit);
    void setAllowsCellular(bool allowed);
    void stop();
    bool isStopped() const { return m_stopped; }

    // --- collection changes and sync ---
    QCoro::Task<void> download(CollectionRef ref);
    QCoro::Task<void> removeDownload(CollectionRef ref);
    void renamePlaylist(const ItemID &id, const std::string &name);
    QCoro::Task<void> sync(bool joinOnly);
    // Reconciles the files with the collections and queues what is missing.
    QCoro::Task<void> plan();

    // --- queries (answer from memory) ---
    std::optional<DownloadedTrack> downloadedTrack(const ItemID &track) const override;
    QUrl fileURL(const DownloadedTrack &download) const override;
    bool isDownloaded(const ItemID &track) const { return m_held.contains(track); }
    int64_t totalBytes() const;
    int64_t queuedCount() const;
    bool isBlockedByLimit() const { return m_limitHit && queuedCount() > 0; }
    std::optional<DownloadWait> waitReason() const;
    bool isDownloading(const DownloadCollection &collection) const;
    DownloadState downloadState(const CollectionRef &ref) const;
    HeldCount progress(const DownloadCollection &collection) const;
    int64_t collectionBytes(const DownloadCollection &collection) const;
    std::vector<Album> downloadedAlbums() const;
    std::vector<Artist> downloadedArtists() const;
    std::vector<Playlist> downloadedPlaylists() const;
    std::optional<std::vector<Track>> albumTracks(const ItemID &album) const;
    std::optional<std::vector<Track>> downloadedAlbumTracks(const ItemID &album) const;
    std::optional<AlbumDetail> downloadedAlbumDetail(const ItemID &album) const;
    std::optional<AlbumDetail> savedAlbumDetail(const ItemID &album) const;
    std::optional<ArtistDetail> downloadedArtistDetail(const ItemID &artist) const;
    std::optional<ArtistDetail> savedArtistDetail(const ItemID &artist) const;
    std::optional<std::vector<PlaylistEntry>> savedPlaylistEntries(const ItemID &playlist) const;
    std::optional<std::vector<PlaylistEntry>> downloadedPlaylistEntries(const ItemID &playlist) const;

signals:
    void revisionChanged();

private:
    void changed();
    void save();
    QCoro::Task<void> enqueueTrack(Track track);
    bool admits(const BackgroundDownloader::Job &job, const std::vector<BackgroundDownloader::Job> &running);
    void handle(const DownloadEvent &event);
    void stopForFullDisk();
    void readDownloads();
    QCoro::Task<DownloadCollection> fetchCollection(CollectionRef ref, CancelToken token);
    QCoro::Task<void> runSync(CancelToken token);
    void endSync();
    QCoro::Task<void> syncPass(CancelToken token);
    QCoro::Task<void> consumeEvents(BackgroundDownloader::Subscription events, CancelToken token);
    QCoro::Task<void> adoptQueuedJobs(CancelToken token);
    void networkChanged();
    const DownloadCollection *storedCollection(const std::string &id) const;

    std::vector<DownloadedTrack> m_downloads;
    std::vector<DownloadCollection> m_collections;
    std::unordered_set<ItemID> m_inProgress;
    std::optional<ServerError> m_failure;
    bool m_isSyncing = false;
    bool m_limitHit = false;
    bool m_diskFull = false;
    std::optional<int64_t> m_freeBytesAtStop;
    StorageLimit m_storageLimit = StorageLimit::gb8;
    bool m_allowsCellular = true;
    NetworkMonitor &m_network;
    std::unordered_set<ItemID> m_held;
    std::unordered_set<ItemID> m_wanted;
    std::set<std::string> m_starting;
    std::string m_accountKey;
    OfflineIndex &m_index;
    BackgroundDownloader &m_downloader;
    std::shared_ptr<MusicServer> m_server;
    SettingsStore &m_defaults;
    ServerErrorHandler m_onServerError;
    bool m_syncRunning = false;                 // a sync task runs
    std::shared_ptr<CancelSource> m_syncCancel; // cancels the running sync task
    std::vector<OneShot<bool>::Sender> m_syncWaiters;
    bool m_syncAgain = false;
    bool m_needsSave = false;
    int64_t m_syncGeneration = 0;
    int64_t m_planGeneration = 0;
    bool m_halted = false;
    bool m_stopped = false;
    bool m_wasOnline = true;
    std::set<std::string> m_enqueuedFiles;
    qint64 m_revision = 0;
    BackgroundDownloader::AccountClaim m_claim;
    TaskScope m_tasks; // the long-lived tasks; last, so it cancels them before the members go
};

} // namespace ostrel

// The download store: state, start-up, planning, the queue's events and the collection changes.
#include "OstrelStore/downloads/DownloadStore.h"

#include "OstrelCore/playback/PlaybackSettings.h"
#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlatform/settings/SettingsStore.h"
#include "OstrelPlatform/system/FreeSpace.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelPlatform/system/SafePath.h"
#include "OstrelStore/index/OfflineIndex.h"
#include "OstrelStore/network/NetworkMonitor.h"

#include <algorithm>
#include <limits>

namespace ostrel {

namespace {

constexpr std::string_view downloadStoreArea = "downloads";

std::unordered_set<ItemID> trackIDs(const std::vector<DownloadedTrack> &downloads)
{
    std::unordered_set<ItemID> ids;
    for (const auto &download : downloads)
        ids.insert(download.track.id());
    return ids;
}

// A track listed by several collections appears once, so it stays wanted until the last collection
// that lists it is gone.
std::unordered_set<ItemID> trackIDs(const std::vector<DownloadCollection> &collections)
{
    std::unordered_set<ItemID> ids;
    for (const auto &collection : collections)
        for (const auto &track : collection.tracks)
            ids.insert(track.id());
    return ids;
}

bool sameCollections(const std::vector<DownloadCollection> &a, const std::vector<DownloadCollection> &b)
{
    return a == b; // by ref, tracks and albums: every field of a collection
}

} // namespace

// The account is claimed in the initializer list, so a second store for it throws before the body
// reads or writes the index.
DownloadStore::DownloadStore(const Account &account, OfflineIndex &index, BackgroundDownloader &downloader,
                             std::shared_ptr<MusicServer> server, NetworkMonitor &network, SettingsStore &defaults,
                             ServerErrorHandler onServerError, QObject *parent)
    : QObject(parent), m_network(network), m_accountKey(account.key()), m_index(index), m_downloader(downloader),
      m_server(std::move(server)), m_defaults(defaults), m_onServerError(std::move(onServerError)),
      m_claim(downloader.claimAccount(account.key()))
{
    m_storageLimit = loadStorageLimit(m_defaults);
    m_allowsCellular = true;

    m_downloads = m_index.downloads(m_accountKey);
    m_collections = m_index.collections(m_accountKey);

    // Files whose track no collection lists become single-track collections of their own.
    const auto listed = trackIDs(m_collections);
    bool added = false;
    for (const auto &download : m_downloads) {
        if (listed.contains(download.track.id()))
            continue;
        // The set in listed is not updated inside this loop, so this check is what keeps two files
        // of one track from producing two collections.
        const bool already = std::any_of(m_collections.begin(), m_collections.end(), [&](const auto &collection) {
            return collection.ref.kind() == CollectionKind::track && collection.ref.itemID() == download.track.id();
        });
        if (already)
            continue;
        m_collections.push_back(DownloadCollection{CollectionRef::track(download.track), {download.track}, {}});
        added = true;
    }
    if (added) {
        try {
            // A failed write costs nothing lasting: the collections stay in memory, which keeps
            // their files wanted, and the next start derives them again from the same files.
            m_index.saveCollections(m_collections, m_accountKey);
        } catch (const std::exception &error) {
            log::debug(downloadStoreArea,
                       std::string("the collections of orphaned files were not saved: ") + error.what());
        }
    }
    std::stable_sort(m_downloads.begin(), m_downloads.end(),
                     [](const auto &a, const auto &b) { return a.addedAt.seconds < b.addedAt.seconds; });
    // Both sets are filled before the tasks below start, because adoptQueuedJobs reads m_held and
    // handle reads m_wanted.
    m_held = trackIDs(m_downloads);
    m_wanted = trackIDs(m_collections);

    // The gate is held by the queue, which may outlive this store; the weak pointer lets a call
    // after destruction admit the job instead of touching freed members.
    QPointer<DownloadStore> weak(this);
    m_downloader.launchGate = [weak](const BackgroundDownloader::Job &job,
                                     const std::vector<BackgroundDownloader::Job> &running) {
        return weak ? weak->admits(job, running) : true;
    };
    // The subscription is taken before adoptQueuedJobs asks the queue for its jobs, so events sent
    // while that answer is awaited already have a listener.
    BackgroundDownloader::Subscription events = m_downloader.events();
    m_tasks.start(consumeEvents(std::move(events), m_tasks.token()));
    m_tasks.start([this](CancelToken token) { return adoptQueuedJobs(token); });
    m_wasOnline = m_network.isOnline();
    connect(&m_network, &NetworkMonitor::isOnlineChanged, this, &DownloadStore::networkChanged);
}

DownloadStore::~DownloadStore()
{
    // After an explicit stop another store may hold the account. A second stop here would drop
    // that store's queued jobs and clear its launch gate.
    if (!m_stopped)
        stop();
}

void DownloadStore::changed()
{
    ++m_revision;
    emit revisionChanged();
}

// --- settings and lifecycle ---------------------------------------------------------------------------

QCoro::Task<void> DownloadStore::setStorageLimit(StorageLimit limit)
{
    OwnerGuard guard(this, m_tasks.token());
    // The new limit is in memory before plan runs, because admits reads it when the queue asks
    // whether a job may start.
    if (m_storageLimit != limit) {
        m_storageLimit = limit;
        changed();
    }
    saveStorageLimit(m_defaults, limit);
    co_await plan();
    guard.check();
}

void DownloadStore::setAllowsCellular(bool)
{
    // Every network is Wi-Fi here: the permission stays granted.
    m_allowsCellular = true;
    m_downloader.setAllowsCellular(m_allowsCellular, m_accountKey);
}

void DownloadStore::stop()
{
    // The flag and the two generation counters change first, so a plan, sync pass or request that
    // resumes from a wait sees that it is over and queues nothing. The claim goes last, once this
    // store's jobs and gate are out of the queue.
    m_stopped = true;
    ++m_planGeneration;
    ++m_syncGeneration;
    if (m_syncCancel)
        m_syncCancel->cancel();
    m_tasks.close();
    const std::string account = m_accountKey;
    m_downloader.removeQueued([&](const BackgroundDownloader::Job &job) { return job.accountKey == account; });
    m_downloader.launchGate = nullptr;
    disconnect(&m_network, nullptr, this, nullptr);
    m_claim = {}; // a new store of the account may start while holders still keep this one
}

// --- save and plan ------------------------------------------------------------------------------------

void DownloadStore::save()
{
    // The collections in memory count even when the write fails: m_wanted follows them either way,
    // and m_needsSave makes the next completed sync pass write them again although nothing
    // changed.
    try {
        m_index.saveCollections(m_collections, m_accountKey);
        m_needsSave = false;
    } catch (const std::exception &error) {
        log::warning(downloadStoreArea, std::string("the collections were not saved: ") + error.what());
        m_needsSave = true;
    }
    m_wanted = trackIDs(m_collections);
    changed();
}

void DownloadStore::readDownloads()
{
    m_downloads = m_index.downloads(m_accountKey);
    m_held = trackIDs(m_downloads);
}

// Compares the collections with the files held, then deletes what is unwanted and requests what is
// missing, one track at a time. If the collections list A and B while the files are B and C, C's
// file is removed and A goes to enqueueTrack.
QCoro::Task<void> DownloadStore::plan()
{
    OwnerGuard guard(this, m_tasks.token());
    // Each call takes a new number, and an older call that finds the number changed after a wait
    // gives up. Overlapping plans therefore leave the work to the newest one.
    const int64_t generation = ++m_planGeneration;
    co_await m_downloader.jobs();
    guard.check();
    if (m_planGeneration != generation || m_stopped)
        co_return;
    readDownloads();
    const DownloadSyncPlan syncPlan = DownloadSyncPlan::make(m_collections, m_held);
    const std::string account = m_accountKey;
    const auto wanted = m_wanted;
    m_downloader.removeQueued([&](const BackgroundDownloader::Job &job) {
        return job.accountKey == account && !wanted.contains(job.track.id());
    });
    // Forgets requests still on their way for unwanted tracks; when such an answer arrives,
    // enqueueTrack finds the track missing from m_wanted and drops it.
    std::erase_if(m_inProgress, [&](const ItemID &id) { return !m_wanted.contains(id); });
    if (!syncPlan.m_delete.empty()) {
        m_index.removeDownloads(std::unordered_set<ItemID>(syncPlan.m_delete.begin(), syncPlan.m_delete.end()),
                                m_accountKey);
        // Read again because m_downloads and m_held still list the files just removed.
        readDownloads();
    }
    // The stops are lifted before the loop, since a limit or full-disk event that arrives while a
    // request is awaited sets m_halted again and must end this plan. m_limitHit stays set until
    // the check at the end.
    m_halted = false;
    m_diskFull = false;
    m_downloader.clearLimitStop(m_accountKey);
    changed();
    bool ranToEnd = true;
    for (const Track &track : syncPlan.download) {
        // Tested before each track because enqueueTrack suspends, and a newer plan, stop or a
        // halting event may come in between.
        if (m_planGeneration != generation || m_stopped || m_halted) {
            ranToEnd = false;
            break;
        }
        co_await enqueueTrack(track);
        guard.check();
    }
    // Only a plan that went through all its tracks may clear the limit notice; one cut short
    // cannot tell whether anything is still held back.
    if (ranToEnd && queuedCount() == 0 && m_limitHit) {
        m_limitHit = false;
        changed();
    }
}

QCoro::Task<void> DownloadStore::enqueueTrack(Track track)
{
    OwnerGuard guard(this, m_tasks.token());
    // Covers the three ways a track can need no request: its file is held, a request for it is
    // under way, or the queue has a job for it.
    if (m_held.contains(track.id()) || m_inProgress.contains(track.id()) || m_downloader.hasJob(track.id()))
        co_return;
    m_failure.reset();
    // Marked before the request suspends, so that an overlapping plan does not ask the server for
    // the same track a second time.
    m_inProgress.insert(track.id());
    changed();
    const Quality quality = PlaybackSettings::load(m_defaults).downloadQuality;
    std::optional<DownloadRequest> request;
    std::optional<ServerError> error;
    try {
        const CancelToken token = m_tasks.token();
        request = co_await m_server->downloadRequest(track, quality, PlaybackDevice::phone, token);
    } catch (const ServerError &failed) {
        error = failed;
    }
    guard.check();
    if (error) {
        // Without the mark a later plan can ask for the track again; nothing here repeats the
        // request by itself.
        m_inProgress.erase(track.id());
        if (!m_stopped) {
            m_failure = *error;
            m_onServerError(*error);
        }
        changed();
        co_return;
    }
    // A request that answers after stop, or for a track no longer wanted, queues nothing. (A newer plan
    // skipped this track as in progress, so this answer still queues it.)
    if (!m_wanted.contains(track.id()) || m_stopped) {
        m_inProgress.erase(track.id());
        changed();
        co_return;
    }
    // A job for the track appeared while the request was awaited. The mark in m_inProgress stays,
    // as the track is still being downloaded by that job.
    if (m_downloader.hasJob(track.id()))
        co_return;
    const std::string fileName = BackgroundDownloader::Job::makeFileName(request->containerHint);
    // Noted before the job is handed over, so that handle recognises the file as this store's even
    // if the event comes at once.
    m_enqueuedFiles.insert(fileName);
    TransferRequest transfer{std::move(request->request), m_allowsCellular};
    m_downloader.enqueue(BackgroundDownloader::Job{m_accountKey, track, request->delivered, fileName},
                         std::move(transfer));
}

// The queue's launch gate. Jobs of other accounts pass, as does everything when no limit is set.
// With 7,000 bytes stored and two running jobs estimated at 400 each, used is 7,800, and the job
// is judged on whether its own estimate still fits.
bool DownloadStore::admits(const BackgroundDownloader::Job &job, const std::vector<BackgroundDownloader::Job> &running)
{
    if (job.accountKey != m_accountKey)
        return true;
    const std::optional<int64_t> limit = storageLimitBytes(m_storageLimit);
    if (!limit)
        return true;
    const auto estimate = [](const BackgroundDownloader::Job &job) {
        // The delivered format describes the file that will land, so its bitrate is preferred; the
        // track's own bitrate is used only when that is absent, and both may be absent.
        const std::optional<int64_t> bitrate = job.delivered.bitrate
                                                   ? job.delivered.bitrate
                                                   : (job.track.format() ? job.track.format()->bitrate : std::nullopt);
        return estimatedBytes(bitrate, job.track.duration());
    };
    const auto saturatingAdd = [](int64_t a, int64_t b) {
        // Adding in 128 bits cannot overflow: the largest 64-bit value plus 1 is capped at that
        // largest value instead of turning negative.
        const __int128 sum = __int128(a) + b;
        return sum > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max() : int64_t(sum);
    };
    int64_t used = m_index.usedBytes(m_accountKey);
    for (const auto &other : running)
        if (other.accountKey == m_accountKey)
            used = saturatingAdd(used, estimate(other));
    return fitsWithinLimit(used, limit, estimate(job));
}

// --- the queue's events -------------------------------------------------------------------------------

QCoro::Task<void> DownloadStore::consumeEvents(BackgroundDownloader::Subscription events, CancelToken token)
{
    OwnerGuard guard(this, token);
    while (std::optional<DownloadEvent> event = co_await events.next(token)) {
        // The store may have been destroyed during the wait, so this is tested before handle
        // touches a member.
        if (!guard.isAlive())
            co_return;
        handle(*event);
    }
}

// Brings the sets and flags in line with one queue event. The queue serves several accounts, so
// each branch first leaves events of other accounts alone.
void DownloadStore::handle(const DownloadEvent &event)
{
    if (const auto *saved = event.saved()) {
        if (saved->account != m_accountKey)
            return;
        const ItemID id = saved->download.track.id();
        m_enqueuedFiles.erase(saved->download.fileName);
        m_inProgress.erase(id);
        // An earlier record of the track goes first, so that downloading it again does not list it
        // twice.
        std::erase_if(m_downloads, [&](const DownloadedTrack &download) { return download.track.id() == id; });
        if (m_wanted.contains(id)) {
            if (std::optional<DownloadedTrack> record = m_index.download(id, m_accountKey)) {
                // Inserts before the first record with a later time: with records at 10, 20 and
                // 30, a new one at 20 lands after the existing 20 and before 30.
                const auto later = std::find_if(m_downloads.begin(), m_downloads.end(), [&](const auto &download) {
                    return download.addedAt.seconds > record->addedAt.seconds;
                });
                m_downloads.insert(later, std::move(*record));
                m_held.insert(id);
            } else {
                m_held.erase(id);
            }
        } else {
            // Its collection went away while it downloaded.
            m_index.removeDownloads({id}, m_accountKey);
            m_held.erase(id);
        }
        // With nothing left in the queue, the limit is holding nothing back.
        if (queuedCount() == 0)
            m_limitHit = false;
        changed();
    } else if (const auto *failed = event.failed()) {
        if (failed->job.accountKey != m_accountKey)
            return;
        m_inProgress.erase(failed->job.track.id());
        // True only for files this store enqueued itself. An unauthorized answer to a job taken
        // over from an earlier run is not reported, since its request was built then and need not
        // reflect the present sign-in.
        const bool ours = m_enqueuedFiles.erase(failed->job.fileName) > 0;
        if (failed->noSpace) {
            stopForFullDisk();
        } else if (ours || failed->error.kind() != ServerError::Kind::unauthorized) {
            m_failure = failed->error;
            m_onServerError(failed->error);
        }
        changed();
    } else if (const auto *limit = event.limitReached()) {
        if (limit->account != m_accountKey)
            return;
        // A mark left behind for a dropped job would make enqueueTrack skip its track in every
        // later plan for as long as the track is wanted.
        for (const auto &job : limit->cancelled) {
            m_inProgress.erase(job.track.id());
            m_enqueuedFiles.erase(job.fileName);
        }
        m_limitHit = true;
        m_halted = true;
        changed();
    }
}

void DownloadStore::stopForFullDisk()
{
    const QString folder = m_index.filesDirectory();
    const std::optional<int64_t> free = freeSpace ? freeSpace(folder) : availableBytes(folder);
    // Several running jobs can fail for the same full disk; only the first failure since the last
    // plan is logged.
    if (!m_diskFull)
        log::warning(downloadStoreArea, "downloads stop: no room on the disk holding " + folder.toStdString() + " (" +
                                            (free ? std::to_string(*free) + " bytes free" : "free space unknown") +
                                            ", " + std::to_string(freeSpaceReserveBytes) + " bytes kept free)");
    m_freeBytesAtStop = free;
    m_diskFull = true;
    m_halted = true;
    const std::string account = m_accountKey;
    // The predicate also clears the marks of each job it drops, so that the next plan requests
    // those tracks again.
    m_downloader.removeQueued([&](const BackgroundDownloader::Job &job) {
        if (job.accountKey != account)
            return false;
        m_inProgress.erase(job.track.id());
        m_enqueuedFiles.erase(job.fileName);
        return true;
    });
}

QCoro::Task<void> DownloadStore::adoptQueuedJobs(CancelToken token)
{
    OwnerGuard guard(this, token);
    const std::vector<BackgroundDownloader::Job> jobs = co_await m_downloader.jobs();
    guard.check();
    bool added = false;
    for (const auto &job : jobs) {
        // Some of them may have been saved or have failed while we waited.
        if (job.accountKey != m_accountKey || !m_downloader.hasJob(job.track.id()) || m_held.contains(job.track.id()))
            continue;
        // The insert must stand on the left of the or: with added first, short-circuiting would
        // skip every insert after the first success.
        added = m_inProgress.insert(job.track.id()).second || added;
    }
    if (added)
        changed();
}

void DownloadStore::networkChanged()
{
    const bool online = m_network.isOnline();
    // Only a change from offline to online starts a sync; a repeated online signal just raises the
    // revision.
    const bool cameBack = online && !m_wasOnline;
    m_wasOnline = online;
    changed();
    if (cameBack && !m_stopped)
        m_tasks.start([this](CancelToken) { return sync(false); });
}

// --- collection changes -------------------------------------------------------------------------------

const DownloadCollection *DownloadStore::storedCollection(const std::string &id) const
{
    // The pointer goes into m_collections and is valid only until that vector changes, so it must
    // not be kept across a suspension.
    for (const auto &collection : m_collections)
        if (collection.id() == id)
            return &collection;
    return nullptr;
}

// Gets the current content of a collection from the server. An error at any step is thrown to the
// caller, so a half-read collection is never returned.
QCoro::Task<DownloadCollection> DownloadStore::fetchCollection(CollectionRef ref, CancelToken token)
{
    // A local copy keeps the server alive across the suspensions, even if the store is destroyed
    // meanwhile.
    const std::shared_ptr<MusicServer> server = m_server;
    switch (ref.kind()) {
    case CollectionKind::album: {
        const ItemID id = ref.itemID();
        AlbumDetail detail = co_await server->albumDetail(id, token);
        co_return DownloadCollection{CollectionRef::album(std::move(detail.album)), std::move(detail.tracks), {}};
    }
    case CollectionKind::playlist: {
        const ItemID id = ref.itemID();
        const std::vector<PlaylistEntry> entries = co_await server->playlistEntries(id, token);
        std::vector<Track> tracks;
        for (const auto &entry : entries)
            tracks.push_back(entry.track);
        // The server call gives only entries, so the reference passed in is kept, with whatever
        // name it carries.
        co_return DownloadCollection{std::move(ref), std::move(tracks), {}};
    }
    case CollectionKind::artist: {
        const ItemID id = ref.itemID();
        ArtistDetail detail = co_await server->artistDetail(id, token);
        std::vector<Track> tracks;
        // The albums are read one after another, one request each; a failure on the last still
        // fails the whole artist.
        for (const auto &album : detail.albums) {
            std::vector<Track> albumTracks = co_await server->albumTracks(album.id, token);
            tracks.insert(tracks.end(), albumTracks.begin(), albumTracks.end());
        }
        co_return DownloadCollection{CollectionRef::artist(std::move(detail.artist)), std::move(tracks),
                                     std::move(detail.albums)};
    }
    case CollectionKind::track: {
        // Copied out before ref is moved from in the next statement. No request is made for a
        // single track.
        const Track track = *ref.trackValue();
        co_return DownloadCollection{std::move(ref), {track}, {}};
    }
    }
    throw ServerError::other();
}

QCoro::Task<void> DownloadStore::download(CollectionRef ref)
{
    OwnerGuard guard(this, m_tasks.token());
    const std::string id = ref.id();
    // Does nothing when the collection is stored or already being fetched, so repeated calls lead
    // to one fetch.
    if (m_stopped || storedCollection(id) || m_starting.contains(id))
        co_return;
    m_failure.reset();
    m_starting.insert(id);
    changed();
    std::optional<DownloadCollection> fetched;
    try {
        const CancelToken token = m_tasks.token();
        fetched = co_await fetchCollection(ref, token);
    } catch (const ServerError &error) {
        guard.check();
        if (!m_stopped) {
            m_failure = error;
            m_onServerError(error);
        }
    }
    guard.check();
    // A missing id in m_starting means removeDownload was called during the fetch, and the answer
    // is dropped. The stored check covers a removal followed by a new download: both fetches may
    // answer, and only the first is added.
    if (fetched && !m_stopped && m_starting.contains(id) && !storedCollection(id)) {
        m_collections.push_back(std::move(*fetched));
        save();
        co_await plan();
        guard.check();
    }
    m_starting.erase(id);
    changed();
}

QCoro::Task<void> DownloadStore::removeDownload(CollectionRef ref)
{
    OwnerGuard guard(this, m_tasks.token());
    const std::string id = ref.id();
    // Erasing the id is what cancels a download whose collection is still being fetched.
    const bool wasStarting = m_starting.erase(id) > 0;
    if (!storedCollection(id)) {
        if (wasStarting)
            changed();
        co_return;
    }
    std::erase_if(m_collections, [&](const DownloadCollection &collection) { return collection.id() == id; });
    save();
    // The plan deletes the files; a track that another collection also lists keeps its file.
    co_await plan();
    guard.check();
}

// Changes only the name inside the stored reference. The tracks stay the same, so no plan is
// needed, and nothing is written when the name is already right.
void DownloadStore::renamePlaylist(const ItemID &id, const std::string &name)
{
    bool renamed = false;
    for (auto &collection : m_collections) {
        const Playlist *playlist = collection.ref.playlistValue();
        if (!playlist || playlist->id != id || playlist->name == name)
            continue;
        Playlist copy = *playlist;
        copy.name = name;
        collection.ref = CollectionRef::playlist(std::move(copy));
        renamed = true;
    }
    if (renamed)
        save();
}

// At most one sync task runs at a time. A call during it waits for its end, and unless joinOnly is
// set also asks for one more pass; three such calls during one pass still add a single pass.
QCoro::Task<void> DownloadStore::sync(bool joinOnly)
{
    OwnerGuard guard(this, m_tasks.token());
    if (m_stopped)
        co_return;
    if (m_syncRunning) {
        if (!joinOnly)
            m_syncAgain = true;
    } else {
        m_syncRunning = true;
        m_syncCancel = std::make_shared<CancelSource>(m_tasks.token());
        m_tasks.start(runSync(m_syncCancel->token()));
    }
    // The task may finish inside start, in which case endSync has already woken its waiters and
    // one added now would wait for a signal that has gone by.
    if (!m_syncRunning)
        co_return; // the pass ended without suspending
    OneShot<bool> ended(false);
    m_syncWaiters.push_back(ended.sender());
    const CancelToken token = m_tasks.token();
    co_await ended.wait(token);
}

QCoro::Task<void> DownloadStore::runSync(CancelToken token)
{
    QPointer<DownloadStore> self(this);
    try {
        do {
            // Cleared before the pass, so a request made while it runs is seen by the loop
            // condition and not lost.
            m_syncAgain = false;
            co_await syncPass(token);
            if (!self)
                co_return;
        } while (m_syncAgain && !m_stopped);
    } catch (const CancellationError &) {
    }
    // Reached after a cancellation too, so that callers waiting in sync are released.
    if (self)
        endSync();
}

void DownloadStore::endSync()
{
    m_syncRunning = false;
    m_syncCancel.reset();
    // The list is emptied before the first send, because a woken caller may run at once and call
    // sync again, which would add to the vector being walked. m_syncRunning is already false by
    // then, so that call starts a new task.
    for (auto &waiter : std::exchange(m_syncWaiters, {}))
        waiter.send(true);
}

QCoro::Task<void> DownloadStore::syncPass(CancelToken token)
{
    QPointer<DownloadStore> self(this);
    if (m_stopped)
        co_return;
    const int64_t generation = ++m_syncGeneration;
    m_isSyncing = true;
    changed();
    std::map<std::string, DownloadCollection> refreshed;
    std::set<std::string> gone;
    int64_t refreshedCount = 0;
    // Downloads, removals and renames can change m_collections during the fetches; the loop walks
    // a copy so that its references stay valid.
    const std::vector<DownloadCollection> atStart = m_collections;
    // Only the newest pass may switch the syncing state off. It touches members, so each call must
    // come after the check that the store still exists.
    const auto passOver = [&] {
        if (m_syncGeneration == generation) {
            m_isSyncing = false;
            changed();
        }
    };
    for (const auto &collection : atStart) {
        std::optional<DownloadCollection> answer;
        std::optional<ServerError> error;
        try {
            answer = co_await fetchCollection(collection.ref, token);
        } catch (const ServerError &failed) {
            error = failed;
        }
        if (!self)
            co_return;
        // An error that comes with a cancelled token is put down to the cancellation and is not
        // reported as the server's.
        if (m_syncGeneration != generation || m_stopped || (error && token.isCancelled())) {
            passOver();
            co_return;
        }
        if (error) {
            m_onServerError(*error);
            // Ends the pass before the merge, leaving the stored collections as they were.
            if (error->kind() == ServerError::Kind::unauthorized) {
                passOver();
                co_return;
            }
            if (error->kind() == ServerError::Kind::notFound)
                gone.insert(collection.id());
            continue;
        }
        refreshed.insert_or_assign(collection.id(), std::move(*answer));
        // Single tracks are answered without a request, so they do not show that the server is
        // answering properly.
        if (collection.ref.kind() != CollectionKind::track)
            ++refreshedCount;
    }
    // Not-found answers count only if another collection was read from the server in the same
    // pass. If three albums all come back not found, all three are kept; if one is read, the other
    // two are dropped and the plan may delete their files.
    if (refreshedCount == 0)
        gone.clear();
    std::vector<DownloadCollection> merged;
    // Merges into the collections as they are now, not as they were at the start: one added during
    // the pass is kept, one removed does not return, and one whose fetch failed keeps its stored
    // content.
    for (const auto &collection : m_collections) {
        if (gone.contains(collection.id()))
            continue;
        const auto found = refreshed.find(collection.id());
        if (found == refreshed.end()) {
            merged.push_back(collection);
        } else if (collection.ref.kind() == CollectionKind::playlist) {
            // Takes the tracks from the answer but the reference from the store, as renamePlaylist
            // may have changed the name during the fetch.
            merged.push_back(DownloadCollection{collection.ref, found->second.tracks, found->second.albums});
        } else {
            merged.push_back(found->second);
        }
    }
    if (!sameCollections(merged, m_collections) || m_needsSave) {
        m_collections = std::move(merged);
        save();
    }
    // Runs even when no collection changed, so tracks whose earlier download failed are requested
    // again.
    co_await plan();
    if (self)
        passOver();
}

} // namespace ostrel

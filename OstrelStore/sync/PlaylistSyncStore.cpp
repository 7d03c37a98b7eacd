/*
 * Makes the tracks held offline for one account match a list of picked playlists. A sync pass asks
 * the server for each pick's entries, stores them, plans what to delete and download, and hands
 * the downloads to the downloader, whose events later report a track as saved or failed. The sets
 * of held and queued tracks follow those events, and the playlist statuses are worked out from
 * them. A new pass or a stop raises the generation number, which a pass compares after waiting,
 * because the store may have moved on or be gone by then.
 */
#include "OstrelStore/sync/PlaylistSyncStore.h"

#include "OstrelCore/downloads/DownloadSyncPlan.h"
#include "OstrelCore/watch/WatchSettings.h"
#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlatform/settings/SettingsStore.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelPlatform/system/SafePath.h"
#include "OstrelStore/index/OfflineIndex.h"

namespace ostrel {

namespace {

constexpr std::string_view playlistSyncStoreArea = "sync";
// The shift makes this 20 MiB: 20 x 1,048,576 = 20,971,520 bytes.
constexpr qint64 maximumCoverBytes = qint64(20) << 20;
constexpr std::chrono::seconds coverDeadline{60};

bool artworkDiffers(const std::optional<Artwork> &a, const std::optional<Artwork> &b)
{
    if (a.has_value() != b.has_value())
        return true;
    return a && (a->item != b->item || a->tag != b->tag);
}

// Entries are compared by position, so the same tracks in another order count as different. The
// sizes are compared first, which keeps the index within both lists.
bool contentsDiffer(const PlaylistContents &a, const PlaylistContents &b)
{
    if (a.playlist.id != b.playlist.id || a.playlist.name != b.playlist.name ||
        artworkDiffers(a.playlist.artwork, b.playlist.artwork) || a.entries.size() != b.entries.size())
        return true;
    for (std::size_t i = 0; i < a.entries.size(); ++i)
        if (a.entries[i].id != b.entries[i].id || a.entries[i].track != b.entries[i].track)
            return true;
    return false;
}

// The last match wins, so when a playlist is picked twice its latest answer is used. The pointer
// goes into the list and is good only until the list changes; it is null when nothing matches.
const PlaylistContents *lastWithID(const std::vector<PlaylistContents> &list, const ItemID &id)
{
    const PlaylistContents *found = nullptr;
    for (const auto &contents : list)
        if (contents.playlist.id == id)
            found = &contents;
    return found;
}

} // namespace

PlaylistSyncStore::PlaylistSyncStore(const Account &account, OfflineIndex &index, BackgroundDownloader &downloader,
                                     std::shared_ptr<MusicServer> server, std::shared_ptr<HttpLoading> loader,
                                     KeptCovers covers, SettingsStore &defaults, ServerErrorHandler onServerError,
                                     QObject *parent)
    : QObject(parent), m_accountKey(account.key()), m_account(account), m_defaults(defaults), m_index(index),
      m_downloader(downloader), m_server(std::move(server)), m_loader(std::move(loader)), m_covers(std::move(covers)),
      m_onServerError(std::move(onServerError)), m_claim(downloader.claimAccount(account.key()))
{
    m_lastSync = WatchSettings::lastSync(m_account, m_defaults);
    // The held tracks come first because the statuses are counted from them. The picks are rebuilt
    // from the stored playlists, so statuses are there before a pass has run.
    refreshHeld();
    for (const auto &contents : m_index.playlists(m_accountKey)) {
        m_picks.push_back(WatchPlaylistPick{contents.playlist.id, contents.playlist.name});
        m_contents.insert_or_assign(contents.playlist.id, contents);
    }
    refreshStatuses();
    // Subscribes before asking for the existing jobs, so a job that ends while adoptQueuedJobs
    // waits is still reported here.
    m_tasks.start(consumeEvents(m_downloader.events(), m_tasks.token()));
    m_tasks.start([this](CancelToken token) { return adoptQueuedJobs(token); });
}

PlaylistSyncStore::~PlaylistSyncStore() = default;

void PlaylistSyncStore::changed()
{
    ++m_revision;
    emit revisionChanged();
}

void PlaylistSyncStore::stop()
{
    ++m_generation;
    m_tasks.close();
}

void PlaylistSyncStore::reload()
{
    refreshHeld();
    refreshStatuses();
}

void PlaylistSyncStore::refreshHeld()
{
    m_held.clear();
    m_heldFileNames.clear();
    for (const auto &download : m_index.downloads(m_accountKey)) {
        m_held.insert(download.track.id());
        m_heldFileNames.insert_or_assign(download.track.id(), download.fileName);
    }
}

PlaylistSyncStatus PlaylistSyncStore::syncStatus(const WatchPlaylistPick &pick) const
{
    using State = PlaylistSyncStatus::State;
    const auto found = m_contents.find(pick.id);
    // Without contents the total is unknown and stays empty. The playlist counts as syncing while
    // it is being fetched or a pass runs, else as failed.
    if (found == m_contents.end()) {
        const bool pending = m_fetching.contains(pick.id) || m_isSyncing;
        return PlaylistSyncStatus{pick.id, 0, std::nullopt, pending ? State::syncing : State::failed};
    }
    const HeldCount count = countHeldEntries(found->second.entries, m_held);
    // Failed is what remains when tracks are missing and nothing is under way. With 7 of 10 held,
    // one missing track in m_queued is enough for syncing; with none queued and no pass or fetch
    // running it is failed.
    State state = State::failed;
    bool missingQueued = false;
    for (const auto &entry : found->second.entries)
        if (!m_held.contains(entry.track.id()) && m_queued.contains(entry.track.id()))
            missingQueued = true;
    if (count.held == count.total)
        state = State::synced;
    else if (m_isSyncing || m_fetching.contains(pick.id) || missingQueued)
        state = State::syncing;
    return PlaylistSyncStatus{pick.id, count.held, count.total, state};
}

void PlaylistSyncStore::refreshStatuses()
{
    std::vector<PlaylistSyncStatus> statuses;
    for (const auto &pick : m_picks)
        statuses.push_back(syncStatus(pick));
    // Signals only on a real difference, so callers may refresh after any change without
    // disturbing listeners.
    if (statuses != m_statuses) {
        m_statuses = std::move(statuses);
        changed();
    }
}

void PlaylistSyncStore::setSyncing(bool syncing)
{
    if (m_isSyncing != syncing) {
        m_isSyncing = syncing;
        changed();
    }
}

WatchStatus PlaylistSyncStore::makeStatus(std::optional<int64_t> appliedGeneration)
{
    WatchStatus status;
    status.appliedGeneration = appliedGeneration;
    status.playlists = m_statuses;
    status.bytesUsed = m_index.usedBytes(m_accountKey);
    status.availableCapacity = m_index.availableCapacity();
    status.lastSync = m_lastSync;
    return status;
}

// --- the queue's events -------------------------------------------------------------------------------

QCoro::Task<void> PlaylistSyncStore::consumeEvents(BackgroundDownloader::Subscription events, CancelToken token)
{
    OwnerGuard guard(this, token);
    while (std::optional<DownloadEvent> event = co_await events.next(token)) {
        if (!guard.isAlive())
            co_return;
        handleDownloadEvent(*event);
    }
}

void PlaylistSyncStore::handleDownloadEvent(const DownloadEvent &event)
{
    if (const auto *failed = event.failed()) {
        if (failed->job.accountKey != m_accountKey)
            return;
        const ItemID id = failed->job.track.id();
        m_queued.erase(id);
        m_failed.insert(id);
        if (onDownloadFailed)
            onDownloadFailed(id, failed->error);
        m_onServerError(failed->error);
        refreshStatuses();
        return;
    }
    const auto *saved = event.saved();
    if (!saved || saved->account != m_accountKey)
        return;
    const ItemID id = saved->download.track.id();
    m_queued.erase(id);
    m_failed.erase(id);
    // m_wanted has no value until a pass has made its plan, and until then each saved track is
    // kept. Later, a track whose playlist was dropped while it downloaded is deleted again in the
    // else branch.
    if (!m_wanted || m_wanted->contains(id)) {
        m_held.insert(id);
        m_heldFileNames.insert_or_assign(id, saved->download.fileName);
        // A finished download shows that the server is there, so a pass still running may go on to
        // request downloads even if its playlist calls failed.
        m_serverAnsweredThisPass = true;
        if (onServerReached)
            onServerReached();
        const std::optional<Artwork> &artwork = saved->download.track.artwork();
        if (artwork && !m_covers.existingFile(*artwork))
            m_tasks.start(coverTask(*artwork, m_generation, m_coverPruneCount, m_tasks.token()));
    } else {
        m_index.removeDownloads({id}, m_accountKey);
        pruneCovers();
    }
    refreshStatuses();
}

QCoro::Task<void> PlaylistSyncStore::adoptQueuedJobs(CancelToken token)
{
    OwnerGuard guard(this, token);
    // Picks up jobs the downloader already had, so that their playlists show as syncing rather
    // than failed.
    const std::vector<BackgroundDownloader::Job> jobs = co_await m_downloader.jobs();
    guard.check();
    for (const auto &job : jobs) {
        // Some may have been saved or have failed while we waited: only what is still a job and not held.
        if (job.accountKey == m_accountKey && m_downloader.hasJob(job.track.id()) && !m_held.contains(job.track.id()))
            m_queued.insert(job.track.id());
    }
    refreshStatuses();
}

// --- the pass -----------------------------------------------------------------------------------------

void PlaylistSyncStore::saveContents(const std::vector<PlaylistContents> &list)
{
    // Compares with the stored list first, since a pass calls this after each pick and an
    // unchanged list should neither be written nor raise the revision.
    const std::vector<PlaylistContents> stored = m_index.playlists(m_accountKey);
    if (stored.size() == list.size()) {
        bool differs = false;
        for (std::size_t i = 0; i < list.size() && !differs; ++i)
            differs = contentsDiffer(stored[i], list[i]);
        if (!differs)
            return;
    }
    try {
        m_index.savePlaylists(list, m_accountKey);
    } catch (const std::exception &error) {
        log::debug(playlistSyncStoreArea, std::string("the playlists were not saved: ") + error.what());
    }
    ++m_storedRevision;
    changed();
}

void PlaylistSyncStore::finishPass(int64_t generation)
{
    // A superseded pass must not clear the syncing flag that the newer pass has set.
    if (generation != m_generation)
        return;
    setSyncing(false);
    refreshStatuses();
}

void PlaylistSyncStore::pruneCovers()
{
    // With no answer from the index nothing is pruned. The counter lets a cover load that began
    // before this prune see that its set of referenced covers is out of date.
    if (const std::optional<std::unordered_set<Artwork>> referenced = m_index.referencedArtwork()) {
        m_covers.prune(*referenced);
        ++m_coverPruneCount;
    }
}

// Returns true when the pass looks offline: no server answer, at least one unreachable error and
// no error of another kind. A superseded, cancelled or unauthorized pass returns false.
QCoro::Task<bool> PlaylistSyncStore::sync(std::vector<WatchPlaylistPick> picks, Quality quality,
                                          std::unordered_map<ItemID, Artwork> artworkHints)
{
    QPointer<PlaylistSyncStore> self(this);
    const CancelToken token = m_tasks.token();
    const int64_t generation = ++m_generation;
    m_serverAnsweredThisPass = false;
    m_quality = quality;
    m_picks = std::move(picks);
    m_failed.clear();
    m_fetching.clear();
    for (const auto &pick : m_picks)
        m_fetching.insert(pick.id);
    setSyncing(true);
    refreshStatuses();

    // Copied before the loop because saveContents overwrites the index as the pass goes on; these
    // are the fallback for picks that cannot be fetched.
    std::unordered_map<ItemID, PlaylistContents> storedByID;
    for (const auto &contents : m_index.playlists(m_accountKey))
        storedByID.try_emplace(contents.playlist.id, contents);
    std::vector<PlaylistContents> fetched;
    bool allFetched = true;
    bool sawUnreachable = false;
    bool sawOtherError = false;

    // A copy, because another call of sync may replace m_picks while this loop waits for the
    // server.
    const std::vector<WatchPlaylistPick> passPicks = m_picks;
    for (const auto &pick : passPicks) {
        std::optional<std::vector<PlaylistEntry>> entries;
        std::optional<ServerError> error;
        try {
            const ItemID id = pick.id;
            entries = co_await m_server->playlistEntries(id, token);
        } catch (const ServerError &failed) {
            error = failed;
        } catch (const CancellationError &) {
            co_return false;
        }
        if (!self || m_generation != generation)
            co_return false;
        const auto hint = artworkHints.find(pick.id);
        if (entries) {
            if (onServerReached)
                onServerReached();
            m_serverAnsweredThisPass = true;
            PlaylistContents contents;
            contents.playlist.id = pick.id;
            contents.playlist.name = pick.name;
            if (hint != artworkHints.end())
                contents.playlist.artwork = hint->second;
            else if (const auto stored = storedByID.find(pick.id); stored != storedByID.end())
                contents.playlist.artwork = stored->second.playlist.artwork;
            contents.entries = std::move(*entries);
            fetched.push_back(std::move(contents));
        } else {
            m_onServerError(*error);
            // Ends the pass before the plan is made, so a rejected sign-in deletes no held tracks.
            if (error->kind() == ServerError::Kind::unauthorized) {
                finishPass(generation);
                co_return false;
            }
            allFetched = false;
            if (error->kind() == ServerError::Kind::unreachable)
                sawUnreachable = true;
            else
                sawOtherError = true;
            // Falling back to the stored contents keeps this playlist's tracks in the wanted set,
            // so a failed call does not get them deleted.
            if (const auto stored = storedByID.find(pick.id); stored != storedByID.end()) {
                PlaylistContents copy = stored->second;
                copy.playlist.name = pick.name;
                if (hint != artworkHints.end())
                    copy.playlist.artwork = hint->second;
                fetched.push_back(std::move(copy));
            }
        }
        m_fetching.erase(pick.id);
        if (const PlaylistContents *last = lastWithID(fetched, pick.id))
            m_contents.insert_or_assign(pick.id, *last);
        else
            m_contents.erase(pick.id);
        // Picks not yet answered keep their stored contents. With picks A, B and C and only A
        // answered, this saves the new A with the stored B and C, in pick order, so an interrupted
        // pass leaves a usable list.
        std::vector<PlaylistContents> merged;
        for (const auto &each : m_picks) {
            if (const PlaylistContents *last = lastWithID(fetched, each.id))
                merged.push_back(*last);
            else if (const auto stored = storedByID.find(each.id); stored != storedByID.end())
                merged.push_back(stored->second);
        }
        saveContents(merged);
        refreshStatuses();
    }

    std::erase_if(m_contents, [&](const auto &item) {
        return std::none_of(m_picks.begin(), m_picks.end(), [&](const auto &pick) { return pick.id == item.first; });
    });
    // With no picks the loop did not run, and this call is what empties the stored list.
    saveContents(fetched);
    refreshHeld();
    const DownloadSyncPlan plan = DownloadSyncPlan::forPlaylists(fetched, m_held);
    std::unordered_set<ItemID> wanted;
    for (const auto &contents : fetched)
        for (const auto &entry : contents.entries)
            wanted.insert(entry.track.id());
    // Set before any download is requested, so handleDownloadEvent judges finished tracks by this
    // pass.
    m_wanted = wanted;
    const std::string account = m_accountKey;
    m_downloader.removeQueued([&](const BackgroundDownloader::Job &job) {
        return job.accountKey == account && !wanted.contains(job.track.id());
    });
    std::erase_if(m_queued, [&](const ItemID &id) { return !wanted.contains(id); });
    if (!plan.m_delete.empty()) {
        const std::unordered_set<ItemID> gone(plan.m_delete.begin(), plan.m_delete.end());
        m_index.removeDownloads(gone, m_accountKey);
        for (const auto &id : gone) {
            m_held.erase(id);
            m_heldFileNames.erase(id);
        }
    }
    pruneCovers();
    refreshStatuses();

    if (m_serverAnsweredThisPass) {
        for (const Track &track : plan.download) {
            // Each request may wait for the server, so the store and the generation are checked
            // again before the next track.
            if (!self)
                co_return false;
            if (m_generation != generation) {
                finishPass(generation);
                co_return false;
            }
            co_await requestDownload(track, generation);
        }
        if (!self)
            co_return false;
    }
    // The sync time moves only when each pick was answered; one fallback to stored contents leaves
    // the old time. An empty list of picks counts as complete.
    if (allFetched) {
        const Date now = Date::now();
        if (m_lastSync != now) {
            m_lastSync = now;
            changed();
        }
        WatchSettings::setLastSync(now, m_account, m_defaults);
    }
    if (m_serverAnsweredThisPass)
        m_tasks.start(coverTask(std::nullopt, generation, m_coverPruneCount, m_tasks.token()));
    finishPass(generation);
    co_return !m_serverAnsweredThisPass && sawUnreachable && !sawOtherError && !m_picks.empty();
}

QCoro::Task<void> PlaylistSyncStore::requestDownload(Track track, int64_t generation)
{
    QPointer<PlaylistSyncStore> self(this);
    if (m_held.contains(track.id()) || m_downloader.hasJob(track.id()))
        co_return;
    // Marked before the wait, so the status shows syncing and prioritise does not ask for the same
    // track again.
    m_queued.insert(track.id());
    const CancelToken token = m_tasks.token();
    std::optional<DownloadRequest> request;
    std::optional<ServerError> error;
    try {
        request = co_await m_server->downloadRequest(track, m_quality, PlaybackDevice::watch, token);
    } catch (const ServerError &failed) {
        error = failed;
    } catch (const CancellationError &) {
    }
    if (!self)
        co_return;
    // An answer for a pass that a newer pass (or stop) superseded queues nothing.
    if (m_generation != generation || !request) {
        // A cancelled request comes here too, with neither request nor error, and only takes the
        // track out of m_queued. A failure is recorded and reported only if the pass is still
        // current.
        m_queued.erase(track.id());
        if (error && m_generation == generation) {
            m_failed.insert(track.id());
            if (onDownloadFailed)
                onDownloadFailed(track.id(), *error);
            m_onServerError(*error);
        }
        refreshStatuses();
        co_return;
    }
    const std::string fileName = BackgroundDownloader::Job::makeFileName(request->containerHint);
    m_downloader.enqueue(BackgroundDownloader::Job{m_accountKey, track, request->delivered, fileName},
                         TransferRequest{std::move(request->request), true});
    refreshStatuses();
}

QCoro::Task<void> PlaylistSyncStore::prioritise(ItemID track)
{
    QPointer<PlaylistSyncStore> self(this);
    if (m_downloader.moveToFront(track))
        co_return;
    if (m_held.contains(track) || m_queued.contains(track))
        co_return;
    for (const auto &[id, contents] : m_contents) {
        for (const auto &entry : contents.entries) {
            if (entry.track.id() != track)
                continue;
            m_failed.erase(track);
            // Copied because m_contents may change during the wait; for the same reason the loops
            // are left right after it.
            const Track found = entry.track;
            co_await requestDownload(found, m_generation);
            if (self)
                m_downloader.moveToFront(track);
            co_return;
        }
    }
}

// --- kept covers --------------------------------------------------------------------------------------

std::unordered_set<Artwork> PlaylistSyncStore::neededCovers() const
{
    std::unordered_set<Artwork> needed;
    for (const auto &download : m_index.downloads(m_accountKey))
        if (download.track.artwork())
            needed.insert(*download.track.artwork());
    for (const auto &contents : m_index.playlists(m_accountKey))
        if (contents.playlist.artwork)
            needed.insert(*contents.playlist.artwork);
    return needed;
}

QCoro::Task<void> PlaylistSyncStore::coverTask(std::optional<Artwork> single, int64_t generation, int64_t pruneCount,
                                               CancelToken token)
{
    QPointer<PlaylistSyncStore> self(this);
    try {
        if (single) {
            // The single cover vouches for itself, so keepCover's test against referenced passes
            // without reading the index.
            const std::unordered_set<Artwork> referenced{*single};
            co_await keepCover(*single, generation, referenced, pruneCount, token);
        } else
            co_await fillCovers(generation, token);
    } catch (const CancellationError &) {
        co_return;
    }
    // Runs also when no cover was stored, but not after a cancellation.
    if (self && onCoversFilled)
        onCoversFilled();
}

QCoro::Task<void> PlaylistSyncStore::fillCovers(int64_t generation, CancelToken token)
{
    QPointer<PlaylistSyncStore> self(this);
    const std::optional<std::unordered_set<Artwork>> referenced = m_index.referencedArtwork();
    if (!referenced)
        co_return;
    // Read together with referenced, with no wait between them, so both describe the same moment.
    // keepCover relies on that pairing.
    const int64_t pruneCount = m_coverPruneCount;
    for (const Artwork &artwork : neededCovers()) {
        if (!referenced->contains(artwork))
            continue;
        if (!self || m_generation != generation)
            co_return;
        co_await keepCover(artwork, generation, *referenced, pruneCount, token);
    }
}

QCoro::Task<void> PlaylistSyncStore::keepCover(Artwork artwork, int64_t generation,
                                               std::unordered_set<Artwork> referenced, int64_t pruneCount,
                                               CancelToken token)
{
    QPointer<PlaylistSyncStore> self(this);
    if (m_covers.existingFile(artwork) || !referenced.contains(artwork))
        co_return;
    const std::optional<QUrl> url = m_server->artworkRequest(artwork.item, artwork.tag, KeptCovers::coverSize);
    if (!url)
        co_return;
    HttpRequest request;
    request.url = *url;
    request.maximumBodyBytes = maximumCoverBytes;
    request.deadline = coverDeadline;
    // A local copy keeps the loader alive during the wait even if the store is destroyed.
    const std::shared_ptr<HttpLoading> loader = m_loader;
    std::optional<HttpResponse> response;
    try {
        response = co_await loader->send(std::move(request), token);
    } catch (const HttpTransportError &error) {
        // A transport failure costs just this cover; fillCovers goes on with the next.
        // Cancellation is not caught here and ends the whole task in coverTask.
        log::debug(playlistSyncStoreArea, std::string("a cover could not be loaded: ") + error.what());
        co_return;
    }
    if (!self || m_generation != generation)
        co_return;
    // Error pages, such as the body of a 404, must not be kept as a cover.
    if (response->statusCode < 200 || response->statusCode > 299)
        co_return;
    // If a prune ran during the load, say the counter went from 3 to 4, the cover may no longer be
    // referenced, and storing it could leave a file that was just ruled out.
    if (m_coverPruneCount == pruneCount && referenced.contains(artwork))
        m_covers.store(response->body, artwork);
}

} // namespace ostrel

// The download store over the real queue, transfer service and index, with the server's library
// answers scripted and its files served by the fake Jellyfin: the storage limit, what the store does
// with late answers and events, and the offline views.
#include "DownloadSupport.h"
#include "tests/platform/AsyncTestSupport.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/FakeJellyfin.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedMusicServer.h"

#include "OstrelCore/downloads/StorageLimit.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelPlatform/system/FreeSpace.h"
#include "OstrelStore/downloads/DownloadStore.h"
#include "OstrelStore/network/NetworkMonitor.h"
#include "OstrelStore/transfer/TransferService.h"

#include <atomic>

using namespace ostrel;
using namespace ostrel::test;

namespace {

constexpr int storedFileSize = 200000;

Account accountNamed(const std::string &key)
{
    Account account;
    account.serverURL = QUrl(QString::fromStdString(key.substr(0, key.find('#'))));
    account.userID = key.substr(key.find('#') + 1);
    account.userName = "tester";
    account.token = "secret-token";
    return account;
}

// A track of 200 s delivered at 80 kbit/s: an estimate of 2,000,000 bytes.
Track estimatedTrack(const std::string &raw)
{
    Track track = sampleTrack(raw);
    track.setAlbumID(ItemID::jellyfin("album"));
    return track;
}

class StoreRig {
public:
    // With freeSpace, the transfers and the store read the disk's free space from it, and one download
    // runs at a time.
    explicit StoreRig(std::function<std::optional<int64_t>(const QString &)> freeSpace = {}) : m_freeSpace(freeSpace)
    {
        server = std::make_shared<ScriptedMusicServer>();
        BackgroundDownloader::Options options;
        if (freeSpace) {
            options.maxConcurrent = 1;
            options.makeSession = [this, freeSpace](std::shared_ptr<TransferDelegate> delegate) {
                TransferService::Options transfer;
                transfer.freeSpace = freeSpace;
                return std::make_unique<TransferService>(queue.transfersFolder(), std::move(delegate),
                                                         std::move(transfer));
            };
        }
        queue.open({accountA}, std::move(options));
    }
    ~StoreRig()
    {
        tasks.reset();
        store.reset();
        queue.close();
    }

    void openStore()
    {
        store =
            std::make_unique<DownloadStore>(accountNamed(accountA), *queue.index, *queue.downloader, server, network,
                                            defaults, [this](const ServerError &error) { reported.push_back(error); });
        if (m_freeSpace)
            store->freeSpace = m_freeSpace;
    }

    // Serves the track's file and scripts its download request (hint "flac" unless given).
    void serve(const std::string &raw, std::optional<std::string> hint = "flac")
    {
        const std::string path = "/Audio/" + raw + "/universal";
        files.serveFile(path, patternBytes(storedFileSize));
        DownloadRequest request;
        request.request = sampleRequest(files.url(path)).http;
        request.delivered = AudioFormat::make("flac", "flac", std::nullopt, std::nullopt, 80000);
        request.containerHint = std::move(hint);
        server->answer("downloadRequest " + raw, request);
    }

    // The track's body stops after 1000 bytes until released.
    void holdBody(const std::string &raw)
    {
        FakeJellyfin::FileOptions held;
        held.pacing.holdAfter = 1000;
        files.setFileOptions("/Audio/" + raw + "/universal", held);
    }

    void start(QCoro::Task<void> task) { tasks->start(std::move(task)); }
    static void drain() { QueueRig::drainEvents(); }

    FakeJellyfin files;
    std::shared_ptr<ScriptedMusicServer> server;
    QueueRig queue;
    NetworkMonitor network;
    MemorySettingsStore defaults;
    std::vector<ServerError> reported;
    std::unique_ptr<DownloadStore> store;
    std::unique_ptr<TaskScope> tasks = std::make_unique<TaskScope>();

private:
    std::function<std::optional<int64_t>(const QString &)> m_freeSpace;
};

TEST(DownloadStoreLimitTest, aDownloadPastTheLimitWaitsWithTheRightFiguresUntilTheLimitIsRaised)
{
    StoreRig rig;
    // 7,999,000,000 bytes already kept: with 8 GB, a job estimated at 2,000,000 bytes does not fit.
    ASSERT_TRUE(rig.queue.index->recordDownload(sampleDownload("big", "big.flac", 7'999'000'000, 1), accountA));
    rig.serve("t1");
    rig.openStore();
    EXPECT_EQ(rig.store->storageLimit(), StorageLimit::gb8);

    awaitBlocking(rig.store->download(CollectionRef::track(estimatedTrack("t1"))));
    ASSERT_TRUE(runEventsUntil([&] { return rig.store->limitHit(); }));
    EXPECT_TRUE(rig.store->isBlockedByLimit());
    EXPECT_EQ(rig.store->queuedCount(), 1);
    EXPECT_TRUE(rig.store->inProgress().empty());
    EXPECT_EQ(rig.store->totalBytes(), 7'999'000'000);
    EXPECT_EQ(rig.store->downloadState(CollectionRef::track(estimatedTrack("t1"))), DownloadState::downloading(0, 1));
    EXPECT_TRUE(rig.files.requests("GET", "/Audio/t1/universal").empty());
    EXPECT_TRUE(rig.queue.downloader->isLimitStopped(accountA));
    EXPECT_FALSE(rig.queue.downloader->hasJob(ItemID::jellyfin("t1")));

    // Another account's job is not this store's to refuse.
    rig.queue.downloader->enqueue(sampleJob("other", accountB), sampleRequest(rig.files.url("/Audio/t1/universal")));
    EXPECT_TRUE(rig.queue.downloader->hasJob(ItemID::jellyfin("other")));
    EXPECT_EQ(rig.queue.downloader->pendingCount(), 0u);

    awaitBlocking(rig.store->setStorageLimit(StorageLimit::gb16));
    EXPECT_EQ(loadStorageLimit(rig.defaults), StorageLimit::gb16);
    ASSERT_TRUE(runEventsUntil([&] { return rig.store->isDownloaded(ItemID::jellyfin("t1")); }));
    EXPECT_FALSE(rig.store->limitHit());
    EXPECT_FALSE(rig.store->isBlockedByLimit());
    EXPECT_EQ(rig.store->queuedCount(), 0);
    EXPECT_EQ(rig.store->totalBytes(), 7'999'000'000 + storedFileSize);
    EXPECT_EQ(rig.store->downloadState(CollectionRef::track(estimatedTrack("t1"))).kind,
              DownloadState::Kind::downloaded);
}

// The launch gate the store gives the queue: the account's stored bytes, its running jobs' estimates and
// the job's own must fit within the limit (8 GB here, 1,000,000 bytes kept). Estimates that saturate at
// the largest 64-bit value (an absurd bitrate) add up without wrapping round to a small number.
TEST(DownloadStoreLimitTest, theLaunchGateSumsEstimatesWithoutOverflow)
{
    StoreRig rig;
    ASSERT_TRUE(rig.queue.index->recordDownload(sampleDownload("kept", "kept.flac", 1'000'000, 1), accountA));
    rig.openStore();
    ASSERT_TRUE(rig.queue.downloader->launchGate);
    // A job of 200 s at the given bitrate (bits per second).
    const auto job = [](const std::string &raw, int64_t bitrate, const std::string &account = accountA) {
        DownloadJob made = sampleJob(raw, account);
        made.track.setDuration(200);
        made.delivered.bitrate = bitrate;
        return made;
    };
    constexpr int64_t huge = std::numeric_limits<int64_t>::max();
    struct Case {
        const char *name;
        std::vector<DownloadJob> running;
        DownloadJob next;
        bool admitted;
    };
    const Case cases[] = {
        {"a small job alone", {}, job("n", 80000), true},
        {"a job that takes the rest", {}, job("n", 319'960'000), true}, // 7,999,000,000 bytes
        {"a job just too large", {}, job("n", 319'960'001), false},     // 7,999,000,025 bytes
        {"a saturated estimate running", {job("r1", huge)}, job("n", 8), false},
        {"two saturated estimates running", {job("r1", huge), job("r2", huge)}, job("n", 8), false},
        {"three saturated estimates running", {job("r1", huge), job("r2", huge), job("r3", huge)}, job("n", 8), false},
        {"another account's saturated job",
         {job("r1", huge, accountB), job("r2", huge, accountB)},
         job("n", 80000),
         true},
        {"another account's job is not refused", {}, job("n", huge, accountB), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rig.queue.downloader->launchGate(c.next, c.running), c.admitted) << c.name;
}

TEST(DownloadStoreTest, aFileIsOfferedOnlyOnceItsSavedEventCameAndPointsIntoTheDownloadsFolder)
{
    StoreRig rig;
    rig.serve("t1");
    rig.holdBody("t1");
    rig.openStore();
    awaitBlocking(rig.store->download(CollectionRef::track(estimatedTrack("t1"))));
    ASSERT_TRUE(rig.files.waitForHeldBodies(1));
    EXPECT_FALSE(rig.store->downloadedTrack(ItemID::jellyfin("t1")));
    EXPECT_TRUE(rig.store->inProgress().contains(ItemID::jellyfin("t1")));
    rig.files.releaseHeldBodies();
    ASSERT_TRUE(runEventsUntil([&] { return rig.store->downloadedTrack(ItemID::jellyfin("t1")).has_value(); }));
    const DownloadedTrack download = *rig.store->downloadedTrack(ItemID::jellyfin("t1"));
    EXPECT_TRUE(download.fileName.ends_with(".flac"));
    EXPECT_EQ(sha256(test::readFile(rig.store->fileURL(download).toLocalFile())), sha256(patternBytes(storedFileSize)));
    EXPECT_TRUE(rig.store->inProgress().empty());
}

TEST(DownloadStoreTest, aFileThatArrivesAfterItsCollectionWentIsDeletedAtOnce)
{
    StoreRig rig;
    rig.serve("t1");
    rig.holdBody("t1");
    rig.openStore();
    const CollectionRef ref = CollectionRef::track(estimatedTrack("t1"));
    awaitBlocking(rig.store->download(ref));
    ASSERT_TRUE(rig.files.waitForHeldBodies(1));
    awaitBlocking(rig.store->removeDownload(ref));
    EXPECT_TRUE(rig.queue.downloader->hasJob(ItemID::jellyfin("t1"))); // running jobs go on
    rig.files.releaseHeldBodies();
    ASSERT_TRUE(runEventsUntil([&] { return !rig.queue.downloader->hasJob(ItemID::jellyfin("t1")); }));
    ASSERT_TRUE(runEventsUntil([&] { return rig.queue.files(rig.queue.downloadsFolder()).isEmpty(); }));
    EXPECT_FALSE(rig.store->isDownloaded(ItemID::jellyfin("t1")));
    EXPECT_TRUE(rig.queue.index->downloads(accountA).empty());
}

// A download request that answers late, after the store stopped: nothing is queued and no failure
// is shown, whether the answer is a request or an error.
TEST(DownloadStoreTest, aRequestThatAnswersAfterStopQueuesNothingAndShowsNoFailure)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing request" : "request");
        StoreRig rig;
        rig.serve("t1");
        if (fails)
            rig.server->fail("downloadRequest t1", ServerError::unreachable());
        rig.server->hold("downloadRequest t1");
        rig.openStore();
        rig.start(rig.store->download(CollectionRef::track(estimatedTrack("t1"))));
        ASSERT_TRUE(runEventsUntil([&] { return rig.server->waitingCount("downloadRequest t1") == 1; }));
        rig.store->stop();
        rig.server->release("downloadRequest t1");
        StoreRig::drain();
        EXPECT_FALSE(rig.queue.downloader->hasJob(ItemID::jellyfin("t1")));
        EXPECT_FALSE(rig.store->failure());
        EXPECT_TRUE(rig.reported.empty());
    }
}

TEST(DownloadStoreTest, aContainerHintThatIsNotASafeFileNameIsLeftOutOfTheJobsFileName)
{
    StoreRig rig;
    rig.serve("t1", "../../escape");
    rig.holdBody("t1");
    rig.openStore();
    awaitBlocking(rig.store->download(CollectionRef::track(estimatedTrack("t1"))));
    const auto jobs = awaitBlocking(rig.queue.downloader->jobs());
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].fileName.size(), 36u) << jobs[0].fileName; // the bare UUID
    EXPECT_EQ(jobs[0].fileName.find('/'), std::string::npos);
    rig.files.releaseHeldBodies();
}

TEST(DownloadStoreTest, unauthorizedOfAnEarlierRunsJobIsNotShownButOfItsOwnJobIs)
{
    StoreRig rig;
    // A job of an earlier run, half-way when that run ended.
    rig.files.serveFile("/Audio/old/universal", patternBytes(storedFileSize));
    FakeJellyfin::FileOptions held;
    held.etag = "v1";
    held.pacing.holdAfter = 1000;
    rig.files.setFileOptions("/Audio/old/universal", held);
    rig.queue.downloader->enqueue(sampleJob("old"), sampleRequest(rig.files.url("/Audio/old/universal")));
    ASSERT_TRUE(rig.files.waitForHeldBodies(1));
    ASSERT_TRUE(runEventsUntil([&] { return rig.queue.partBytes() == 1000; }));
    rig.queue.close();
    rig.files.releaseHeldBodies();
    rig.files.route("GET", "/Audio/old/universal", FakeJellyfin::Response::withStatus(401));
    rig.queue.open({accountA});
    rig.openStore();
    ASSERT_TRUE(runEventsUntil([&] { return !rig.queue.downloader->hasJob(ItemID::jellyfin("old")); }));
    StoreRig::drain();
    EXPECT_FALSE(rig.store->failure());
    EXPECT_TRUE(rig.reported.empty());

    rig.serve("t1");
    rig.files.route("GET", "/Audio/t1/universal", FakeJellyfin::Response::withStatus(401));
    awaitBlocking(rig.store->download(CollectionRef::track(estimatedTrack("t1"))));
    ASSERT_TRUE(runEventsUntil([&] { return rig.store->failure().has_value(); }));
    EXPECT_EQ(rig.store->failure()->kind(), ServerError::Kind::unauthorized);
    ASSERT_EQ(rig.reported.size(), 1u);
    EXPECT_EQ(rig.reported[0].kind(), ServerError::Kind::unauthorized);
}

TEST(DownloadStoreTest, aDownloadedFileOfNoCollectionBecomesASingleTrackCollectionAndStays)
{
    StoreRig rig;
    ASSERT_TRUE(rig.queue.index->recordDownload(sampleDownload("lone", "lone.flac", 5, 1), accountA));
    writeFileAtomically(rig.queue.downloadsFolder() + "/lone.flac", "abcde");
    rig.openStore();
    ASSERT_EQ(rig.store->collections().size(), 1u);
    EXPECT_EQ(rig.store->collections()[0].ref.kind(), CollectionKind::track);
    EXPECT_EQ(rig.queue.index->collections(accountA), rig.store->collections());
    awaitBlocking(rig.store->plan());
    EXPECT_TRUE(rig.store->isDownloaded(ItemID::jellyfin("lone")));
    EXPECT_TRUE(QFile::exists(rig.queue.downloadsFolder() + "/lone.flac"));
}

TEST(DownloadStoreQueriesTest, theOfflineViewsFollowTheHeldTracksOfTheStoredCollections)
{
    StoreRig rig;
    Album album;
    album.id = ItemID::jellyfin("al");
    album.title = "Album";
    album.artist = "Artist";
    album.artistID = ItemID::jellyfin("ar");
    Playlist playlist;
    playlist.id = ItemID::jellyfin("pl");
    playlist.name = "Mix";
    Track a = sampleTrack("a"), b = sampleTrack("b"), c = sampleTrack("c");
    a.setAlbumID(album.id);
    Album empty;
    empty.id = ItemID::jellyfin("empty");
    rig.queue.index->saveCollections({DownloadCollection{CollectionRef::playlist(playlist), {a, b, c}, {}},
                                      DownloadCollection{CollectionRef::album(album), {a}, {}},
                                      DownloadCollection{CollectionRef::album(empty), {}, {}}},
                                     accountA);
    ASSERT_TRUE(rig.queue.index->recordDownload(sampleDownload("a", "a.flac", 3, 1), accountA));
    ASSERT_TRUE(rig.queue.index->recordDownload(sampleDownload("c", "c.flac", 4, 2), accountA));
    rig.openStore();

    const auto entries = rig.store->downloadedPlaylistEntries(playlist.id);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].id, "offline-0");
    EXPECT_EQ((*entries)[1].id, "offline-2");
    EXPECT_EQ(rig.store->downloadedAlbums(), std::vector<Album>{album});
    ASSERT_EQ(rig.store->downloadedArtists().size(), 1u);
    EXPECT_EQ(rig.store->downloadedArtists()[0].name, "Artist");
    EXPECT_EQ(rig.store->downloadState(CollectionRef::album(empty)).kind, DownloadState::Kind::downloaded);
    EXPECT_EQ(rig.store->downloadState(CollectionRef::playlist(playlist)), DownloadState::downloading(2, 3));
    EXPECT_EQ(rig.store->totalBytes(), 7);
    rig.network.update(false);
    EXPECT_FALSE(rig.store->waitReason()); // nothing in progress, nothing waits
    EXPECT_FALSE(rig.store->isBlockedByLimit());
    EXPECT_EQ(rig.store->queuedCount(), 1);
}

// A full disk (here: the free space down to the reserve) stops the account's downloads and says so,
// naming the folder and what is free on its disk, without calling it a server failure; once there is
// room, the next plan (Try Again) downloads every track.
TEST(DownloadStoreTest, aFullDiskStopsTheDownloadsWithItsFolderUntilThereIsRoom)
{
    auto free = std::make_shared<std::atomic<int64_t>>(freeSpaceReserveBytes / 2);
    StoreRig rig([free](const QString &) { return std::optional<int64_t>(free->load()); });
    Playlist playlist;
    playlist.id = ItemID::jellyfin("pl");
    playlist.name = "Mix";
    rig.queue.index->saveCollections({DownloadCollection{CollectionRef::playlist(playlist),
                                                         {sampleTrack("a"), sampleTrack("b"), sampleTrack("c")},
                                                         {}}},
                                     accountA);
    for (const char *raw : {"a", "b", "c"})
        rig.serve(raw);
    rig.openStore();
    awaitBlocking(rig.store->plan());
    ASSERT_TRUE(runEventsUntil([&] { return rig.store->fullDiskFolder() && rig.store->inProgress().empty(); }));

    EXPECT_EQ(*rig.store->fullDiskFolder(), rig.queue.downloadsFolder());
    EXPECT_EQ(rig.store->fullDiskFreeBytes(), std::optional(freeSpaceReserveBytes / 2));
    EXPECT_EQ(rig.store->downloadState(CollectionRef::playlist(playlist)),
              DownloadState::downloading(0, 3, true, freeSpaceReserveBytes / 2));
    EXPECT_NE(rig.store->downloadState(CollectionRef::playlist(playlist)), DownloadState::downloading(0, 3, true))
        << "the free amount is part of the state the pages show";
    EXPECT_FALSE(rig.store->isDownloading(rig.store->collections()[0]));
    EXPECT_EQ(rig.store->queuedCount(), 3);
    EXPECT_FALSE(rig.store->failure());
    EXPECT_TRUE(rig.reported.empty());
    EXPECT_EQ(rig.files.requests().size(), 1u) << "the first failure stops the rest";
    EXPECT_TRUE(rig.queue.files(rig.queue.downloadsFolder()).isEmpty());
    rig.drain();
    EXPECT_EQ(rig.files.requests().size(), 1u);

    *free = int64_t(10) << 30;
    awaitBlocking(rig.store->plan());
    ASSERT_TRUE(runEventsUntil([&] { return rig.store->downloads().size() == 3; }));
    EXPECT_FALSE(rig.store->fullDiskFolder());
    EXPECT_FALSE(rig.store->fullDiskFreeBytes());
    EXPECT_EQ(rig.store->downloadState(CollectionRef::playlist(playlist)).kind, DownloadState::Kind::downloaded);
}

TEST(DownloadStoreTest, aSecondStoreOfTheSameAccountIsRefused)
{
    StoreRig rig;
    rig.openStore();
    EXPECT_THROW(DownloadStore(accountNamed(accountA), *rig.queue.index, *rig.queue.downloader, rig.server, rig.network,
                               rig.defaults, [](const ServerError &) {}),
                 std::logic_error);
}

} // namespace

// --- the sync pass ---------------------------------------------------------------------------------------

namespace {

Album albumNamed(const std::string &raw, const std::string &title = "Album")
{
    Album album;
    album.id = ItemID::jellyfin(raw);
    album.title = title;
    return album;
}

Playlist playlistNamed(const std::string &raw, const std::string &name)
{
    Playlist playlist;
    playlist.id = ItemID::jellyfin(raw);
    playlist.name = name;
    return playlist;
}

std::vector<PlaylistEntry> entriesOf(const std::vector<std::string> &raws)
{
    std::vector<PlaylistEntry> entries;
    for (const auto &raw : raws)
        entries.push_back(PlaylistEntry{"e-" + raw, sampleTrack(raw)});
    return entries;
}

// A store over the given collections with every named track already on disk (so a plan queues nothing).
// A file no collection names becomes a single-track collection of its own when the store opens.
void keep(StoreRig &rig, const std::vector<DownloadCollection> &collections, const std::vector<std::string> &held)
{
    rig.queue.index->saveCollections(collections, accountA);
    double added = 1;
    for (const auto &raw : held)
        ASSERT_TRUE(rig.queue.index->recordDownload(sampleDownload(raw, raw + ".flac", 10, added++), accountA));
    rig.openStore();
}

std::vector<std::string> collectionIDs(const DownloadStore &store)
{
    std::vector<std::string> ids;
    for (const auto &collection : store.collections())
        ids.push_back(collection.id());
    return ids;
}

} // namespace

// A collection the server answers notFound for is dropped, with its files, only when the same pass
// refreshed at least one album, playlist or artist: a pass in which every request failed (or only single
// tracks were kept besides) drops nothing. Every error reaches onServerError.
TEST(DownloadStoreSyncTest, notFoundDropsACollectionOnlyWhenSomethingWasRefreshed)
{
    struct Case {
        const char *name;
        bool albumKept;                        // an album is kept besides the playlist (else a single track)
        std::optional<ServerError> albumError; // the album's answer fails with this
        bool dropped;
    };
    const Case cases[] = {
        {"an album refreshed", true, std::nullopt, true},
        {"the album unreachable", true, ServerError::unreachable(), false},
        {"the album gone too", true, ServerError::notFound(), false},
        {"only a single track besides", false, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreRig rig;
        const Album album = albumNamed("al");
        const Playlist playlist = playlistNamed("pl", "Mix");
        const DownloadCollection first =
            c.albumKept ? DownloadCollection{CollectionRef::album(album), {sampleTrack("a1")}, {}}
                        : DownloadCollection{CollectionRef::track(sampleTrack("t1")), {sampleTrack("t1")}, {}};
        const DownloadCollection second{CollectionRef::playlist(playlist), {sampleTrack("p1")}, {}};
        keep(rig, {first, second}, {c.albumKept ? "a1" : "t1", "p1"});
        if (c.albumError)
            rig.server->fail("albumDetail al", *c.albumError);
        else
            rig.server->answer("albumDetail al", AlbumDetail{album, {sampleTrack("a1")}});
        rig.server->fail("playlistEntries pl", ServerError::notFound());

        awaitBlocking(rig.store->sync(false));
        EXPECT_FALSE(rig.store->isSyncing());
        const std::vector<std::string> expected =
            c.dropped ? std::vector<std::string>{first.id()} : std::vector<std::string>{first.id(), second.id()};
        EXPECT_EQ(collectionIDs(*rig.store), expected);
        EXPECT_EQ(rig.store->isDownloaded(ItemID::jellyfin("p1")), !c.dropped);
        EXPECT_TRUE(rig.store->isDownloaded(ItemID::jellyfin(c.albumKept ? "a1" : "t1")));
        EXPECT_EQ(rig.server->callCountWithPrefix("albumDetail"), c.albumKept ? 1u : 0u);
        std::vector<ServerError> errors{ServerError::notFound()};
        if (c.albumError)
            errors.insert(errors.begin(), *c.albumError);
        EXPECT_EQ(rig.reported, errors);
        // What the pass kept is stored: a new store of the account reads the same collections.
        rig.store.reset();
        rig.openStore();
        EXPECT_EQ(collectionIDs(*rig.store), expected);
    }
}

// Refreshed collections take the server's tracks (an album its current value too), but a playlist keeps
// its own name, renamed here.
TEST(DownloadStoreSyncTest, aPlaylistKeepsItsLocalNameWhileItsTracksFollowTheServer)
{
    StoreRig rig;
    const Album album = albumNamed("al", "Old title");
    keep(rig,
         {DownloadCollection{CollectionRef::playlist(playlistNamed("pl", "Server name")), {sampleTrack("p1")}, {}},
          DownloadCollection{CollectionRef::album(album), {sampleTrack("a1")}, {}}},
         {"p1", "p2", "a1"});
    rig.store->renamePlaylist(ItemID::jellyfin("pl"), "Mine");
    rig.server->answer("playlistEntries pl", entriesOf({"p2", "p1"}));
    rig.server->answer("albumDetail al", AlbumDetail{albumNamed("al", "New title"), {sampleTrack("a1")}});

    awaitBlocking(rig.store->sync(false));
    // The file p2 was kept as a single track; the playlist now wants it too.
    EXPECT_EQ(collectionIDs(*rig.store),
              (std::vector<std::string>{"playlist:jellyfin:pl", "album:jellyfin:al", "track:jellyfin:p2"}));
    const auto &collections = rig.store->collections();
    ASSERT_EQ(collections.size(), 3u);
    ASSERT_TRUE(collections[0].ref.playlistValue());
    EXPECT_EQ(collections[0].ref.playlistValue()->name, "Mine");
    ASSERT_EQ(collections[0].tracks.size(), 2u);
    EXPECT_EQ(collections[0].tracks[0].id(), ItemID::jellyfin("p2"));
    EXPECT_EQ(collections[0].tracks[1].id(), ItemID::jellyfin("p1"));
    ASSERT_TRUE(collections[1].ref.albumValue());
    EXPECT_EQ(collections[1].ref.albumValue()->title, "New title");
    EXPECT_TRUE(rig.reported.empty());
}

// unauthorized ends the pass at once: the collections after it are not asked for, nothing is saved
// and no plan runs (an album the server now answers empty keeps its file).
TEST(DownloadStoreSyncTest, unauthorizedEndsThePassWithoutSavingOrPlanning)
{
    StoreRig rig;
    keep(rig,
         {DownloadCollection{CollectionRef::album(albumNamed("al")), {sampleTrack("a1")}, {}},
          DownloadCollection{CollectionRef::playlist(playlistNamed("pl", "Mix")), {sampleTrack("p1")}, {}},
          DownloadCollection{CollectionRef::album(albumNamed("bl")), {sampleTrack("b1")}, {}}},
         {"a1", "p1", "b1"});
    rig.server->answer("albumDetail al", AlbumDetail{albumNamed("al"), {}});
    rig.server->fail("playlistEntries pl", ServerError::unauthorized());
    rig.server->answer("albumDetail bl", AlbumDetail{albumNamed("bl"), {sampleTrack("b1")}});

    awaitBlocking(rig.store->sync(false));
    EXPECT_FALSE(rig.store->isSyncing());
    EXPECT_EQ(rig.server->callCount("albumDetail bl"), 0u);
    EXPECT_EQ(rig.reported, std::vector<ServerError>{ServerError::unauthorized()});
    ASSERT_EQ(rig.store->collections().size(), 3u);
    EXPECT_EQ(rig.store->collections()[0].tracks.size(), 1u);
    EXPECT_TRUE(rig.store->isDownloaded(ItemID::jellyfin("a1")));
}

// sync calls made during a pass join it: any number with joinOnly false run exactly one more pass, one
// with joinOnly true runs none; every caller returns when the last pass has ended.
TEST(DownloadStoreSyncTest, callsDuringAPassJoinItAndCoalesceIntoOneMorePass)
{
    struct Case {
        const char *name;
        int refreshing; // joiners with joinOnly false
        int joining;    // joiners with joinOnly true
        std::size_t passes;
    };
    const Case cases[] = {
        {"three refreshing calls", 3, 0, 2},
        {"three refreshing and one joining", 3, 1, 2},
        {"one joining call", 0, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreRig rig;
        keep(rig, {DownloadCollection{CollectionRef::album(albumNamed("al")), {sampleTrack("a1")}, {}}}, {"a1"});
        rig.server->answer("albumDetail al", AlbumDetail{albumNamed("al"), {sampleTrack("a1")}});
        rig.server->hold("albumDetail al");
        std::vector<std::shared_ptr<Outcome<void>>> calls;
        calls.push_back(observe(rig.store->sync(false)));
        ASSERT_TRUE(runEventsUntil([&] { return rig.server->waitingCount("albumDetail al") == 1; }));
        EXPECT_TRUE(rig.store->isSyncing());
        for (int i = 0; i < c.refreshing; ++i)
            calls.push_back(observe(rig.store->sync(false)));
        for (int i = 0; i < c.joining; ++i)
            calls.push_back(observe(rig.store->sync(true)));
        ostrel::test::drainEvents();
        for (const auto &call : calls)
            EXPECT_FALSE(call->done.load());
        rig.server->release("albumDetail al");
        for (const auto &call : calls)
            EXPECT_TRUE(finishes(call));
        EXPECT_EQ(rig.server->callCount("albumDetail al"), c.passes);
        EXPECT_FALSE(rig.store->isSyncing());
    }
}

// The download store over the real queue, transfer service and index, with the server's library
// answers scripted and its files served by the fake Jellyfin: the storage limit, what the store does
// with late answers and events, and the offline views.
#include "DownloadSupport.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/FakeJellyfin.h"
#include "tests/support/ScriptedMusicServer.h"

#include "OstrelCore/downloads/StorageLimit.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelStore/downloads/DownloadStore.h"
#include "OstrelStore/network/NetworkMonitor.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

constexpr int fileSize = 200000;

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
    track.albumID = ItemID::jellyfin("album");
    return track;
}

class StoreRig {
public:
    StoreRig()
    {
        server = std::make_shared<ScriptedMusicServer>();
        queue.open({accountA});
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
    }

    // Serves the track's file and scripts its download request (hint "flac" unless given).
    void serve(const std::string &raw, std::optional<std::string> hint = "flac")
    {
        const std::string path = "/Audio/" + raw + "/universal";
        files.serveFile(path, patternBytes(fileSize));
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
    EXPECT_EQ(rig.store->totalBytes(), 7'999'000'000 + fileSize);
    EXPECT_EQ(rig.store->downloadState(CollectionRef::track(estimatedTrack("t1"))).kind,
              DownloadState::Kind::downloaded);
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
    EXPECT_EQ(sha256(readAll(rig.store->fileURL(download).toLocalFile())), sha256(patternBytes(fileSize)));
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
    rig.files.serveFile("/Audio/old/universal", patternBytes(fileSize));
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
    a.albumID = album.id;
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

TEST(DownloadStoreTest, aSecondStoreOfTheSameAccountIsRefused)
{
    StoreRig rig;
    rig.openStore();
    EXPECT_THROW(DownloadStore(accountNamed(accountA), *rig.queue.index, *rig.queue.downloader, rig.server, rig.network,
                               rig.defaults, [](const ServerError &) {}),
                 std::logic_error);
}

} // namespace

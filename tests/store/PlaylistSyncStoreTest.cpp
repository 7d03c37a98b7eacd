// The playlist sync store over the real queue and index, with the server's answers scripted: passes
// without picks or without a server, a request that answers after a newer pass, statuses, covers, and
// the rule that it never runs beside a download store of the same account.
#include "DownloadSupport.h"
#include "ImageFixtures.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/FakeJellyfin.h"
#include "tests/support/RecordingHttpLoader.h"
#include "tests/support/ScriptedMusicServer.h"

#include "OstrelCore/watch/WatchSettings.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelStore/downloads/DownloadStore.h"
#include "OstrelStore/network/NetworkMonitor.h"
#include "OstrelStore/sync/PlaylistSyncStore.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Tests seed the real index or script server answers on a SyncRig before opening the store,
// because the store shows stored playlists as soon as it is constructed. A pass then runs through
// sync, and its outcome is read from the statuses, the index, the downloader and the request logs.
// accountA_ and the accountA string stand for the same account: rows written under the string are
// the ones the store built from accountA_ finds. Teardown ends the store before closing the queue
// it refers to.
Account accountA_()
{
    Account account;
    account.serverURL = QUrl("https://music.example.org");
    account.userID = "user-a";
    account.userName = "tester";
    return account;
}

PlaylistEntry entry(const std::string &id, const Track &track)
{
    return PlaylistEntry{id, track};
}

class SyncRig {
public:
    SyncRig()
    {
        queue.open({accountA});
        covers = std::make_unique<QTemporaryDir>();
    }
    ~SyncRig()
    {
        // The order matters: started coroutines go first because they may still be using the
        // store, then the store, which was given references to the queue's index and downloader,
        // and the queue closes last.
        tasks.reset();
        // Null when openStore was not called or threw, since a throwing make_unique leaves the
        // pointer unassigned.
        if (store)
            store->stop();
        store.reset();
        queue.close();
    }

    void openStore()
    {
        store = std::make_unique<PlaylistSyncStore>(accountA_(), *queue.index, *queue.downloader, server, http,
                                                    KeptCovers(covers->path()), defaults,
                                                    [this](const ServerError &error) { reported.push_back(error); });
    }

    // Sets up both halves of a download: the pass asks the scripted server for a request, and the
    // downloader then fetches the 1000 bytes from the URL in that answer.
    void serve(const std::string &raw)
    {
        const std::string path = "/Audio/" + raw + "/universal";
        files.serveFile(path, patternBytes(1000));
        DownloadRequest request;
        request.request = sampleRequest(files.url(path)).http;
        request.delivered = AudioFormat::make("flac", "flac");
        request.containerHint = "flac";
        server->answer("downloadRequest " + raw, request);
    }

    FakeJellyfin files;
    std::shared_ptr<ScriptedMusicServer> server = std::make_shared<ScriptedMusicServer>();
    std::shared_ptr<RecordingHttpLoader> http = std::make_shared<RecordingHttpLoader>();
    QueueRig queue;
    MemorySettingsStore defaults;
    std::unique_ptr<QTemporaryDir> covers;
    std::vector<ServerError> reported;
    std::unique_ptr<PlaylistSyncStore> store;
    std::unique_ptr<TaskScope> tasks = std::make_unique<TaskScope>();
};

const WatchPlaylistPick mix{ItemID::jellyfin("mix"), "Mix"};

TEST(PlaylistSyncStoreTest, aPassWithoutPicksRemovesEveryStoredPlaylistAndDownloadWithoutAsking)
{
    SyncRig rig;
    rig.queue.index->savePlaylists({PlaylistContents{Playlist{mix.id, mix.name}, {entry("e0", sampleTrack("t1"))}}},
                                   accountA);
    ASSERT_TRUE(rig.queue.index->recordDownload(sampleDownload("t1", "t1.flac", 3, 1), accountA));
    // Three bytes, matching the size in the row; the file must exist here for its removal below to
    // prove anything.
    writeFileAtomically(rig.queue.downloadsFolder() + "/t1.flac", "abc");
    rig.openStore();
    // Read before any pass has run: the status comes from the stored playlist, whose single track
    // is already downloaded.
    ASSERT_EQ(rig.store->statuses().size(), 1u);
    EXPECT_EQ(rig.store->statuses()[0].state, PlaylistSyncStatus::State::synced);

    // Having no picks is not an error: sync gives false here, and true in the next test, where the
    // server cannot be reached.
    EXPECT_FALSE(awaitBlocking(rig.store->sync({}, Quality::high, {})));
    EXPECT_TRUE(rig.server->calls().empty());
    EXPECT_TRUE(rig.queue.index->playlists(accountA).empty());
    EXPECT_TRUE(rig.queue.index->downloads(accountA).empty());
    EXPECT_FALSE(QFile::exists(rig.queue.downloadsFolder() + "/t1.flac"));
    EXPECT_TRUE(rig.store->lastSync());
    // The time of the pass is also written to the settings, where it can be read without the
    // store.
    EXPECT_EQ(WatchSettings::lastSync(accountA_(), rig.defaults), rig.store->lastSync());
    EXPECT_FALSE(rig.store->isSyncing());
}

TEST(PlaylistSyncStoreTest, aPassThatNeverReachesTheServerKeepsWhatIsStoredAndSaysSo)
{
    SyncRig rig;
    const PlaylistContents stored{Playlist{mix.id, mix.name}, {entry("e0", sampleTrack("t1"))}};
    rig.queue.index->savePlaylists({stored}, accountA);
    rig.server->fail("playlistEntries mix", ServerError::unreachable());
    rig.openStore();
    EXPECT_TRUE(awaitBlocking(rig.store->sync({mix}, Quality::high, {})));
    EXPECT_EQ(rig.queue.index->playlists(accountA), std::vector<PlaylistContents>{stored});
    EXPECT_FALSE(rig.queue.downloader->hasJob(ItemID::jellyfin("t1")));
    EXPECT_FALSE(rig.store->lastSync());
    ASSERT_EQ(rig.reported.size(), 1u);
    ASSERT_EQ(rig.store->statuses().size(), 1u);
    EXPECT_EQ(rig.store->statuses()[0].state, PlaylistSyncStatus::State::failed);
    // The server never gave a list, so the total of 1 comes from the single entry that was already
    // stored.
    EXPECT_EQ(rig.store->statuses()[0].total, 1);
}

// A download request of a pass that a newer pass superseded answers late: it queues nothing.
TEST(PlaylistSyncStoreTest, aRequestThatAnswersAfterANewerPassQueuesNothing)
{
    SyncRig rig;
    rig.serve("t1");
    rig.server->answer("playlistEntries mix", std::vector<PlaylistEntry>{entry("e0", sampleTrack("t1"))});
    rig.server->hold("downloadRequest t1");
    rig.openStore();
    std::optional<bool> first;
    std::exception_ptr error;
    rig.tasks->start(ostrel::test::detail::captureOutcome(rig.store->sync({mix}, Quality::high, {}), &first, &error));
    // The first pass is now parked after the playlist answer and before t1 can be queued, which is
    // the gap the newer pass has to fall into.
    ASSERT_TRUE(runEventsUntil([&] { return rig.server->waitingCount("downloadRequest t1") == 1; }));

    // The newer pass drops the playlist.
    EXPECT_FALSE(awaitBlocking(rig.store->sync({}, Quality::high, {})));
    rig.server->release("downloadRequest t1");
    ASSERT_TRUE(runEventsUntil([&] { return first.has_value(); }));
    EXPECT_FALSE(*first);
    // Runs the events still pending, so that a job queued late by the first pass would show up in
    // the checks below.
    QueueRig::drainEvents();
    EXPECT_FALSE(rig.queue.downloader->hasJob(ItemID::jellyfin("t1")));
    EXPECT_TRUE(rig.files.requests("GET", "/Audio/t1/universal").empty());
    EXPECT_FALSE(rig.store->isSyncing());
}

TEST(PlaylistSyncStoreTest, aPassDownloadsTheMissingTracksKeepsTheCoverAndReportsSynced)
{
    SyncRig rig;
    const Artwork cover{ItemID::jellyfin("mix"), "tag1"};
    rig.serve("t1");
    rig.serve("t2");
    // Three entries name two distinct tracks, so the counts per entry and the counts per file
    // below differ.
    rig.server->answer("playlistEntries mix",
                       std::vector<PlaylistEntry>{entry("e0", sampleTrack("t1")), entry("e1", sampleTrack("t2")),
                                                  entry("e2", sampleTrack("t1"))});
    // The cover comes through the HTTP loader, so it is not among the scripted server's calls
    // counted below.
    rig.http->answer("GET", "/Items/mix/Images/Primary", {200, {}, jpegImage(40, 40, Qt::red)});
    rig.openStore();
    int filled = 0;
    rig.store->onCoversFilled = [&] { ++filled; };
    EXPECT_FALSE(awaitBlocking(rig.store->sync({mix}, Quality::high, {{mix.id, cover}})));
    // The end of sync is not taken as the end of its downloads; the status turns to synced once
    // they are in.
    ASSERT_TRUE(runEventsUntil([&] {
        return !rig.store->statuses().empty() && rig.store->statuses()[0].state == PlaylistSyncStatus::State::synced;
    }));
    EXPECT_EQ(rig.store->statuses()[0].downloaded, 3); // a track listed twice counts twice
    EXPECT_EQ(rig.store->statuses()[0].total, 3);
    EXPECT_EQ(rig.store->heldFileNames().size(), 2u);
    ASSERT_TRUE(runEventsUntil([&] { return filled >= 1; }));
    EXPECT_TRUE(KeptCovers(rig.covers->path()).existingFile(cover));
    EXPECT_EQ(rig.server->calls().size(), 3u); // one fetch and one request per track
    const WatchStatus status = rig.store->makeStatus(4);
    EXPECT_EQ(status.appliedGeneration, 4);
    EXPECT_EQ(status.playlists, rig.store->statuses());
    EXPECT_TRUE(status.playlistStarts.empty());
    // Two files of 1000 bytes each: the repeated t1 takes up space once.
    EXPECT_EQ(status.bytesUsed, 2000);
}

TEST(PlaylistSyncStoreTest, neverRunsBesideADownloadStoreOfTheSameAccount)
{
    SyncRig rig;
    NetworkMonitor network;
    // Built first, so it already serves the account when the sync store's constructor runs and
    // throws.
    DownloadStore downloads(accountA_(), *rig.queue.index, *rig.queue.downloader, rig.server, network, rig.defaults,
                            [](const ServerError &) {});
    EXPECT_THROW(rig.openStore(), std::logic_error);
    downloads.stop();
}

} // namespace

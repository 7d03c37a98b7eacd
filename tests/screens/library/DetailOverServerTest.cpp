// The album page's model inside a signed-in session of the composition root, against the fake
// Jellyfin: a partly downloaded album, online, shows and plays every stored track without asking the
// server for the album, and the track on disk plays from its file.
#include "Ostrel/session/AppModel.h"
#include "OstrelCore/downloads/DownloadCollection.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/album/AlbumModel.h"
#include "OstrelStore/account/AccountStore.h"
#include "OstrelStore/downloads/DownloadStore.h"
#include "OstrelStore/index/OfflineIndex.h"
#include "OstrelStore/network/NetworkMonitor.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/FakeAudioEngine.h"
#include "tests/support/FakeJellyfin.h"
#include "tests/support/RunEventsUntil.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::FakeJellyfin;
using test::runEventsUntil;

// The 60 seconds match the server's 600000000 ticks of 100 nanoseconds, so the stored and the
// served track agree. The format must be set, because seeding dereferences it for t1.
Track storedTrack(const char *raw, const char *title)
{
    Track track;
    track.setID(ItemID::jellyfin(raw));
    track.setTitle(title);
    track.setAlbumID(ItemID::jellyfin("al1"));
    track.setAlbumTitle("Kind of Grey");
    track.setDuration(60);
    track.setFormat(AudioFormat::make("flac", "flac"));
    return track;
}

// Used for seeding and for the page alike: the shared id al1 is what ties the page to the stored
// collection.
Album keptAlbum()
{
    Album album;
    album.id = ItemID::jellyfin("al1");
    album.title = "Kind of Grey";
    return album;
}

// One temporary folder carries the state between the steps: a test seeds the offline index there
// first, then signs in, and the app model opens its data from the same path.
class DetailOverServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The answer depends on the query alone: parentId=al1 gives the two tracks, ids=al1 the
        // album, and everything else an empty list, so unrelated requests of the session still get
        // a well-formed reply.
        m_server.setFallback([](const FakeJellyfin::Request &request) {
            static const std::string tracks =
                R"({"Items":[{"Name":"First Song","Id":"t1","Type":"Audio","RunTimeTicks":600000000,"AlbumId":"al1"},)"
                R"({"Name":"Second Song","Id":"t2","Type":"Audio","RunTimeTicks":600000000,"AlbumId":"al1"}],)"
                R"("TotalRecordCount":2})";
            if (request.queryValue("parentId") == "al1")
                return FakeJellyfin::Response::json(tracks);
            if (request.queryValue("ids") == "al1")
                return FakeJellyfin::Response::json(
                    R"({"Items":[{"Name":"Kind of Grey","Id":"al1","Type":"MusicAlbum"}],"TotalRecordCount":1})");
            return FakeJellyfin::Response::json(R"({"Items":[],"TotalRecordCount":0})");
        });
        // Only t2 gets an audio file. t1 is meant to play from disk, and a request for its stream
        // would show up in requestCount().
        m_server.serveFile("/Audio/t2/universal", QByteArray(4096, '\0'), "audio/flac");
        m_account.serverURL = QUrl(m_server.baseUrl());
        m_account.userID = "u1";
        m_account.userName = "Ada";
        m_account.token = "token-1";
    }

    void TearDown() override
    {
        if (!m_model)
            return;
        // The account is cleared and the keyring work awaited while the store still exists;
        // dropping the model first could leave the test's keyring entry behind.
        m_model->store().clearAccount();
        test::awaitBlocking(m_model->store().keyringIdle());
        m_model.reset();
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    // Album al1 kept with t1 on disk and t2 not downloaded yet.
    void seedPartlyDownloadedAlbum()
    {
        // The index lives only in this function, so it is closed before signIn() hands the same
        // folder to the app model. Records are filed under the account's key, which needs the
        // fields SetUp() filled in.
        OfflineIndex index(AppPaths(m_dir.path()).dataDir());
        ASSERT_FALSE(index.isMemoryOnly());
        QDir().mkpath(index.filesDirectory());
        QFile file(index.filesDirectory() + "/t1.flac");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\0'));
        file.close();
        const Track t1 = storedTrack("t1", "First Song");
        ASSERT_TRUE(
            index.recordDownload(DownloadedTrack{t1, *t1.format(), "t1.flac", 4096, Date::now()}, m_account.key()));
        // The collection names both tracks while recordDownload() ran for t1 alone, and that
        // difference is what makes the album partly downloaded.
        index.saveCollections(
            {DownloadCollection{CollectionRef::album(keptAlbum()), {t1, storedTrack("t2", "Second Song")}, {}}},
            m_account.key());
    }

    SessionCore &signIn()
    {
        AppModel::Options options;
        options.paths = AppPaths(m_dir.path());
        // A fresh service name for each sign-in keeps the keyring entries of parallel or earlier
        // runs apart.
        options.keychainService = "dev.tolvane.ostrel.test-" + QUuid::createUuid().toString(QUuid::Id128).toStdString();
        options.deviceName = "Test computer";
        options.defaults = std::make_shared<MemorySettingsStore>();
        options.network = std::make_shared<NetworkMonitor>();
        options.remote.keychainService = options.keychainService + ".player-key";
        // The remote host listens on the loopback address and does not advertise itself, so a test
        // run stays off the local network.
        options.remote.host.server.advertise = false;
        options.remote.host.server.listenAddress = QHostAddress::LocalHost;
        options.makeEngine = [this] { return m_engine; };
        m_model = std::make_unique<AppModel>(std::move(options));
        m_model->store().signIn(m_account);
        // Signing in completes through the event loop, so this waits for a live session with this
        // account's key. EXPECT is used because ASSERT cannot return from a function with a
        // result.
        EXPECT_TRUE(runEventsUntil([&] { return m_model->live() && m_model->live()->key() == m_account.key(); }));
        return *m_model->live();
    }

    // Requests since `from` that name the album (its cover aside).
    std::vector<std::string> albumRequestsSince(size_t from) const
    {
        std::vector<std::string> found;
        const auto requests = m_server.requests();
        for (size_t i = from; i < requests.size(); ++i)
            if (requests[i].target.find("al1") != std::string::npos &&
                requests[i].path.find("/Images/") == std::string::npos)
                found.push_back(requests[i].method + " " + requests[i].target);
        return found;
    }
    size_t requestCount(const std::string &path) const
    {
        size_t count = 0;
        for (const auto &request : m_server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    QTemporaryDir m_dir;
    FakeJellyfin m_server;
    Account m_account;
    std::shared_ptr<test::FakeAudioEngine> m_engine = std::make_shared<test::FakeAudioEngine>();
    std::unique_ptr<AppModel> m_model;
};

TEST_F(DetailOverServer, aPartlyDownloadedAlbumOnlineShowsAndPlaysItsStoredTracksWithoutAskingForIt)
{
    seedPartlyDownloadedAlbum();
    SessionCore &session = signIn();
    // The session's first sync of the kept album asks the server for it; the page must not.
    ASSERT_TRUE(runEventsUntil([&] { return albumRequestsSince(0).size() >= 2 && !session.downloads()->isSyncing(); },
                               std::chrono::seconds(30)));
    // Taken once the first sync is over, so a request past this index is not part of that sync and
    // counts against the page or the player.
    const size_t before = m_server.requests().size();

    AlbumModel model(keptAlbum(), session.library());
    test::awaitBlocking(model.load());
    EXPECT_EQ(model.state(), LoadState::ready);
    std::vector<std::string> shown;
    for (const Track &track : model.tracks())
        shown.push_back(track.id().rawValue);
    EXPECT_EQ(shown, (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(m_server.requests().size(), before) << "the stored copy needs no request";

    test::awaitBlocking(model.play(0));
    Player &player = *session.player();
    // A window of two means the track after t1 has been lined up as well, so the checks below
    // cover t2's preparation and not just the start of t1.
    ASSERT_TRUE(runEventsUntil([&] { return player.window().size() >= 2; }));
    EXPECT_EQ(player.currentTrack()->id().rawValue, "t1");
    EXPECT_EQ(albumRequestsSince(before), std::vector<std::string>{});
    EXPECT_EQ(requestCount("/Audio/t1/universal"), 0u) << "the track on disk plays from its file";
}

} // namespace
} // namespace ostrel

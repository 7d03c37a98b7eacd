// ostrel-ctl against the real application on the private session bus (offscreen, its own folders):
// signed in to the fake Jellyfin through the keyring item the application reads at launch, the
// commands reach the session (play a playlist found by search, pause, next, favourite the current
// track) and the session's build tells of new shortcut parameters; signed out they fail as "Open Ostrel to sign in." with exit status 4; a second launch still
// hands over to the first. The playing track's cover reaches the desktop's media controls (MPRIS
// mpris:artUrl) as a file of the application's artwork cache. In process: the composition root keeps
// the process's bridge in step with the account.
#include "Ostrel/commands/CommandsBus.h"
#include "Ostrel/session/AppModel.h"
#include "OstrelCore/downloads/DownloadCollection.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelStore/account/AccountStore.h"
#include "OstrelStore/account/KeychainCredentialStore.h"
#include "OstrelStore/index/OfflineIndex.h"
#include "OstrelStore/network/NetworkMonitor.h"
#include "tests/app/AppProcesses.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/FakeAudioEngine.h"
#include "tests/support/FakeJellyfin.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RunEventsUntil.h"

#include <QBuffer>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ostrel {
namespace {

using test::FakeJellyfin;
using test::runEventsUntil;

// Result of one finished ostrel-ctl run. exitCode stays -1 unless the tool ended by itself, so a
// crash can match neither the 0 nor the 4 that the tests expect.
struct CtlRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A PNG picture of side × side pixels.
QByteArray pngPicture(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the fill is what makes the picture the same on
    // every run.
    image.fill(QColor(30, 140, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Counts the calls of its slot: a D-Bus signal connected to it.
class SignalCounter : public QObject {
    Q_OBJECT

public:
    int count = 0;

public Q_SLOTS:
    // Called from the event loop of the thread that owns the counter, so count grows only while
    // the test runs events; a blocking wait leaves it unchanged.
    void seen() { ++count; }
};

// Runs the application and ostrel-ctl as separate processes against a fake server inside the test.
// A test calls seedAccount() first if it needs a session, since the account is read at launch,
// then launchRunning(), then ctl() for each command. Effects are checked from outside: by the
// command's exit status and JSON, by the requests the server recorded, or by what the bus tells.
class AppCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body but still runs TearDown, which copes:
        // nothing was launched, and m_seeded is still false.
        ASSERT_TRUE(m_bus.isConnected()) << "this test needs a session bus; scripts/test starts one";
        ASSERT_TRUE(m_apps->isValid());
        // With the name already taken, launchRunning() would be satisfied at once by the other
        // instance, and ctl() would drive that one instead of the application under test.
        ASSERT_FALSE(nameOwned()) << "another Ostrel runs on this bus";
        m_server.setFallback([](const FakeJellyfin::Request &request) { return answer(request); });
        const QByteArray audio = test::silentWav(60);
        for (const char *track : {"t1", "t2"})
            m_server.serveFile(std::string("/Audio/") + track + "/universal", audio, "audio/wav");
        m_server.serveFile(coverPath, pngPicture(64), "image/png");
    }

    void TearDown() override
    {
        // Destroying the set terminates each process that still runs and waits for it, up to 20 s
        // before a kill and 5 s after it. The keyring is therefore cleared with no application
        // left that uses it.
        m_apps.reset();
        // A test that never seeded an account leaves the keyring as it found it.
        if (m_seeded)
            test::awaitBlocking(applicationKeyring().clear());
    }

    // The cover of the album of both tracks.
    static constexpr const char *coverPath = "/Items/al1/Images/Primary";

    // What the fake Jellyfin answers beyond the audio files and the cover: one playlist "Road Trip" of
    // two tracks of one album with a cover, found by search and listed; favourites succeed; everything
    // else is empty.
    static FakeJellyfin::Response answer(const FakeJellyfin::Request &request)
    {
        // Both the playlist and the album answer with this list, so the playing order is t1, then
        // t2. RunTimeTicks counts units of 100 ns: 600000000 of them are 60 s, the length of the
        // silent WAV that SetUp serves.
        static const std::string tracks =
            R"({"Items":[{"Name":"First Song","Id":"t1","Type":"Audio","RunTimeTicks":600000000,"PlaylistItemId":"e1",)"
            R"("AlbumId":"al1","AlbumPrimaryImageTag":"c1"},)"
            R"({"Name":"Second Song","Id":"t2","Type":"Audio","RunTimeTicks":600000000,"PlaylistItemId":"e2",)"
            R"("AlbumId":"al1","AlbumPrimaryImageTag":"c1"}],)"
            R"("TotalRecordCount":2})";
        static const std::string playlists =
            R"({"Items":[{"Name":"Road Trip","Id":"pl1","Type":"Playlist","ChildCount":2}],"TotalRecordCount":1})";
        // The conditions are tried from top to bottom and the first match answers. Any favourite
        // POST succeeds, whichever track it names.
        if (request.method == "POST" && request.path.starts_with("/UserFavoriteItems/"))
            return FakeJellyfin::Response::json(R"({"IsFavorite":true})");
        if (request.path == "/Playlists/pl1/Items" || request.queryValue("parentId") == "al1")
            return FakeJellyfin::Response::json(tracks);
        if (request.queryValue("ids") == "al1")
            return FakeJellyfin::Response::json(
                R"({"Items":[{"Name":"Kind of Grey","Id":"al1","Type":"MusicAlbum"}],"TotalRecordCount":1})");
        // The search term is not looked at: any query for playlists finds "Road Trip".
        if (request.queryValue("includeItemTypes") == "Playlist")
            return FakeJellyfin::Response::json(playlists);
        // An empty but well-formed list lets the application's other requests succeed without
        // adding items that a test would have to account for.
        return FakeJellyfin::Response::json(R"({"Items":[],"TotalRecordCount":0})");
    }

    // Uses the application's own service name, so what seedAccount() saves is the very item the
    // launched process reads.
    static KeychainCredentialStore applicationKeyring() { return KeychainCredentialStore(AppModel::bundleIdentifier); }

    // The signed-in account where the application looks for it at launch.
    void seedAccount()
    {
        Account account;
        account.serverURL = QUrl(m_server.baseUrl());
        account.userID = "u1";
        account.userName = "Ada";
        account.token = "token-1";
        // Set before the save, so that TearDown clears the item even when the save reports an
        // error.
        m_seeded = true;
        // A failed assertion here returns from this helper only; the calling test runs on, with
        // the failure recorded.
        ASSERT_EQ(test::awaitBlocking(applicationKeyring().save(account)), std::nullopt);
    }

    // The reference stays valid across later launches, because the set keeps each process behind
    // its own pointer. It ends with m_apps.
    QProcess &launch() { return m_apps->launch(); }

    // The first launch, once it owns the bus name.
    QProcess &launchRunning()
    {
        QProcess &app = launch();
        // The wait also stops when the process ends, so a crash at startup is reported at once and
        // not after the full 60 s.
        EXPECT_TRUE(runEventsUntil([&] { return nameOwned() || app.state() == QProcess::NotRunning; },
                                   std::chrono::seconds(60)));
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().toStdString();
        return app;
    }

    bool nameOwned() const
    {
        return m_bus.interface()->isServiceRegistered(QString::fromLatin1(CommandsBus::serviceName)).value();
    }

    // Blocks until the tool has ended, without running the test's event loop. Whatever a command
    // waits for has to come from the application or the server without that loop's help.
    static CtlRun ctl(const QStringList &arguments)
    {
        QProcess process;
        // The arguments go to the tool as a list with no shell between, so an id made of JSON
        // arrives with its quotes and braces intact.
        process.start(QStringLiteral(OSTREL_CTL_BINARY), arguments);
        EXPECT_TRUE(process.waitForStarted(10000));
        EXPECT_TRUE(process.waitForFinished(60000));
        CtlRun run;
        // exitCode() means nothing after a crash, so that case is mapped to -1.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput().trimmed().toStdString();
        run.err = process.readAllStandardError().trimmed().toStdString();
        return run;
    }

    // The mpris:artUrl of the application's MPRIS metadata, when it tells one.
    std::optional<QString> mprisArtUrl() const
    {
        const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.ostrel");
        QString player;
        // Matches by prefix, so a name with something appended is found too. With several matches,
        // the last one listed is used.
        for (const QString &name : m_bus.interface()->registeredServiceNames().value()) {
            if (name.startsWith(prefix))
                player = name;
        }
        if (player.isEmpty())
            return std::nullopt;
        QDBusMessage call =
            QDBusMessage::createMethodCall(player, QStringLiteral("/org/mpris/MediaPlayer2"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Metadata");
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, 5000);
        // An error or a timeout counts as "no cover yet", which lets a caller poll this method
        // until the player is ready.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        // Properties.Get wraps its result in a variant. The map inside is still in D-Bus form and
        // needs qdbus_cast to become a QVariantMap.
        const QVariant metadata = reply.arguments().constFirst().value<QDBusVariant>().variant();
        const QVariantMap map = qdbus_cast<QVariantMap>(metadata.value<QDBusArgument>());
        const QString artUrl = map.value(QStringLiteral("mpris:artUrl")).toString();
        // A missing key and an empty URL both come out as an empty string, and both give
        // std::nullopt.
        return artUrl.isEmpty() ? std::nullopt : std::optional(artUrl);
    }

    size_t favouriteRequests(const std::string &track) const
    {
        size_t count = 0;
        // The && binds tighter than the ?:, so each request adds 1 or 0. The path is compared
        // whole: a POST for "t10" would not count for "t1".
        for (const auto &request : m_server.requests())
            count += request.method == "POST" && request.path == "/UserFavoriteItems/" + track ? 1 : 0;
        return count;
    }

    QDBusConnection m_bus = QDBusConnection::sessionBus();
    // Declared before m_apps and so destroyed after it: the processes never outlive the server
    // they talk to.
    FakeJellyfin m_server;
    bool m_seeded = false;
    // Ended before the keyring item goes.
    std::unique_ptr<test::AppProcesses> m_apps =
        std::make_unique<test::AppProcesses>(QStringLiteral(OSTREL_APP_BINARY));
};

TEST_F(AppCommands, signedInTheCommandsDriveTheRunningSession)
{
    seedAccount();
    SignalCounter refreshes;
    // Connected before the launch, since a signal sent while nobody listens is lost. The empty
    // service name accepts any sender, as the application does not own its name yet.
    ASSERT_TRUE(m_bus.connect(QString(), QString::fromLatin1(CommandsBus::objectPath),
                              QString::fromLatin1(CommandsBus::interfaceName),
                              QStringLiteral("ShortcutParametersChanged"), &refreshes, SLOT(seen())));
    launchRunning();

    // The search waits for the session the launch signs in to.
    CtlRun run = ctl({"search", "road"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto found = nlohmann::json::parse(run.out);
    ASSERT_EQ(found.size(), 1u) << run.out;
    EXPECT_EQ(found[0]["name"], "Road Trip");
    EXPECT_EQ(found[0]["kind"], "playlist");
    // The id goes back to play-item exactly as search printed it.
    const QString playlist = QString::fromStdString(found[0]["id"].get<std::string>());
    // The session's build asked the shortcuts' parameters again.
    EXPECT_TRUE(runEventsUntil([&] { return refreshes.count > 0; }));

    run = ctl({"play-item", playlist});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = ctl({"pause"});
    EXPECT_EQ(run.exitCode, 0) << run.err;

    // Favourite acts on the current track and names it in its answer, so it also shows which track
    // is current: the first one here, still current after the pause.
    run = ctl({"favourite"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out),
              (nlohmann::json{{"title", "First Song"}, {"message", "Added First Song to your favourites."}}));
    EXPECT_EQ(favouriteRequests("t1"), 1u);

    run = ctl({"next"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    run = ctl({"favourite"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // "Second Song" proves that next moved on by one track; the request count below shows that the
    // server was told of t2 as well.
    EXPECT_EQ(nlohmann::json::parse(run.out)["title"], "Second Song");
    EXPECT_EQ(favouriteRequests("t2"), 1u);
}

TEST_F(AppCommands, aPartlyDownloadedAlbumPlaysItsStoredTracksWithoutAskingForTheAlbum)
{
    seedAccount();
    // Album al1 is kept with t1 on disk and t2 not downloaded yet.
    Account account;
    // Only used for its key. Server and user are those of seedAccount(), so that the records below
    // belong to the account the application signs in to.
    account.serverURL = QUrl(m_server.baseUrl());
    account.userID = "u1";
    const auto stored = [](const char *raw, const char *title) {
        Track track;
        track.setID(ItemID::jellyfin(raw));
        track.setTitle(title);
        track.setAlbumID(ItemID::jellyfin("al1"));
        track.setAlbumTitle("Kind of Grey");
        track.setDuration(60);
        track.setFormat(AudioFormat::make("pcm_s16le", "wav"));
        return track;
    };
    {
        // Writes into the data folder the launched application will use. The enclosing block
        // destroys the index before the launch, so the two do not hold it at the same time.
        OfflineIndex index(m_apps->homePath("data") + "/ostrel");
        // An index kept only in memory would leave nothing on disk for the application to find.
        ASSERT_FALSE(index.isMemoryOnly());
        const QByteArray audio = test::silentWav(60);
        QDir().mkpath(index.filesDirectory());
        QFile file(index.filesDirectory() + "/t1.wav");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(audio);
        file.close();
        // Only t1 gets a download record, while the collection below lists t1 and t2: that
        // difference is what makes the album partly downloaded. The second stored() call only
        // supplies the format, so its title does not matter.
        ASSERT_TRUE(index.recordDownload(DownloadedTrack{stored("t1", "First Song"), *stored("t1", "").format(),
                                                         "t1.wav", audio.size(), Date::now()},
                                         account.key()));
        Album album;
        album.id = ItemID::jellyfin("al1");
        album.title = "Kind of Grey";
        index.saveCollections({DownloadCollection{CollectionRef::album(album),
                                                  {stored("t1", "First Song"), stored("t2", "Second Song")},
                                                  {}}},
                              account.key());
    }
    launchRunning();
    // The session's first sync of the kept album asks the server for it; the play must not.
    const auto asksForTheAlbum = [](const FakeJellyfin::Request &request) {
        // Looks at the whole target, so an al1 in the query counts too, as in ids=al1. Cover
        // requests such as /Items/al1/Images/Primary are left out, since showing the artwork is
        // allowed.
        return request.target.find("al1") != std::string::npos && request.path.find("/Images/") == std::string::npos;
    };
    const auto albumRequests = [&] {
        // Fetched once, so that begin and end belong to the same list.
        const auto requests = m_server.requests();
        return std::count_if(requests.begin(), requests.end(), asksForTheAlbum);
    };
    ASSERT_TRUE(runEventsUntil([&] { return albumRequests() >= 2; }, std::chrono::seconds(30)));
    // The condition is never true, so this always runs events for the full 2 s and lets late sync
    // requests arrive before the mark is taken.
    runEventsUntil([] { return false; }, std::chrono::seconds(2));
    // Requests from this index on came after the sync: with 40 recorded so far, the check below
    // starts at index 40.
    const size_t before = m_server.requests().size();

    const CtlRun run =
        ctl({"play-item", R"({"id":{"kind":"jellyfin","rawValue":"al1"},"kind":"album","name":"Kind of Grey"})"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The first stored track plays, from its file.
    const CtlRun current = ctl({"favourite"});
    ASSERT_EQ(current.exitCode, 0) << current.err;
    EXPECT_EQ(nlohmann::json::parse(current.out)["title"], "First Song");
    const auto requests = m_server.requests();
    for (size_t i = before; i < requests.size(); ++i)
        EXPECT_FALSE(asksForTheAlbum(requests[i])) << requests[i].method << " " << requests[i].target;
    // Covers the whole run, not just the part after the mark: t1 must not have been streamed at
    // any time.
    for (const auto &request : requests)
        EXPECT_NE(request.path, "/Audio/t1/universal") << "the downloaded track streamed";
}

TEST_F(AppCommands, thePlayingTracksCoverReachesTheDesktopsMediaControlsAsACachedFile)
{
    seedAccount();
    launchRunning();
    CtlRun run = ctl({"search", "road"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto found = nlohmann::json::parse(run.out);
    ASSERT_EQ(found.size(), 1u) << run.out;
    run = ctl({"play-item", QString::fromStdString(found[0]["id"].get<std::string>())});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::optional<QString> artUrl;
    ASSERT_TRUE(runEventsUntil(
        [&] {
            // Each poll replaces the value, and the last one read is kept for the checks after the
            // wait.
            artUrl = mprisArtUrl();
            return artUrl.has_value();
        },
        std::chrono::seconds(60)))
        << "the MPRIS metadata never told a cover";
    const QUrl url(*artUrl);
    ASSERT_TRUE(url.isLocalFile()) << artUrl->toStdString();
    const QFileInfo file(url.toLocalFile());
    EXPECT_TRUE(file.isFile()) << artUrl->toStdString();
    // The added slash keeps a sibling folder whose name merely begins with "cache" from passing.
    EXPECT_TRUE(file.absoluteFilePath().startsWith(QDir(m_apps->homePath("cache")).absolutePath() + "/"))
        << artUrl->toStdString();
    // The size of the picture SetUp serves, so the cached file holds the cover unscaled.
    EXPECT_EQ(QImage(file.absoluteFilePath()).size(), QSize(64, 64));
    // Both tracks share this cover and the metadata may be read many times, yet the server is
    // asked for it once.
    EXPECT_EQ(m_server.requests("GET", coverPath).size(), 1u);
}

TEST_F(AppCommands, signedOutTheCommandsSaySoAndASecondLaunchHandsOver)
{
    QProcess &first = launchRunning();

    // No account was seeded, so each command has to fail with the status for being signed out, not
    // with a general error.
    for (const char *command : {"pause", "next", "favourite", "suggest"}) {
        const CtlRun run = ctl({command});
        EXPECT_EQ(run.exitCode, 4) << command << ": " << run.err;
        EXPECT_NE(run.err.find("Open Ostrel to sign in."), std::string::npos) << command << ": " << run.err;
    }

    QProcess &second = launch();
    // The second process shares the home folder and the bus with the first. It has to end by
    // itself with status 0 while the first keeps running.
    ASSERT_TRUE(runEventsUntil([&] { return second.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    // Activate needs no account, so unlike the commands above it succeeds while signed out.
    EXPECT_EQ(ctl({"activate"}).exitCode, 0);
}

// The composition root and the bridge, in process: the account state at each step of a run.
TEST(AppModelBridge, followsTheAppliedAccount)
{
    QTemporaryDir dir;
    FakeJellyfin server;
    server.setFallback([](const FakeJellyfin::Request &) {
        return FakeJellyfin::Response::json(R"({"Items":[],"TotalRecordCount":0})");
    });
    AppModel::Options options;
    options.paths = AppPaths(dir.path());
    // A random service name keeps this run away from the real application's keyring item and from
    // other runs of the test.
    options.keychainService = "dev.tolvane.ostrel.test-" + QUuid::createUuid().toString(QUuid::Id128).toStdString();
    options.deviceName = "Test computer";
    options.defaults = std::make_shared<MemorySettingsStore>();
    options.network = std::make_shared<NetworkMonitor>();
    options.remote.keychainService = options.keychainService + ".player-key";
    options.remote.host.server.advertise = false;
    options.remote.host.server.listenAddress = QHostAddress::LocalHost;
    options.makeEngine = [] { return std::make_shared<test::FakeAudioEngine>(); };
    const auto bridge = PlaybackBridge::create();
    options.bridge = bridge;
    // The options are moved into the model, so the test keeps its own pointer to the bridge for
    // the checks that follow.
    auto model = std::make_unique<AppModel>(std::move(options));
    ASSERT_EQ(model->bridge(), bridge);

    // Still starting until the keyring was read; then nobody is signed in.
    EXPECT_EQ(bridge->isSignedIn(), std::nullopt);
    test::awaitBlocking(model->load());
    EXPECT_EQ(bridge->isSignedIn(), std::optional(false));

    Account account;
    account.serverURL = QUrl(server.baseUrl());
    account.userID = "u1";
    account.userName = "Ada";
    account.token = "token-1";
    model->store().signIn(account);
    // signIn() does not finish the job in the call: the session appears while events run, and only
    // then does the bridge report the account.
    ASSERT_TRUE(runEventsUntil([&] { return model->live() != nullptr; }));
    EXPECT_EQ(bridge->isSignedIn(), std::optional(true));
    ASSERT_NE(model->commands(), nullptr);
    // Cast to the base type so that both sides compare as pointers to the same interface.
    EXPECT_EQ(bridge->commands(), std::static_pointer_cast<PlaybackCommands>(model->commands()));

    model->store().clearAccount();
    ASSERT_TRUE(runEventsUntil([&] { return model->live() == nullptr; }));
    EXPECT_EQ(bridge->isSignedIn(), std::optional(false));
    // The bridge must let go of the commands together with the session, or callers would still
    // reach a session that has ended.
    EXPECT_EQ(bridge->commands(), nullptr);

    // Waits for outstanding keyring work before the model goes, so that the removal of the test's
    // item is not cut short.
    test::awaitBlocking(model->store().keyringIdle());
    model.reset();
    // Work queued during the teardown may queue more, so several rounds run while the bridge, the
    // server and the folder still exist.
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace
} // namespace ostrel

#include "AppCommandsTest.moc"

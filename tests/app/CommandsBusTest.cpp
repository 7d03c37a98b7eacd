// ostrel-ctl against the D-Bus commands of a session running here: SessionCommands over a real Player
// (fake engine, scripted server) behind the bridge, exported on the test's private session bus under
// the application's bus name. Each kind of failure reaches ostrel-ctl as its error and exit status.
#include "tests/app/CommandsFixture.h"

#include "Ostrel/commands/CommandsBus.h"
#include "Ostrel/commands/DBusCommands.h"
#include "Ostrel/commands/PlaybackBridge.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>

#include <nlohmann/json.hpp>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// What one run of ostrel-ctl left behind. exitCode is -1 if the process crashed, which keeps a
// crash apart from the exit statuses under test.
struct CtlRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The test process plays the running application while ostrel-ctl runs as a child process, so the
// calls really cross the session bus.
class CommandsBusTest : public CommandsFixture {
protected:
    void SetUp() override
    {
        // The address is looked at first, so no connection is tried without one. A skip here still
        // runs TearDown, which therefore has to cope with a service that was never started.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || !QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "needs a session bus (scripts/test starts one)";
    }

    void TearDown() override
    {
        // The name is given up only if this test took it; the next test needs it free, and the
        // notRunning case relies on nobody holding it.
        if (m_ownsName)
            QDBusConnection::sessionBus().unregisterService(QString::fromLatin1(CommandsBus::serviceName));
        // The exported object goes before the fixture's TearDown drops the commands behind it.
        service.reset();
        CommandsFixture::TearDown();
    }

    // The running application: the bridge with the session's command layer, exported and named.
    void runService(bool signedIn = true)
    {
        bridge = PlaybackBridge::create();
        if (signedIn) {
            // Makes a player only if there is none yet, so a test may start an album first and
            // have the commands act on it.
            makeCommands();
            bridge->install(commands);
        } else {
            // Signed out, the bridge gets no command layer at all.
            bridge->applyAccount(false);
        }
        service = std::make_unique<DBusCommands>(bridge, [this] { ++activations; });
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The object is exported before the name is taken, so a caller that sees the name also
        // finds the object.
        ASSERT_TRUE(service->registerOn(bus));
        ASSERT_TRUE(bus.registerService(QString::fromLatin1(CommandsBus::serviceName)));
        // Reached only when the registration succeeded, as a failed ASSERT leaves the function.
        // TearDown reads this.
        m_ownsName = true;
    }

    // Runs ostrel-ctl while this thread answers its calls.
    static CtlRun ctl(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral(OSTREL_CTL_BINARY), arguments);
        // Waiting with waitForFinished would block this thread, the one that has to answer the
        // child's calls, and neither side would get on. Running events until the child has ended
        // serves both.
        EXPECT_TRUE(runEventsUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
        CtlRun run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput().trimmed().toStdString();
        run.err = process.readAllStandardError().trimmed().toStdString();
        return run;
    }

    // Builds the argument for play-item: the same identifier text that search and suggest print as
    // id.
    static QString itemID(LibraryItemEntity::Kind kind, const std::string &raw, const std::string &name)
    {
        return QString::fromStdString(LibraryItemEntity::identifier({kind, ItemID::jellyfin(raw), name}));
    }

    std::shared_ptr<PlaybackBridge> bridge;
    std::unique_ptr<DBusCommands> service;
    // Counts the calls of the activate callback handed to DBusCommands.
    int activations = 0;

private:
    bool m_ownsName = false;
};

// The steps build on each other: the album starts at t1, next moves to t2, and so the favourite
// below is asked for t2.
TEST_F(CommandsBusTest, playsAnItemPausesSkipsFavouritesAndSearches)
{
    makePlayer();
    runService();
    serve(album(3));
    server->answer("albumDetail a", AlbumDetail{Album{ItemID::jellyfin("a"), "Album A"}, album(3)});
    server->answer("albumTracks a", album(3)); // the tracks; the detail names the context

    CtlRun run = ctl({"play-item", itemID(LibraryItemEntity::Kind::album, "a", "Album A")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, R"({"ok":true})");
    EXPECT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t2", "t3"}));
    // The queue's origin is the name in the scripted album detail.
    EXPECT_EQ(player->playingFrom(), std::optional<std::string>("Album A"));
    settle();

    EXPECT_EQ(ctl({"pause"}).exitCode, 0);
    EXPECT_EQ(engine->commands().back(), "pause");

    EXPECT_EQ(ctl({"next"}).exitCode, 0);
    EXPECT_EQ(player->targetIndex(), std::optional<int64_t>(1));

    server->succeed("setFavourite t2 true");
    run = ctl({"favourite"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Compared as parsed JSON, so the order of the keys in the output doesn't matter.
    EXPECT_EQ(nlohmann::json::parse(run.out),
              (nlohmann::json{{"title", "Track 2"}, {"message", "Added Track 2 to your favourites."}}));
    // The second argument is the answer for an item without a mark. Passing false shows that the
    // true comes from the edits.
    EXPECT_TRUE(edits->isFavourite(ItemID::jellyfin("t2"), false));

    SearchResults results;
    results.albums = {Album{ItemID::jellyfin("a"), "Album A"}};
    results.artists = {Artist{ItemID::jellyfin("n"), "Nina"}};
    server->answer("search blue 5", results);
    run = ctl({"search", "blue"});
    // Stops here on failure, since parsing output that isn't JSON would throw.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto found = nlohmann::json::parse(run.out);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]["kind"], "album");
    EXPECT_EQ(found[0]["subtitle"], "Album");
    EXPECT_EQ(found[1]["name"], "Nina");
    // A printed id names the item again, here to resolve it.
    run = ctl({"resolve", QString::fromStdString(found[0]["id"].get<std::string>()), "not an item"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Two ids went in and one item comes out: the text that is no reference is dropped without
    // failing the call.
    EXPECT_EQ(nlohmann::json::parse(run.out).size(), 1u);
}

TEST_F(CommandsBusTest, suggestionsAreTheFirstTenPlaylists)
{
    runService();
    std::vector<Playlist> playlists;
    // Twelve playlists, two more than are suggested, so that the cut after ten shows. Entry 9
    // being "Mix 10" proves that the server's order is kept.
    for (int i = 1; i <= 12; ++i)
        playlists.push_back(playlistNamed("p" + std::to_string(i), "Mix " + std::to_string(i)));
    server->answer("playlists", playlists);
    const CtlRun run = ctl({"suggest"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto found = nlohmann::json::parse(run.out);
    ASSERT_EQ(found.size(), 10u);
    EXPECT_EQ(found[9]["name"], "Mix 10");
    EXPECT_EQ(found[0]["kind"], "playlist");
}

TEST_F(CommandsBusTest, activateAndShortcutsNeedNoSession)
{
    runService(false);
    EXPECT_EQ(ctl({"activate"}).exitCode, 0);
    EXPECT_EQ(activations, 1);
    const CtlRun run = ctl({"shortcuts"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto shortcuts = nlohmann::json::parse(run.out);
    ASSERT_EQ(shortcuts.size(), 9u);
    EXPECT_EQ(shortcuts[0]["shortTitle"], "Play");
    EXPECT_EQ(shortcuts[0]["command"], "resume");
}

// The state of the application that ostrel-ctl meets. nothingPlaying and running are set up alike;
// they differ in whether the state or the argument causes the failure.
enum class Setup { notRunning, signedOut, nothingPlaying, serverUnreachable, favouriteRefused, serverSlow, running };

struct FailureCase {
    const char *name;
    Setup setup;
    QStringList arguments;
    int exitCode;
    std::string says; // part of what ostrel-ctl writes on standard error
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const FailureCase &c, std::ostream *out)
{
    *out << c.name;
}

class CommandsBusFailureTest : public CommandsBusTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CommandsBusFailureTest, mapsToItsErrorAndExitStatus)
{
    const FailureCase &c = GetParam();
    // Brings the application into the case's state before ostrel-ctl runs. The scripted answers
    // must be in place by then.
    switch (c.setup) {
    case Setup::notRunning:
        break;
    case Setup::signedOut:
        runService(false);
        break;
    case Setup::favouriteRefused:
        // Comes before runService, whose makeCommands then keeps this player; t1 is the track the
        // favourite command marks.
        startAlbum(2);
        server->fail("setFavourite t1 true", ServerError::notFound());
        runService();
        break;
    case Setup::serverUnreachable:
        server->fail("search blue 5", ServerError::unreachable());
        runService();
        break;
    case Setup::serverSlow:
        server->answer("search slow 5", SearchResults{});
        // Holding the answer back makes the one-second timeout of this case run out.
        server->hold("search slow 5");
        runService();
        break;
    case Setup::nothingPlaying:
    case Setup::running:
        runService();
        break;
    }
    const CtlRun run = ctl(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // A failure writes to standard error only, so a script reading the output never takes it for a
    // result.
    EXPECT_TRUE(run.out.empty()) << run.out;
    if (c.setup == Setup::serverSlow) {
        // The command ends once the server answers; its late reply goes nowhere.
        server->release("search slow 5");
        // Waits until the held call is done, so that it isn't still pending when the fixture is
        // torn down.
        ASSERT_TRUE(runEventsUntil([&] { return server->waitingCount("search slow 5") == 0; }));
    }
}

// Exit statuses by cause: 1 failed, 2 wrong argument, 3 not running, 4 signed out, 5 nothing to
// play, 6 server unreachable, 7 no answer in time. The function at the end makes each case's name
// part of the test's name, so names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandsBusFailureTest,
    ::testing::Values(
        FailureCase{"signedOut", Setup::signedOut, {"next"}, 4, "Open Ostrel to sign in."},
        FailureCase{"nothingToPlay", Setup::nothingPlaying, {"favourite"}, 5, "There is nothing to play yet."},
        FailureCase{
            "unreachable", Setup::serverUnreachable, {"search", "blue"}, 6, "Can't reach your Jellyfin server."},
        FailureCase{"failed", Setup::favouriteRefused, {"favourite"}, 1, "Something went wrong. Try again."},
        FailureCase{"noAnswerInTime", Setup::serverSlow, {"--timeout", "1", "search", "slow"}, 7, "no answer in time"},
        FailureCase{"unknownStation", Setup::running, {"start-station", "Jazz"}, 2, "library, deepCuts or favourites"},
        FailureCase{"notAnItem", Setup::running, {"play-item", "Blue Train"}, 2, "not an item"},
        FailureCase{"notRunning", Setup::notRunning, {"--timeout", "5", "pause"}, 3, "Ostrel is not running"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

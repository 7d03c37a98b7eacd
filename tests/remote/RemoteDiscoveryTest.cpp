// Advertising and browsing through the private avahi-daemon that scripts/test starts on the loopback
// interface (OSTREL_TEST_SYSTEM_BUS). Without it these tests say why and skip: they never publish on a
// real network.
#include "OstrelCore/link/RemoteAccountTag.h"
#include "OstrelRemote/AvahiSession.h"
#include "OstrelRemote/RemoteAdvertiser.h"
#include "OstrelRemote/RemotePlayerServer.h"
#include "OstrelRemote/RemotePlayersBrowser.h"
#include "RemoteTestSupport.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace ostrel {
namespace {

using test::runEventsUntil;

// Keeps the newest update of a stream.
QCoro::Task<void> follow(std::unique_ptr<RemotePlayersUpdateStream> stream,
                         std::shared_ptr<std::optional<RemotePlayersUpdate>> latest, CancelToken token)
{
    // The loop ends in one of two ways: the stream yields an empty optional, or cancelling the
    // token raises CancellationError, which is swallowed because it is the normal way to stop.
    // Callers drop the returned task, so nobody would receive an exception. `latest` is a shared
    // pointer held by the coroutine itself, so a late write still has somewhere to go.
    try {
        while (auto update = co_await stream->next(token))
            *latest = std::move(*update);
    } catch (const CancellationError &) {
    }
}

// An empty name matches whatever name the player carries; the device id must match in both cases.
bool lists(const RemotePlayersUpdate &update, const QUuid &deviceID, const std::string &name = {})
{
    return std::any_of(update.players.begin(), update.players.end(), [&](const RemotePlayerInfo &player) {
        return player.deviceID == deviceID && (name.empty() || player.name == name);
    });
}

// Runs a browser and any number of servers in one process against the private daemon. Updates flow
// from the browser's stream through follow() into `latest`, and the tests turn the event loop
// until `latest` satisfies a condition.
class RemoteDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray bus = qgetenv("OSTREL_TEST_SYSTEM_BUS");
        if (bus.isEmpty())
            GTEST_SKIP() << "no private avahi-daemon (scripts/test starts one): discovery tests skipped";
        // Has to come before the session is opened below, so that the probe looks at the private
        // bus and not at the computer's own.
        environment.set("DBUS_SYSTEM_BUS_ADDRESS", bus.constData());
        std::string error;
        // Only a probe: the session is not kept, and a failure skips the test with Avahi's reason
        // instead of failing it.
        if (!AvahiSession::open({}, &error))
            GTEST_SKIP() << "the private avahi-daemon is not usable (" << error << "): discovery tests skipped";
        // A random first argument gives each test a tag of its own, so players left in Avahi's
        // cache by an earlier test do not count as this account's.
        accountTag = remoteAccountTag(QUuid::createUuid().toString().toStdString(), "user");
    }
    void TearDown() override
    {
        // The follower is cancelled while the browser whose stream it reads still exists; the
        // final turn of the event loop lets the cancelled coroutine and other pending work finish.
        // This also runs after a skip in SetUp, when there are no servers and the browser is null.
        stopFollowing.cancel();
        servers.clear();
        browser.reset();
        test::turnEvents();
    }

    RemotePlayersBrowser &browse()
    {
        browser = std::make_unique<RemotePlayersBrowser>(ownID, accountTag);
        // The task is dropped on purpose: a QCoro task starts at once and runs on without its
        // handle, so stopFollowing is what ends it.
        follow(browser->updates(), latest, stopFollowing.token());
        return *browser;
    }

    RemotePlayerServer &serve(RemoteAnnouncement announcement)
    {
        RemotePlayerServer::Config config;
        config.listenAddress = QHostAddress::LocalHost;
        // Servers are held by pointer, so the reference returned here stays valid when later calls
        // make the vector grow. The command handler answers with no state, as discovery sends no
        // commands.
        servers.push_back(std::make_unique<RemotePlayerServer>(
            std::move(announcement), test::keyOf('k'),
            [](PlayerCommand) -> QCoro::Task<std::optional<PlayerState>> { co_return std::nullopt; }, config));
        // Blocks until the start has completed, so callers can go on to use the server's port and
        // advertiser.
        test::awaitBlockingValue(servers.back()->start());
        return *servers.back();
    }

    RemoteAnnouncement announcementOf(const std::string &name)
    {
        // The device id is new on every call, so two announcements with the same name are still
        // different players.
        return RemoteAnnouncement{name, QUuid::createUuid(), remoteProtocolVersion, accountTag};
    }

    bool eventually(const std::function<bool(const RemotePlayersUpdate &)> &holds)
    {
        // Only the newest update is looked at, and ones in between may be overwritten unseen.
        // Conditions should therefore describe a state that lasts, not one that passes.
        return runEventsUntil([&] { return latest->has_value() && holds(**latest); });
    }

    test::ScopedEnvironment environment;
    std::string accountTag;
    QUuid ownID = QUuid::createUuid();
    std::unique_ptr<RemotePlayersBrowser> browser;
    std::vector<std::unique_ptr<RemotePlayerServer>> servers;
    // The pointer is set from the start; the optional inside stays empty until the first update
    // arrives.
    std::shared_ptr<std::optional<RemotePlayersUpdate>> latest = std::make_shared<std::optional<RemotePlayersUpdate>>();
    CancelSource stopFollowing;
};

TEST_F(RemoteDiscoveryTest, anAdvertisedPlayerIsListedWithItsEndpoint)
{
    browse();
    ASSERT_TRUE(latest->has_value()); // the current update comes at once
    EXPECT_TRUE((*latest)->players.empty());
    RemotePlayerServer &kitchen = serve(announcementOf("Kitchen"));
    const QUuid id = kitchen.announcement().deviceID;
    ASSERT_TRUE(eventually([&](const auto &update) { return lists(update, id, "Kitchen"); }));
    EXPECT_FALSE((*latest)->accessDenied);
    // The advertiser learns its name when Avahi reports the registration established, which can come a
    // moment after a browser sees the service.
    ASSERT_TRUE(runEventsUntil([&] { return !kitchen.advertiser()->registeredName().empty(); }));
    // The service name is the device id, not the player's name: "{ab12...}" is registered as
    // "AB12...". "Kitchen" is what the browser lists the player under.
    EXPECT_EQ(kitchen.advertiser()->registeredName(), id.toString(QUuid::WithoutBraces).toUpper().toStdString());
    const auto endpoint = browser->endpoint(id);
    ASSERT_TRUE(endpoint);
    EXPECT_EQ(endpoint->address, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(endpoint->port, kitchen.port());
}

TEST_F(RemoteDiscoveryTest, ownOtherAccountsAndOtherVersionsAreNotListed)
{
    browse();
    RemoteAnnouncement own = announcementOf("Self");
    own.deviceID = ownID;
    RemoteAnnouncement otherAccount = announcementOf("Neighbour");
    // A tag unlike the fixture's is all that sets this player apart from one that would be listed.
    otherAccount.accountTag = "0000000000000000";
    RemoteAnnouncement newer = announcementOf("Future");
    // Must differ from remoteProtocolVersion; if the two were equal this player would be listed
    // too and the final count would be 2.
    newer.protocolVersion = 2;
    for (const auto &announcement : {own, otherAccount, newer})
        serve(announcement);
    RemotePlayerServer &den = serve(announcementOf("Den"));
    ASSERT_TRUE(eventually([&](const auto &update) { return lists(update, den.announcement().deviceID); }));
    // The others are resolved (the link could reach them) but not offered.
    ASSERT_TRUE(runEventsUntil([&] {
        // Seeing Den does not show that the other three have been found yet. Waiting for their
        // endpoints does, so the count of 1 below means they were filtered out and not merely
        // late.
        return browser->endpoint(ownID) && browser->endpoint(otherAccount.deviceID) &&
               browser->endpoint(newer.deviceID);
    }));
    // Lets an update that is still queued reach `latest` before the players are counted.
    test::turnEvents();
    ASSERT_EQ((*latest)->players.size(), 1u);
}

TEST_F(RemoteDiscoveryTest, aRenameAppearsAndStopRemovesThePlayer)
{
    browse();
    RemoteAnnouncement announcement = announcementOf("Kitchen");
    RemotePlayerServer &server = serve(announcement);
    ASSERT_TRUE(eventually([&](const auto &update) { return lists(update, announcement.deviceID, "Kitchen"); }));
    const int registrations = server.advertiser()->registrations();

    server.announce(announcement); // identical: nothing is re-registered
    announcement.name = "Kitchen Speaker";
    server.announce(announcement); // a new TXT record under the same service name
    ASSERT_TRUE(
        eventually([&](const auto &update) { return lists(update, announcement.deviceID, "Kitchen Speaker"); }));
    // An unchanged count across both announce() calls shows that the rename altered the existing
    // registration instead of withdrawing it and making another.
    EXPECT_EQ(server.advertiser()->registrations(), registrations);

    server.stop();
    ASSERT_TRUE(eventually([&](const auto &update) { return !lists(update, announcement.deviceID); }));
    EXPECT_FALSE(browser->endpoint(announcement.deviceID));
}

TEST_F(RemoteDiscoveryTest, aTakenNameGivesWayToAvahisAlternative)
{
    browse();
    RemoteAdvertiser first;
    RemoteAdvertiser second;
    const RemoteAnnouncement a = announcementOf("First");
    const RemoteAnnouncement b = announcementOf("Second");
    first.publish({"Shared Name", 4001, a.txtRecord()});
    // The first advertiser must hold the name before the second asks for it; otherwise either of
    // them could be the one that has to give way.
    ASSERT_TRUE(runEventsUntil([&] { return first.state() == RemoteAdvertiser::State::established; }));
    second.publish({"Shared Name", 4002, b.txtRecord()});
    ASSERT_TRUE(runEventsUntil([&] { return second.state() == RemoteAdvertiser::State::established; }));
    // Avahi picks the alternative, typically by adding a number as in "Shared Name #2", so only
    // the difference is checked.
    EXPECT_NE(second.registeredName(), "Shared Name");
    // Players are told apart by their TXT id, so both are offered.
    ASSERT_TRUE(eventually([&](const auto &update) { return lists(update, a.deviceID) && lists(update, b.deviceID); }));
    // Port 4002 shows that the second record was tied to the second id. Nothing listens on either
    // port; only the records matter here.
    EXPECT_EQ(browser->endpoint(b.deviceID)->port, 4002);
}

// Needs no daemon: a system bus that is not there.
TEST(RemoteDiscoveryWithoutAvahiTest, unusableAvahiIsReportedAsAccessDenied)
{
    test::ScopedEnvironment noBus;
    // No socket exists at this path, so connecting fails whatever runs on the computer.
    noBus.set("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/ostrel-test-bus");
    RemotePlayersBrowser browser(QUuid::createUuid(), "ACCT");
    auto latest = std::make_shared<std::optional<RemotePlayersUpdate>>();
    CancelSource stop;
    follow(browser.updates(), latest, stop.token());
    ASSERT_TRUE(runEventsUntil([&] { return latest->has_value() && (*latest)->accessDenied; }));
    EXPECT_TRUE((*latest)->players.empty());
    stop.cancel();
    test::turnEvents();
}

// A system bus of its own, on which avahi-daemon starts only after the browser and the advertiser
// came up, then goes away and comes back: both follow it without being made anew. Needs dbus-daemon,
// avahi-daemon and a mount namespace (for the daemon's pid file); skips without them.
class LateDaemon {
public:
    // Writes both configurations but starts only the bus, so that a test can bring up clients
    // before Avahi. False means a tool is missing or a step failed.
    bool startBus()
    {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty() ||
            QStandardPaths::findExecutable("avahi-daemon").isEmpty() ||
            QStandardPaths::findExecutable("unshare").isEmpty())
            return false;
        QFile config(m_folder.filePath("bus.conf"));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>system</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow own="*"/><allow send_destination="*"/>
<allow receive_sender="*"/></policy></busconfig>
)")
                         .arg(m_folder.filePath("bus"))
                         .toUtf8());
        config.close();
        QFile avahi(m_folder.filePath("avahi.conf"));
        if (!avahi.open(QIODevice::WriteOnly))
            return false;
        avahi.write("[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
                    "[wide-area]\nenable-wide-area=no\n[publish]\npublish-workstation=no\npublish-hinfo=no\n");
        avahi.close();
        // With --nofork the bus stays the direct child of m_bus, so terminating that process ends
        // the bus.
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                    QStringLiteral("--nofork"), QStringLiteral("--nopidfile")});
        if (!m_bus.waitForStarted(5000))
            return false;
        address = "unix:path=" + m_folder.filePath("bus").toStdString();
        // A started process may not be listening yet; the socket file appearing is the sign that
        // clients can connect.
        return runEventsUntil([&] { return QFile::exists(m_folder.filePath("bus")); }, std::chrono::seconds(10));
    }

    bool startAvahi()
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QString::fromStdString(address));
        m_avahi.setProcessEnvironment(environment);
        m_avahi.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The private mount namespace puts an empty tmpfs over /run/avahi-daemon, hiding a system
        // daemon's pid file without touching it. `exec` replaces the shell, so stopAvahi() signals
        // avahi-daemon itself.
        m_avahi.start(QStringLiteral("unshare"),
                      {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                       QStringLiteral("sh"), QStringLiteral("-c"),
                       QStringLiteral("mkdir -p /run/avahi-daemon && mount -t tmpfs tmpfs /run/avahi-daemon && "
                                      "exec avahi-daemon -f '%1' --no-chroot --no-drop-root --no-rlimits")
                           .arg(m_folder.filePath("avahi.conf"))});
        // Says only that `unshare` was launched. The mount or the daemon can still fail
        // afterwards, which is what avahiRunning() is for.
        return m_avahi.waitForStarted(5000);
    }

    bool avahiRunning() const { return m_avahi.state() == QProcess::Running; }

    void stopAvahi()
    {
        // Asks for an orderly exit first and kills after ten seconds. With no process running
        // these calls do nothing, so the destructor may repeat them.
        m_avahi.terminate();
        if (!m_avahi.waitForFinished(10000))
            m_avahi.kill();
        m_avahi.waitForFinished(5000);
    }

    ~LateDaemon()
    {
        // Avahi is a client of the bus, so it goes first.
        stopAvahi();
        m_bus.terminate();
        m_bus.waitForFinished(5000);
    }

    std::string address;

private:
    // Declared before the processes and so destroyed after them: the folder holds the
    // configurations and the socket they use.
    QTemporaryDir m_folder;
    QProcess m_bus;
    QProcess m_avahi;
};

TEST(RemoteDiscoveryLateDaemonTest, aDaemonThatStartsLateOrRestartsIsFollowedByTheBrowserAndTheAdvertiser)
{
    LateDaemon daemon;
    if (!daemon.startBus())
        GTEST_SKIP() << "dbus-daemon, avahi-daemon or unshare missing";
    test::ScopedEnvironment environment;
    environment.set("DBUS_SYSTEM_BUS_ADDRESS", daemon.address.c_str());

    const std::string tag = remoteAccountTag(QUuid::createUuid().toString().toStdString(), "user");
    RemotePlayersBrowser browser(QUuid::createUuid(), tag);
    auto latest = std::make_shared<std::optional<RemotePlayersUpdate>>();
    CancelSource stop;
    follow(browser.updates(), latest, stop.token());
    ASSERT_TRUE(runEventsUntil([&] { return latest->has_value() && (*latest)->accessDenied; }))
        << "no daemon yet: discovery is not usable";

    const RemoteAnnouncement announcement{"Kitchen", QUuid::createUuid(), remoteProtocolVersion, tag};
    RemoteAdvertiser advertiser;
    advertiser.publish({"Kitchen", 4100, announcement.txtRecord()});
    EXPECT_NE(advertiser.state(), RemoteAdvertiser::State::unavailable) << "a missing daemon is waited for";

    if (!daemon.startAvahi())
        GTEST_SKIP() << "avahi-daemon did not start";
    const auto listed = [&] {
        return latest->has_value() && !(*latest)->accessDenied && lists(**latest, announcement.deviceID, "Kitchen");
    };
    const auto established = [&] { return advertiser.state() == RemoteAdvertiser::State::established; };
    // The condition is never true, so this turns events for the full two seconds, time enough for
    // a refused mount to end the process before avahiRunning() is asked.
    runEventsUntil([] { return false; }, std::chrono::seconds(2));
    if (!daemon.avahiRunning())
        GTEST_SKIP() << "the private avahi-daemon did not stay up (no mount namespace?)";
    ASSERT_TRUE(runEventsUntil(established, std::chrono::seconds(30)))
        << "the advertiser registers once the daemon runs";
    ASSERT_TRUE(runEventsUntil(listed, std::chrono::seconds(30)))
        << "the browser lists the player once the daemon runs";

    daemon.stopAvahi();
    // Waiting for the loss to show also clears the old listing from `latest`; otherwise `listed`
    // could be satisfied after the restart by the update from before it.
    ASSERT_TRUE(
        runEventsUntil([&] { return latest->has_value() && (*latest)->accessDenied && (*latest)->players.empty(); },
                       std::chrono::seconds(30)));
    // An assertion and not a skip, since the first start has already shown that the daemon can run
    // here.
    ASSERT_TRUE(daemon.startAvahi());
    EXPECT_TRUE(runEventsUntil(established, std::chrono::seconds(30))) << "the advertiser registers anew";
    EXPECT_TRUE(runEventsUntil(listed, std::chrono::seconds(30))) << "the browser lists the player again";
    // Ends the follower while the browser and its stream are still alive, as the locals are
    // destroyed right after.
    stop.cancel();
    test::turnEvents();
}

} // namespace
} // namespace ostrel

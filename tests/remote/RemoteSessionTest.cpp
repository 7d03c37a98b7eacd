// The play-on session: the attach order (server id, account tag, key, controller side, host), the key
// ring over the real Secret Service of scripts/test, the retries on a manual clock, sign-out reports and
// the key refresh.
#include "Ostrel/remote/RemoteSession.h"
#include "OstrelCore/link/RemoteAccountTag.h"
#include "OstrelCore/link/RemoteSettings.h"
#include "OstrelRemote/NetworkRemotePlayerLink.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"
#include "tests/playback/PlayerFixture.h"
#include "tests/remote/HostFakes.h"
#include "tests/remote/RemoteTestSupport.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using test::keyOf;
using test::runEventsUntil;

// Wires a real RemoteSession to scripted neighbours; player, server and defaults come from the
// base fixture. Attach retries and the host run on separate manual clocks, so moving the attach
// clock does not move time for the host.
class RemoteSessionTest : public test::PlayerFixture {
protected:
    RemoteSessionTest() { makePlayer(); }

    // The cancelled tasks end on the event loop's next turns, which the Player's tear-down runs.
    void TearDown() override
    {
        // The session was given a bare pointer to the player, so it has to go before the base
        // fixture tears down.
        session.reset();
        test::PlayerFixture::TearDown();
    }

    // Takes the account, server, player and commands as they are at the time of the call. A test
    // that replaces the server or makes a new player must do so before this.
    std::unique_ptr<RemoteSession> makeSession(const std::string &keychainService)
    {
        RemoteSession::Options options;
        options.keychainService = keychainService;
        options.computerName = "Test Computer";
        options.clock = &attachClock;
        options.keepAwake = keepAwake;
        options.host.server.advertise = false;
        options.host.server.listenAddress = QHostAddress::LocalHost;
        options.host.clock = &hostClock;
        return std::make_unique<RemoteSession>(
            RemoteSession::Dependencies{
                .account = account,
                .server = server,
                .player = player.get(),
                .commands = commands,
                .edits = &edits,
                .settings = &settings,
                .defaults = defaults,
                .onServerError = [this](ServerError error) { serverErrors.push_back(error.kind()); },
            },
            std::move(options));
    }

    // Returns before the session has attached; tests wait with attached() or on the attempt count.
    // A test that starts twice stops and resets the old session first, since the new one is built
    // before the assignment would destroy the old.
    void startSession()
    {
        session = makeSession(keychainService);
        session->start();
    }

    bool attached()
    {
        return runEventsUntil([&] { return session->isAttached(); });
    }

    // Reads through a store of its own, so it shows what was really saved and not what the session
    // remembers.
    std::optional<SharedPlayerKey> keychainKey(const std::string &service)
    {
        return test::awaitBlocking(SharedKeyKeychainStore(service).load(account.key()));
    }

    // Waits until the attach task sleeps, then moves its clock on.
    void advanceAttachClock(Clock::Duration step)
    {
        ASSERT_TRUE(runEventsUntil([&] { return attachClock.pendingAlarms() > 0; }));
        attachClock.advance(step);
        test::turnEvents();
    }

    // A new name at each call keeps a key saved by one test or table row from being found by
    // another in the same Secret Service.
    static std::string uniqueService()
    {
        return "dev.tolvane.ostrel.test-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() +
               ".player-key";
    }

    Account account{QUrl("http://127.0.0.1:9/jf"), std::string("Home"), "user-1", "Anna", "token"};
    // Stays the same within a test unless it is reassigned, so a second session finds the key the
    // first one saved, as after a relaunch.
    std::string keychainService = uniqueService();
    ManualClock attachClock;
    ManualClock hostClock;
    std::shared_ptr<test::FakeKeepAwake> keepAwake = std::make_shared<test::FakeKeepAwake>();
    std::shared_ptr<test::RecordingCommands> commands = std::make_shared<test::RecordingCommands>();
    test::FakeLibraryEdits edits;
    RemoteSettingsModel settings{defaults};
    std::vector<ServerError::Kind> serverErrors;
    std::unique_ptr<RemoteSession> session;
};

// Where the key comes from, by what the keychain and the server hold.
TEST_F(RemoteSessionTest, theKeyComesFromTheKeychainElseTheServerElseANewOne)
{
    const SharedPlayerKey stored = keyOf('k');
    // The test hands this key out solely as the server's answer to storeRemotePlayerKey. Finding
    // it in the session shows that the key the server returns is used, not the one that was sent.
    const SharedPlayerKey made = keyOf('n');
    // keyCalls is the exact list of server calls for a row. In the first row the server has a key
    // too, but the keychain answers first and the list stays empty.
    const struct {
        const char *name;
        bool inKeychain;
        bool onServer;
        std::vector<std::string> keyCalls;
        SharedPlayerKey expected;
    } cases[] = {
        {"keychain", true, true, {}, stored},
        {"server", false, true, {"remotePlayerKey"}, stored},
        {"new", false, false, {"remotePlayerKey", "storeRemotePlayerKey"}, made},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server starts each row with an empty call list, and the new service name below
        // starts it with an empty keychain.
        server = std::make_shared<test::ScriptedMusicServer>();
        makePlayer();
        keychainService = uniqueService();
        if (c.inKeychain)
            test::awaitBlocking(SharedKeyKeychainStore(keychainService).save(stored, account.key()));
        RemoteSettings::setServerID(*defaults, "server-1", account.key());
        server->answer("remotePlayerKey", c.onServer ? std::optional(stored) : std::nullopt);
        server->answer("storeRemotePlayerKey", made);
        startSession();
        ASSERT_TRUE(attached());
        EXPECT_EQ(server->calls(), c.keyCalls); // the server id was remembered: not asked
        EXPECT_EQ(session->host()->key(), c.expected);
        EXPECT_EQ(session->link()->key(), c.expected);
        // Holds for all three rows: a key from the server, old or new, is also saved to the
        // keychain.
        EXPECT_EQ(keychainKey(keychainService), c.expected);
        // The session must end before the next row replaces the player it points to.
        session->stop();
        session.reset();
    }
}

TEST_F(RemoteSessionTest, aFirstAttachAsksForTheServerIdAndRemembersIt)
{
    server->answer("serverID", std::optional<std::string>("server-1"));
    server->answer("remotePlayerKey", std::optional(keyOf('k')));
    startSession();
    ASSERT_TRUE(attached());
    EXPECT_EQ(RemoteSettings::serverID(*defaults, account.key()), "server-1");
    // The tag is derived from the server id and the user id, so it cannot be known before the
    // server id is.
    const std::string tag = remoteAccountTag("server-1", "user-1");
    EXPECT_EQ(session->accountTag(), tag);
    EXPECT_TRUE(player->hasRemoteServices());
    EXPECT_EQ(session->host()->announcement().accountTag, tag);
    EXPECT_EQ(session->host()->announcement().deviceID, settings.deviceID());

    // The next launch uses the remembered id.
    session->stop();
    session.reset();
    startSession();
    ASSERT_TRUE(attached());
    // One call over both launches: the second session read the id from the defaults.
    EXPECT_EQ(server->callCount("serverID"), 1u);
}

TEST_F(RemoteSessionTest, anUnreachableServerIsRetriedAfterGrowingWaitsUntilItAnswers)
{
    server->fail("serverID", ServerError::unreachable());
    startSession();
    // The first attempt runs at once. Waiting for the alarm matters: if the clock moved before the
    // task slept, the wait would be counted from the later time and the steps below would miss it.
    ASSERT_TRUE(runEventsUntil([&] { return session->attempts() == 1 && attachClock.pendingAlarms() > 0; }));
    // Each wait is checked from both sides: 1 ms short of it nothing happens, and the last
    // millisecond starts the next attempt. The three rounds take the count from 1 to 4.
    for (const auto wait : {5s, 10s, 15s}) {
        const int64_t before = session->attempts();
        attachClock.advance(wait - 1ms);
        test::turnEvents();
        EXPECT_EQ(session->attempts(), before) << "retried before " << wait.count() << " s";
        attachClock.advance(1ms);
        ASSERT_TRUE(runEventsUntil([&] { return session->attempts() == before + 1; }));
        ASSERT_TRUE(runEventsUntil([&] { return attachClock.pendingAlarms() > 0; }));
    }
    EXPECT_FALSE(session->isAttached());
    EXPECT_FALSE(player->hasRemoteServices()); // nothing was built
    // An unreachable server is retried quietly; it does not reach onServerError.
    EXPECT_TRUE(serverErrors.empty());

    // The server is back: the next attempt (after 20 s) attaches, and no further one follows.
    server->stopFailing("serverID");
    server->answer("serverID", std::optional<std::string>("server-1"));
    server->answer("remotePlayerKey", std::optional(keyOf('k')));
    attachClock.advance(20s);
    ASSERT_TRUE(attached());
    EXPECT_EQ(session->attempts(), 5);
    // Far longer than the waits so far, so a retry still pending after the attach would show up in
    // the count.
    attachClock.advance(600s);
    test::turnEvents();
    EXPECT_EQ(session->attempts(), 5);
    EXPECT_TRUE(player->hasRemoteServices());
}

TEST_F(RemoteSessionTest, unauthorizedIsReportedOncePerAttempt)
{
    // From the server-id request: at once.
    server->fail("serverID", ServerError::unauthorized());
    startSession();
    // The pending alarm shows that the session goes on to wait for another attempt even after an
    // unauthorized answer.
    ASSERT_TRUE(runEventsUntil([&] { return session->attempts() == 1 && attachClock.pendingAlarms() > 0; }));
    EXPECT_EQ(serverErrors, std::vector<ServerError::Kind>{ServerError::Kind::unauthorized});
    session->stop();
    session.reset();
    serverErrors.clear();

    // From the key request: from a posted call.
    RemoteSettings::setServerID(*defaults, "server-1", account.key());
    server->fail("remotePlayerKey", ServerError::unauthorized());
    startSession();
    ASSERT_TRUE(runEventsUntil([&] { return !serverErrors.empty(); }));
    // Gives a second report of the same failure time to arrive before the list is compared.
    test::turnEvents();
    EXPECT_EQ(serverErrors, std::vector<ServerError::Kind>{ServerError::Kind::unauthorized});
    EXPECT_EQ(session->attempts(), 1);
    // A failed request is not taken to mean that the server has no key, so no new key is made and
    // stored.
    EXPECT_EQ(server->callCount("storeRemotePlayerKey"), 0u);
    EXPECT_FALSE(session->isAttached());
}

TEST_F(RemoteSessionTest, stoppingDuringARetryWaitEndsIt)
{
    server->fail("serverID", ServerError::unreachable());
    startSession();
    ASSERT_TRUE(runEventsUntil([&] { return attachClock.pendingAlarms() > 0; }));
    session->stop();
    // From here an attempt would succeed, so a retry that outlived stop() would be seen as an
    // attached session. The 120 s below are well past the first wait of 5 s.
    server->answer("serverID", std::optional<std::string>("server-1"));
    server->answer("remotePlayerKey", std::optional(keyOf('k')));
    attachClock.advance(120s);
    test::turnEvents();
    EXPECT_EQ(session->attempts(), 1);
    EXPECT_FALSE(session->isAttached());
}

TEST_F(RemoteSessionTest, stoppingWhileTheServerIsAskedBuildsNothing)
{
    server->hold("serverID");
    server->answer("serverID", std::optional<std::string>("server-1"));
    server->answer("remotePlayerKey", std::optional(keyOf('k')));
    startSession();
    // Makes sure the request is really under way, so that stop() falls between the question and
    // its answer.
    ASSERT_TRUE(runEventsUntil([&] { return server->waitingCount("serverID") == 1; }));
    session->stop();
    // The answer arrives after stop(); the attach must not carry on from it and build the host and
    // link.
    server->release("serverID");
    test::turnEvents();
    EXPECT_FALSE(session->isAttached());
    EXPECT_FALSE(player->hasRemoteServices());
}

TEST_F(RemoteSessionTest, aRefreshedKeyRestartsTheListenerOnlyWhenItChanged)
{
    settings.setAvailable(true);
    RemoteSettings::setServerID(*defaults, "server-1", account.key());
    server->answer("remotePlayerKey", std::optional(keyOf('k')));
    startSession();
    ASSERT_TRUE(attached());
    RemotePlayerHost *host = session->host();
    // The listener can exist before it has a port, so both are waited for.
    ASSERT_TRUE(runEventsUntil([&] { return host->listener() && host->listener()->port() != 0; }));
    // Kept to compare identity: the same pointer later means the listener was not restarted.
    const RemotePlayerServer *first = host->listener();

    // The server returns the key already in use, so the running listener is left alone.
    EXPECT_EQ(test::awaitBlocking(session->refreshKey()), keyOf('k'));
    EXPECT_EQ(host->listener(), first);

    server->answer("remotePlayerKey", std::optional(keyOf('m')));
    EXPECT_EQ(test::awaitBlocking(session->refreshKey()), keyOf('m'));
    EXPECT_EQ(host->key(), keyOf('m'));
    // The changed key brings a new listener, which again needs time to get its port.
    ASSERT_TRUE(runEventsUntil([&] { return host->listener() && host->listener()->port() != 0; }));
    EXPECT_NE(host->listener(), first);
    EXPECT_EQ(keychainKey(keychainService), keyOf('m'));
    // The keychain was skipped: both refreshes asked the server.
    EXPECT_EQ(server->callCount("remotePlayerKey"), 3u);
}

} // namespace
} // namespace ostrel

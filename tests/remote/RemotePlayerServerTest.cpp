// The player server against raw controllers on 127.0.0.1: the state sent on connecting, the command
// queue (age, version, order, refusals, back-pressure), pushes, and the bounds held against strangers
// (handshake time-out, connection limit, oversized frames, another key).
#include "OstrelRemote/RemotePlayerServer.h"
#include "OstrelPlatform/async/LatestValue.h"
#include "RemoteTestSupport.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using test::keyOf;
using test::moveClock;
using test::runEventsUntil;

using test::RawController;

// Next carries no value, so the tests that use it tell commands apart by the request id they are
// sent with.
PlayerCommand commandSentAt(Date sentAt, int64_t version = 1)
{
    return PlayerCommand{version, {PlayerCommand::Action::Next{}}, sentAt};
}

// Runs a real server on a loopback port whose commands all end in handle(). A test steers that
// handler through gateOpen and refuse and reads from handled what got through. startServer() has
// to come before controller(), because port is 0 until then.
class RemotePlayerServerTest : public ::testing::Test {
protected:
    RemotePlayerServerTest() { announcement = RemoteAnnouncement{"Kitchen", QUuid::createUuid(), 1, "ACCT"}; }
    ~RemotePlayerServerTest() override
    {
        // A command may still be waiting in handle(), which holds bare pointers to gateOpen and
        // handled. Opening the gate, dropping the server and turning the event loop here lets it
        // end while those members still exist.
        gateOpen.set(true);
        server.reset();
        test::turnEvents();
    }

    RemotePlayerServer &startServer(RemotePlayerServer::Config config = {})
    {
        // These three settings are forced whatever the caller passes; the rest of the config is
        // left to the test.
        config.advertise = false;
        config.listenAddress = QHostAddress::LocalHost;
        config.bootClock = &bootClock;
        // The lambda reads refuse anew for each command, so a test can change it after the server
        // has started.
        server = std::make_unique<RemotePlayerServer>(
            announcement, keyOf('k'),
            [this](PlayerCommand command) { return handle(std::move(command), &gateOpen, &handled, refuse); }, config);
        // The port is known once start() has finished, hence the blocking wait before any
        // controller connects.
        port = test::awaitBlockingValue(server->start());
        return *server;
    }

    // Waits behind the gate, then answers with a state carrying a foreign device ID (the server stamps its own).
    static QCoro::Task<std::optional<PlayerState>> handle(PlayerCommand command, LatestValue<bool> *gate,
                                                          std::vector<PlayerCommand> *handled, bool refuse)
    {
        // The wait comes before the recording, so a command held at the gate is not yet in
        // handled.
        co_await gate->waitUntil([](const bool &open) { return open; });
        handled->push_back(command);
        if (refuse)
            co_return std::nullopt;
        co_return test::stateOf(QUuid::createUuid());
    }

    // Returns once the first message is in, so received[0] is the state sent on connecting and
    // answers begin at index 1. That state passes through handle() as well: the gate must be open
    // and refuse false when this is called, and handled grows by one entry for it.
    std::unique_ptr<RawController> controller()
    {
        auto made = std::make_unique<RawController>(port, keyOf('k'));
        EXPECT_TRUE(runEventsUntil([&] { return made->ready && !made->received.empty(); }));
        return made;
    }

    // Declared before server, which keeps a pointer to it, so it is also destroyed later.
    ManualClock bootClock;
    RemoteAnnouncement announcement;
    LatestValue<bool> gateOpen{true};
    std::vector<PlayerCommand> handled;
    bool refuse = false;
    std::unique_ptr<RemotePlayerServer> server;
    uint16_t port = 0;
};

TEST_F(RemotePlayerServerTest, aControllerGetsTheStateOnConnectingWithThisDevicesID)
{
    startServer();
    auto first = controller();
    ASSERT_EQ(first->received.size(), 1u);
    const auto *state = std::get_if<RemoteMessage::State>(&first->received[0].value);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->_0.deviceID, announcement.deviceID);
    // The state sent on connecting is fetched from the handler with an askForState command, which
    // is why handled is not empty although the controller sent nothing.
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].action.kind(), PlayerCommand::Action::Kind::askForState);
    EXPECT_EQ(server->controllerCount(), 1u);
}

TEST_F(RemotePlayerServerTest, onlyFreshCommandsOfVersionOneAreAnswered)
{
    startServer();
    auto client = controller();
    const Date now = Date::now();
    // Together with id 42 this brackets the age limit: a stamp 11 back is dropped, one 9 back is
    // answered.
    client->send(1, commandSentAt(now + -11));            // too old
    client->send(2, commandSentAt(now, 2));               // another version
    client->connection->send(RemoteMessage::rejected(3)); // not a command
    client->send(42, commandSentAt(now + -9));            // old, but not too old
    client->send(43, commandSentAt(now + 30));            // stamped in the future
    // Three messages are the connecting state plus the replies to 42 and 43. The further turns
    // give a wrongly sent answer time to show up before the count is checked. The dropped messages
    // get no rejection, and they do not cost the controller its connection.
    ASSERT_TRUE(runEventsUntil([&] { return client->received.size() >= 3; }));
    test::turnEvents();
    ASSERT_EQ(client->received.size(), 3u);
    const auto *first = std::get_if<RemoteMessage::Reply>(&client->received[1].value);
    const auto *second = std::get_if<RemoteMessage::Reply>(&client->received[2].value);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->id.value, 42u);
    EXPECT_EQ(first->_1.deviceID, announcement.deviceID);
    EXPECT_EQ(second->id.value, 43u);
}

TEST_F(RemotePlayerServerTest, aRefusedCommandIsRejected)
{
    startServer();
    auto client = controller();
    // Set after controller(), since the askForState command of the connection would be refused
    // too.
    refuse = true;
    client->send(5, commandSentAt(Date::now()));
    ASSERT_TRUE(runEventsUntil([&] { return client->received.size() == 2; }));
    EXPECT_EQ(client->received[1], RemoteMessage::rejected(5));
}

TEST_F(RemotePlayerServerTest, commandsRunOneAfterAnotherInOrder)
{
    startServer();
    auto client = controller();
    // Closed after controller(), which needs the gate open to receive its first state.
    gateOpen.set(false);
    client->send(1, PlayerCommand{1, {PlayerCommand::Action::SetShuffle{true}}, Date::now()});
    client->send(2, PlayerCommand{1, {PlayerCommand::Action::SetShuffle{false}}, Date::now()});
    // The running command has left the queue and sits at the gate, so two sent commands give a
    // count of 1. The single handled entry is still the askForState from connecting.
    ASSERT_TRUE(runEventsUntil([&] { return server->queuedCommands() == 1; })); // one waits, one runs
    EXPECT_EQ(handled.size(), 1u);
    gateOpen.set(true);
    ASSERT_TRUE(runEventsUntil([&] { return client->received.size() == 3; }));
    ASSERT_EQ(handled.size(), 3u);
    EXPECT_EQ(handled[1].action, PlayerCommand::Action{PlayerCommand::Action::SetShuffle{true}});
    EXPECT_EQ(handled[2].action, PlayerCommand::Action{PlayerCommand::Action::SetShuffle{false}});
    EXPECT_EQ(std::get<RemoteMessage::Reply>(client->received[1].value).id.value, 1u);
    EXPECT_EQ(std::get<RemoteMessage::Reply>(client->received[2].value).id.value, 2u);
}

TEST_F(RemotePlayerServerTest, aConnectionIsNotReadWhileThirtyTwoCommandsWait)
{
    startServer();
    auto client = controller();
    gateOpen.set(false);
    // Well over the limit of 32, so that a part of the commands has to stay unread.
    for (uint64_t id = 1; id <= 100; ++id)
        client->send(id, commandSentAt(Date::now()));
    ASSERT_TRUE(runEventsUntil([&] { return server->queuedCommands() >= 32; }));
    // The wait above ends as soon as 32 is reached; these turns give the server the chance to read
    // on and exceed it.
    test::turnEvents(200);
    EXPECT_EQ(server->queuedCommands(), 32u);
    gateOpen.set(true);
    // The connecting state plus 100 replies: commands held back by the limit are delayed, not
    // lost.
    ASSERT_TRUE(runEventsUntil([&] { return client->received.size() == 101; }));
    EXPECT_EQ(std::get<RemoteMessage::Reply>(client->received.back().value).id.value, 100u);
}

TEST_F(RemotePlayerServerTest, broadcastReachesEveryControllerWithThisDevicesID)
{
    startServer();
    auto first = controller();
    auto second = controller();
    server->broadcast(test::stateOf(QUuid::createUuid(), 1, "Pushed"));
    ASSERT_TRUE(runEventsUntil([&] { return first->received.size() == 2 && second->received.size() == 2; }));
    for (const auto *client : {first.get(), second.get()}) {
        const auto &state = std::get<RemoteMessage::State>(client->received[1].value)._0;
        EXPECT_EQ(state.playerName, "Pushed");
        EXPECT_EQ(state.deviceID, announcement.deviceID);
    }

    RemoteAnnouncement renamed = announcement;
    renamed.deviceID = QUuid::createUuid();
    // The ID is stamped at the time of the push, so controllers already connected see the new one
    // without connecting again.
    server->announce(renamed);
    server->broadcast(test::stateOf(QUuid::createUuid()));
    ASSERT_TRUE(runEventsUntil([&] { return first->received.size() == 3; }));
    EXPECT_EQ(std::get<RemoteMessage::State>(first->received[2].value)._0.deviceID, renamed.deviceID);

    server->stop();
    ASSERT_TRUE(runEventsUntil([&] { return first->closed && second->closed; }));
    EXPECT_EQ(server->controllerCount(), 0u);
}

TEST_F(RemotePlayerServerTest, aHandshakeThatDoesNotFinishIsDroppedAfterFiveSeconds)
{
    startServer();
    // A plain TCP socket that never begins the TLS handshake. It counts in connectionCount() from
    // the moment it is accepted.
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(runEventsUntil([&] { return server->connectionCount() == 1; }));
    // 4900 ms leaves the connection open and the next 100 ms reach exactly 5 s, all on the manual
    // clock.
    moveClock(bootClock, 4900ms);
    EXPECT_EQ(silent.state(), QAbstractSocket::ConnectedState);
    moveClock(bootClock, 100ms);
    ASSERT_TRUE(runEventsUntil([&] { return silent.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(runEventsUntil([&] { return server->connectionCount() == 0; }));
}

TEST_F(RemotePlayerServerTest, atMostSixteenConnectionsAtOnce)
{
    startServer();
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    // None of these sockets starts a handshake, yet each takes a place: the limit counts
    // connections, not controllers. The boot clock stands still, so the handshake time-out does
    // not free places meanwhile.
    for (int i = 0; i < 16; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        sockets.back()->connectToHost(QHostAddress::LocalHost, port);
    }
    ASSERT_TRUE(runEventsUntil([&] { return server->connectionCount() == 16; }));
    QTcpSocket extra;
    extra.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(runEventsUntil([&] { return extra.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(server->connectionCount(), 16u);
    sockets.clear();
    ASSERT_TRUE(runEventsUntil([&] { return server->connectionCount() == 0; }));
    auto client = controller(); // room again
    EXPECT_EQ(server->controllerCount(), 1u);
}

TEST_F(RemotePlayerServerTest, anOversizedFrameHeaderClosesTheConnection)
{
    startServer();
    auto client = controller();
    // No payload follows these bytes, so the server has to close on the header alone instead of
    // waiting for the rest.
    client->connection->sendFrame(QByteArray::fromHex("01000001"));
    ASSERT_TRUE(runEventsUntil([&] { return client->closed.has_value(); }));
    EXPECT_TRUE(runEventsUntil([&] { return server->connectionCount() == 0; }));
}

TEST_F(RemotePlayerServerTest, anotherKeyFailsTheHandshake)
{
    startServer();
    // Built directly because controller() waits for a ready connection, which this key never
    // gives.
    RawController stranger(port, keyOf('x'));
    ASSERT_TRUE(runEventsUntil([&] { return stranger.closed.has_value(); }));
    EXPECT_EQ(stranger.closed, FramedConnection::Close::tlsFailure);
    EXPECT_FALSE(stranger.ready);
    EXPECT_TRUE(runEventsUntil([&] { return server->connectionCount() == 0; }));
    // Not even askForState ran: the handler is reached after the handshake, not before.
    EXPECT_TRUE(handled.empty());
}

// A controller that hangs up during the handshake, or speaks another TLS version or suite with the
// right key, is refused, and only a controller with another key makes the owner fetch the key again.
TEST_F(RemotePlayerServerTest, aPeerThatHangsUpOrSpeaksAnotherTLSIsRefusedWithoutAKeyFailure)
{
    startServer();
    int failures = 0;
    QObject::connect(server.get(), &RemotePlayerServer::handshakeFailed, [&failures] { ++failures; });
    for (const test::OddTLS &odd : test::oddPeers()) {
        SCOPED_TRACE(odd.name);
        {
            // The inner block destroys the peer before the server is expected to be back at no
            // connections.
            test::OddController peer(port, odd, keyOf('k'));
            ASSERT_TRUE(runEventsUntil([&] { return peer.ended; }));
            EXPECT_FALSE(peer.encrypted);
        }
        EXPECT_TRUE(runEventsUntil([&] { return server->connectionCount() == 0; }));
        // Lets a late handshakeFailed arrive before the counter is checked.
        test::turnEvents();
        EXPECT_EQ(server->controllerCount(), 0u);
        EXPECT_EQ(failures, 0);
    }
    EXPECT_TRUE(handled.empty());
    // The counterpart to the zeros above: a wrong key does raise the same counter, so the signal
    // is connected and working.
    RawController stranger(port, keyOf('x'));
    ASSERT_TRUE(runEventsUntil([&] { return stranger.closed.has_value(); }));
    EXPECT_TRUE(runEventsUntil([&] { return failures == 1; }));
}

TEST_F(RemotePlayerServerTest, aSecondStartClosesTheFirstListener)
{
    startServer();
    const uint16_t first = port;
    // Called on the running server, because startServer() would build a new one. The new port is
    // stored so that controller() connects to the second listener.
    port = test::awaitBlockingValue(server->start());
    EXPECT_EQ(server->port(), port);
    QTcpSocket old;
    old.connectToHost(QHostAddress::LocalHost, first);
    ASSERT_TRUE(runEventsUntil([&] { return old.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(server->connectionCount(), 0u);
    auto client = controller();
    EXPECT_EQ(server->controllerCount(), 1u);
}

} // namespace
} // namespace ostrel

// The controller's link against a raw player on 127.0.0.1, time on a manual clock: command ids, reply
// time-outs, rejections, foreign versions, liveness, reconnects, the one key refresh, and frames that are
// junk or too large.
#include "OstrelRemote/NetworkRemotePlayerLink.h"
#include "RemoteTestSupport.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using test::FakePlayer;
using test::launch;
using test::linkErrorOf;
using test::moveClock;
using test::runEventsUntil;
using Kind = RemoteLinkError::Kind;

PlayerCommand commandOf(PlayerCommand::Action action)
{
    // The send date comes from the real clock, not from the manual clock that drives the link's
    // timers.
    return PlayerCommand{remoteProtocolVersion, std::move(action), Date::now()};
}
PlayerCommand next()
{
    return commandOf({PlayerCommand::Action::Next{}});
}

// Holds one link under test and the fake player it talks to. A test calls makeLink() first and
// usually connectNow() after it. The link's time-outs and reconnect delays run on the manual
// clock, so they come due when a test moves it.
class RemoteLinkTest : public ::testing::Test {
protected:
    // The player's key matches makeLink()'s default, so handshakes succeed unless a test passes
    // another key.
    RemoteLinkTest() : player(test::keyOf('k'), QUuid::createUuid()) {}

    // Replaces the link and starts a collector for its events. The lookup reads endpointKnown and
    // endpointPort at each call, so a test can change where the player seems to be after the link
    // exists.
    NetworkRemotePlayerLink &makeLink(SharedPlayerKey key = test::keyOf('k'),
                                      NetworkRemotePlayerLink::RefreshKey refresh = {})
    {
        link = std::make_unique<NetworkRemotePlayerLink>(
            std::move(key), "ACCT", std::move(refresh),
            [this](const QUuid &id) -> std::optional<RemoteEndpoint> {
                // Noted before the checks, so attempts that find no endpoint are counted too.
                lookups.push_back(clock.now());
                // An id other than the fake player's has no endpoint, which is how tests get a
                // peer that cannot be reached.
                if (!endpointKnown || id != player.deviceID())
                    return std::nullopt;
                return RemoteEndpoint{QHostAddress::LocalHost, endpointPort != 0 ? endpointPort : player.port()};
            },
            &clock);
        collect(link->events(), collected, stopCollecting.token());
        return *link;
    }

    // Connects with generation 7, the number that later events are expected to carry. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void connectNow()
    {
        auto connected = launch(link->connectTo(player.deviceID(), 7));
        ASSERT_TRUE(test::finishes(connected));
        ASSERT_FALSE(connected->error);
    }

    template <typename T>
    void waitFor(const std::shared_ptr<test::Outcome<T>> &outcome)
    {
        ASSERT_TRUE(test::finishes(outcome));
    }

    // Every event published since the last call.
    std::vector<RemoteLinkEvent> takeEvents()
    {
        // Lets the collector take in what is already published. The exchange then empties the
        // vector in place, so the collector goes on appending to the same one.
        test::turnEvents();
        return std::exchange(*collected, {});
    }

    // Static, with its parameters by value: the coroutine frame owns the stream, a share of the
    // vector and the token, so it does not depend on the fixture or on the link variable being
    // replaced.
    static QCoro::Task<void> collect(RemotePlayerLink::EventStream stream,
                                     std::shared_ptr<std::vector<RemoteLinkEvent>> into, CancelToken token)
    {
        // The loop ends in one of two ways: the stream runs out and next() gives an empty
        // optional, or the token is cancelled and the exception is swallowed here.
        try {
            while (auto event = co_await stream.next(token))
                into->push_back(std::move(*event));
        } catch (const CancellationError &) {
        }
    }

    ~RemoteLinkTest() override
    {
        // The order matters: the collector is told to stop, then the link goes, then the event
        // loop turns once more while the clock and the player still exist for the tasks that are
        // finishing.
        stopCollecting.cancel();
        link.reset();
        test::turnEvents(); // lets the collector and every launched task end
    }

    // Declared before the link, which keeps a pointer to it, and so destroyed after it.
    ManualClock clock;
    FakePlayer player;
    bool endpointKnown = true;
    uint16_t endpointPort = 0; // where the player is said to be; 0: the fake player
    std::unique_ptr<NetworkRemotePlayerLink> link;
    // Shared with the collector coroutine, which appends to it.
    std::shared_ptr<std::vector<RemoteLinkEvent>> collected = std::make_shared<std::vector<RemoteLinkEvent>>();
    CancelSource stopCollecting;
    std::vector<Clock::Duration> lookups; // when the link asked where the player is (one per attempt)
};

TEST_F(RemoteLinkTest, idsCountUpAcrossAReconnect)
{
    makeLink();
    connectNow();
    for (int i = 0; i < 2; ++i) {
        auto sent = launch(link->send(next(), player.deviceID()));
        waitFor(sent);
        ASSERT_TRUE(sent->value);
    }
    player.abortAll();
    // The break has to be noticed first; only then is there a reconnect delay for the clock to run
    // out.
    ASSERT_TRUE(runEventsUntil([&] { return link->isWaitingToReconnect(player.deviceID()); }));
    // The first reconnect comes after 0.5 s.
    moveClock(clock, 500ms);
    ASSERT_TRUE(runEventsUntil([&] { return link->isReady(player.deviceID()); }));
    auto third = launch(link->send(next(), player.deviceID()));
    waitFor(third);
    EXPECT_TRUE(third->value);
    // The count does not belong to the connection: a counter restarted by the reconnect would give
    // 1, 2, 1.
    EXPECT_EQ(player.commandIDs(), (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(player.connectionsAccepted, 2);
}

TEST_F(RemoteLinkTest, sendWithoutAReadyConnectionIsNotDelivered)
{
    makeLink();
    auto never = launch(link->send(next(), QUuid::createUuid()));
    // Checked without turning the event loop: a send to an unknown peer fails within the call
    // itself.
    ASSERT_TRUE(never->done);
    EXPECT_EQ(linkErrorOf(*never), Kind::notDelivered);

    auto connecting = launch(link->connectTo(player.deviceID(), 1));
    // The connection is still being set up. The command is refused and not kept for later, which
    // is why the player has seen none even once the connection is ready.
    auto early = launch(link->send(next(), player.deviceID()));
    ASSERT_TRUE(early->done);
    EXPECT_EQ(linkErrorOf(*early), Kind::notDelivered);
    waitFor(connecting);
    EXPECT_TRUE(player.commandIDs().empty());
}

TEST_F(RemoteLinkTest, aReplyOverdueAbortsTheConnectionAndFailsEveryWaitingCommand)
{
    makeLink();
    connectNow();
    // The player still records the command but sends nothing back.
    player.answer = [](uint64_t, const PlayerCommand &) { return std::nullopt; };
    auto first = launch(link->send(next(), player.deviceID()));
    // Makes sure the first command has arrived before time moves, so the two sends lie one second
    // apart on the manual clock.
    ASSERT_TRUE(runEventsUntil([&] { return player.commandIDs().size() == 1; }));
    moveClock(clock, 1s);
    auto second = launch(link->send(next(), player.deviceID()));
    ASSERT_TRUE(runEventsUntil([&] { return player.commandIDs().size() == 2; }));
    // The first command is now 4.9 s old, just inside its time-out of 5 s. The next step makes it
    // 5.05 s, while the second is at 4.05 s.
    moveClock(clock, 3900ms);
    EXPECT_FALSE(first->done);
    moveClock(clock, 150ms);
    waitFor(first);
    EXPECT_EQ(linkErrorOf(*first), Kind::timedOut);
    // The second one's own time-out lies 1 s later; the abort ends it now.
    waitFor(second);
    EXPECT_EQ(linkErrorOf(*second), Kind::timedOut);
    // An overdue reply costs the connection but not the peer, which reconnects after the usual
    // first delay.
    ASSERT_TRUE(runEventsUntil([&] { return link->isWaitingToReconnect(player.deviceID()); }));
    moveClock(clock, 500ms);
    EXPECT_TRUE(runEventsUntil([&] { return link->isReady(player.deviceID()); }));
}

TEST_F(RemoteLinkTest, answersOtherThanAStateOfVersionOne)
{
    struct Case {
        const char *name;
        // Gets the command's id and the player's device id, and gives the message the player
        // answers with.
        std::function<std::optional<RemoteMessage>(uint64_t, QUuid)> answer;
        Kind expected;
    };
    const std::vector<Case> cases{
        {"rejected", [](uint64_t id, QUuid) { return RemoteMessage::rejected(id); }, Kind::notDelivered},
        {"reply of version 2",
         [](uint64_t id, QUuid device) { return RemoteMessage::reply(id, test::stateOf(device, 2)); }, Kind::timedOut},
    };
    makeLink();
    connectNow();
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        player.answer = [&](uint64_t id, const PlayerCommand &) { return test.answer(id, player.deviceID()); };
        auto sent = launch(link->send(next(), player.deviceID()));
        // The test moves no time here, so the error comes from the answer itself. A rejection
        // counts as not delivered; a reply of another version ends as timed out without the 5 s
        // having to pass.
        waitFor(sent);
        EXPECT_EQ(linkErrorOf(*sent), test.expected);
        EXPECT_TRUE(link->isReady(player.deviceID())); // the connection stays
    }
}

TEST_F(RemoteLinkTest, statePushesOfVersionOneBecomeEventsWithTheGeneration)
{
    makeLink();
    connectNow();
    auto again = launch(link->connectTo(player.deviceID(), 9));
    ASSERT_TRUE(again->done); // ready: returns at once, only the generation changes
    // Sent ahead of the good state on the same connection. Once "Den" has arrived this one has
    // been read as well, so a single event shows that version 2 was dropped.
    player.sendToCurrent(RemoteMessage::state(test::stateOf(player.deviceID(), 2)));
    player.sendToCurrent(RemoteMessage::state(test::stateOf(player.deviceID(), 1, "Den")));
    ASSERT_TRUE(runEventsUntil([&] { return !collected->empty(); }));
    const auto events = takeEvents();
    ASSERT_EQ(events.size(), 1u);
    const auto &received = std::get<RemoteLinkEvent::State>(events[0].value)._0;
    EXPECT_EQ(received.state.playerName, "Den");
    // The generation of the second connectTo(), not the 7 the connection was opened with.
    EXPECT_EQ(received.generation, 9);
    EXPECT_EQ(received.deviceID, player.deviceID());
}

TEST_F(RemoteLinkTest, junkFramesAreDroppedOneByOne)
{
    makeLink();
    connectNow();
    // frameOf() already includes the length header, so its bytes can be joined to those from
    // makeFrame().
    const QByteArray good =
        *FramedConnection::frameOf(RemoteMessage::state(test::stateOf(player.deviceID(), 1, "Den")));
    // Each bad payload sits in a properly cut frame: text that is no JSON, nothing at all, and two
    // cases at once. The reader stays in step, so the good frame behind them still comes through.
    player.sendRawToCurrent(makeFrame("not json") + makeFrame("") + makeFrame(R"({"state":{},"reply":{}})") + good);
    std::vector<RemoteLinkEvent> seen;
    ASSERT_TRUE(runEventsUntil([&] { return !collected->empty(); }));
    test::turnEvents();
    seen = takeEvents();
    ASSERT_EQ(seen.size(), 1u);
    const auto &state = std::get<RemoteLinkEvent::State>(seen[0].value)._0;
    EXPECT_EQ(state.state.playerName, "Den");
    EXPECT_EQ(state.generation, 7);
    EXPECT_EQ(state.accountTag, "ACCT");
    EXPECT_TRUE(link->isReady(player.deviceID()));
}

TEST_F(RemoteLinkTest, anOversizedFrameHeaderClosesTheConnection)
{
    makeLink();
    connectNow();
    const QByteArray good = *FramedConnection::frameOf(RemoteMessage::state(test::stateOf(player.deviceID())));
    // 0x01000001 is 16777217, one byte over the bound of 16 MiB. After such a header there is no
    // telling where the next frame starts, so the connection cannot go on.
    player.sendRawToCurrent(good + QByteArray::fromHex("01000001"));
    ASSERT_TRUE(runEventsUntil([&] { return !link->isReady(player.deviceID()); }));
    EXPECT_TRUE(takeEvents().empty()); // not even the frame before it
}

TEST_F(RemoteLinkTest, aCommandTooLargeForAFrameFailsAtOnce)
{
    makeLink();
    connectNow();
    std::vector<Track> tracks(1);
    // The title alone fills the whole bound; the JSON around it takes the payload over.
    tracks[0].setTitle(std::string(remoteFrameMaxPayloadBytes, 'x'));
    auto sent = launch(link->send(commandOf({PlayerCommand::Action::AddToQueue{tracks}}), player.deviceID()));
    ASSERT_TRUE(sent->done);
    EXPECT_EQ(linkErrorOf(*sent), Kind::notDelivered);
    auto after = launch(link->send(next(), player.deviceID()));
    waitFor(after);
    EXPECT_TRUE(after->value);
    // The refused command took no number, so the next one gets id 1.
    EXPECT_EQ(player.commandIDs(), (std::vector<uint64_t>{1})); // no id was used up
}

TEST_F(RemoteLinkTest, aSilentPlayerIsAskedOnceThenLost)
{
    makeLink();
    connectNow();
    player.answer = [](uint64_t, const PlayerCommand &) { return std::nullopt; };
    // Silence is measured from the last message heard. At 2.9 s nothing happens yet; at 3.6 s the
    // link has asked for a state; at 4.6 s it has not asked again; at 5.1 s the player counts as
    // lost.
    moveClock(clock, 2900ms);
    EXPECT_TRUE(player.commandIDs().empty());
    moveClock(clock, 700ms);
    ASSERT_TRUE(runEventsUntil([&] { return player.commandIDs().size() == 1; }));
    moveClock(clock, 1000ms);
    EXPECT_EQ(player.commandIDs().size(), 1u); // once per stretch of silence
    EXPECT_TRUE(takeEvents().empty());
    moveClock(clock, 500ms); // 5.1 s
    const auto events = takeEvents();
    ASSERT_EQ(events.size(), 1u);
    // The loss is published before any reconnect is tried, and it is the only event of the whole
    // silence.
    EXPECT_EQ(events[0], RemoteLinkEvent::reachability(player.deviceID(), RemoteReachability::notReachable));
    ASSERT_TRUE(runEventsUntil([&] { return link->isWaitingToReconnect(player.deviceID()); }));

    // Back: the reconnect is ready, and the first message makes the player reachable again.
    player.answer = [this](uint64_t id, const PlayerCommand &) {
        return std::optional(RemoteMessage::reply(id, test::stateOf(player.deviceID())));
    };
    moveClock(clock, 500ms);
    ASSERT_TRUE(runEventsUntil([&] { return link->isReady(player.deviceID()); }));
    player.sendToCurrent(RemoteMessage::state(test::stateOf(player.deviceID())));
    std::vector<RemoteLinkEvent> seen;
    ASSERT_TRUE(runEventsUntil([&] { return collected->size() >= 2; }));
    seen = takeEvents();
    // Both events come from one message, and their order is fixed: first that the player is
    // reachable, then the state it sent.
    EXPECT_EQ(seen[0], RemoteLinkEvent::reachability(player.deviceID(), RemoteReachability::reachable));
    EXPECT_EQ(seen[1].kind(), RemoteLinkEvent::Kind::state);
}

TEST_F(RemoteLinkTest, anAnsweredAskIsPublishedAsState)
{
    makeLink();
    connectNow();
    // Just past the 3 s of silence after which the link asks. The fake player answers by itself
    // here, and the reply comes out as an ordinary state event.
    moveClock(clock, 3100ms);
    std::vector<RemoteLinkEvent> seen;
    ASSERT_TRUE(runEventsUntil([&] { return !collected->empty(); }));
    test::turnEvents();
    seen = takeEvents();
    ASSERT_EQ(seen[0].kind(), RemoteLinkEvent::Kind::state);
    EXPECT_EQ(std::get<RemoteLinkEvent::State>(seen[0].value)._0.generation, 7);
    moveClock(clock, 2000ms); // the reply refreshed lastHeard: no loss at 5 s
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_TRUE(link->isReady(player.deviceID()));
}

TEST_F(RemoteLinkTest, reconnectsFollowTheGrowingDelay)
{
    makeLink();
    endpointKnown = false; // the player is not seen: every attempt finds no endpoint and re-arms
    const auto start = clock.now();
    auto connecting = launch(link->connectTo(player.deviceID(), 1));
    // The wait for a connection gives up after 5 s, though the attempts go on behind it.
    moveClock(clock, 5s);
    waitFor(connecting);
    EXPECT_EQ(linkErrorOf(*connecting), Kind::notDelivered);
    // 25 s in all. The attempts fall at 0, 0.5, 1.5, 3.5, 7.5, 15.5 and 23.5 s; the next would be
    // due at 31.5 s. That makes seven lookups and six delays, which double up to 8 s and then stay
    // there.
    moveClock(clock, 20s);
    EXPECT_TRUE(link->hasPeer(player.deviceID())); // the peer stays and keeps trying
    std::vector<double> delays;
    for (std::size_t i = 1; i < lookups.size(); ++i)
        delays.push_back(std::chrono::duration<double>(lookups[i] - lookups[i - 1]).count());
    ASSERT_FALSE(lookups.empty());
    EXPECT_EQ(lookups[0], start);
    EXPECT_EQ(delays, (std::vector<double>{0.5, 1, 2, 4, 8, 8}));
}

// Only a handshake that fails on the key spends the peer's key refresh: a player that hangs up during
// the handshake (gone away, or not a player at all) or speaks another TLS version or suite, with the
// right key, is refused and tried again later without fetching the key.
TEST_F(RemoteLinkTest, aPlayerThatHangsUpOrSpeaksAnotherTLSSpendsNoKeyRefresh)
{
    for (const test::OddTLS &odd : test::oddPeers()) {
        SCOPED_TRACE(odd.name);
        test::OddPlayer oddPlayer(odd, test::keyOf('k'));
        // Sends the lookups to the odd player's port, while the link still knows the peer by the
        // fake player's device id.
        endpointPort = oddPlayer.port();
        int refreshes = 0;
        makeLink(test::keyOf('k'), [&refreshes]() -> QCoro::Task<std::optional<SharedPlayerKey>> {
            // A lambda coroutine reaches its captures through the closure, so the closure has to
            // stay alive while the task runs.
            ++refreshes;
            co_return test::keyOf('k');
        });
        auto connecting = launch(link->connectTo(player.deviceID(), 1));
        for (int attempt = 1; attempt <= 2; ++attempt) {
            ASSERT_TRUE(runEventsUntil(
                [&] { return oddPlayer.accepted >= attempt && link->isWaitingToReconnect(player.deviceID()); }));
            // Gives a key refresh, had one been started, the chance to run and be counted.
            test::turnEvents();
            // Reaches past the first delay of 0.5 s, so that the second pass finds a second
            // connection accepted.
            moveClock(clock, 1s);
        }
        EXPECT_EQ(refreshes, 0);
        EXPECT_EQ(oddPlayer.encrypted, 0);
        EXPECT_FALSE(link->isReady(player.deviceID()));
        // Takes the total beyond the 5 s that connectTo() waits.
        moveClock(clock, 5s);
        waitFor(connecting);
        EXPECT_EQ(linkErrorOf(*connecting), Kind::notDelivered);
        // The link goes before this pass's odd player and counter, since its refresh function
        // refers to the counter.
        link.reset();
        test::turnEvents();
    }
}

TEST_F(RemoteLinkTest, aWrongKeyFailsTheHandshakeThenOneRefreshAndTheNextReconnectSucceed)
{
    int refreshes = 0;
    // The link starts with 'w', the player expects 'k', and the refresh delivers 'k'.
    makeLink(test::keyOf('w'), [&refreshes]() -> QCoro::Task<std::optional<SharedPlayerKey>> {
        ++refreshes;
        co_return test::keyOf('k');
    });
    auto connecting = launch(link->connectTo(player.deviceID(), 1));
    ASSERT_TRUE(runEventsUntil([&] { return !player.closes.empty(); }));
    EXPECT_EQ(player.closes[0], FramedConnection::Close::tlsFailure);
    EXPECT_EQ(player.readyConnections, 0);
    test::turnEvents();
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(connecting->done); // a failed connection does not end the wait
    ASSERT_TRUE(runEventsUntil([&] { return link->isWaitingToReconnect(player.deviceID()); }));
    // The fetched key is not tried at once but on the next regular reconnect, 0.5 s later.
    moveClock(clock, 500ms);
    waitFor(connecting);
    EXPECT_FALSE(connecting->error);
    EXPECT_EQ(link->key(), test::keyOf('k'));
}

TEST_F(RemoteLinkTest, keyIsRefreshedOnlyOncePerPeer)
{
    int refreshes = 0;
    makeLink(test::keyOf('w'), [&refreshes]() -> QCoro::Task<std::optional<SharedPlayerKey>> {
        ++refreshes;
        co_return test::keyOf('v'); // wrong again
    });
    auto connecting = launch(link->connectTo(player.deviceID(), 1));
    const QUuid device = player.deviceID();
    for (std::size_t attempt = 2; attempt <= 3; ++attempt) {
        ASSERT_TRUE(runEventsUntil([&] { return link->isWaitingToReconnect(device); }));
        // Moves in steps of 50 ms, for at most 5 s, and stops as soon as the next attempt looks up
        // the endpoint. One large step could run past it into further attempts.
        for (int step = 0; step < 100 && lookups.size() < attempt; ++step)
            moveClock(clock, 50ms);
        ASSERT_EQ(lookups.size(), attempt);
    }
    ASSERT_TRUE(runEventsUntil([&] { return player.closes.size() == 3; }));
    test::turnEvents();
    // Three failed handshakes, one fetch: the second wrong key does not earn another.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(player.readyConnections, 0);
    // The link keeps the fetched key even though it fails as well.
    EXPECT_EQ(link->key(), test::keyOf('v'));
}

TEST_F(RemoteLinkTest, disconnectEndsEveryWaitAndTheTimers)
{
    makeLink();
    connectNow();
    player.answer = [](uint64_t, const PlayerCommand &) { return std::nullopt; };
    auto first = launch(link->send(next(), player.deviceID()));
    auto second = launch(link->send(next(), player.deviceID()));
    const QUuid absent = QUuid::createUuid();
    auto waiting = launch(link->connectTo(absent, 1)); // no endpoint: waits for a reconnect
    // Both commands must have reached the player; otherwise the errors below would concern
    // commands still on their way.
    ASSERT_TRUE(runEventsUntil([&] { return player.commandIDs().size() == 2; }));
    link->disconnectFrom(player.deviceID());
    link->disconnectFrom(absent);
    waitFor(first);
    waitFor(second);
    waitFor(waiting);
    // Commands already sent end as timed out, while the wait that never got a connection ends as
    // not delivered.
    EXPECT_EQ(linkErrorOf(*first), Kind::timedOut);
    EXPECT_EQ(linkErrorOf(*second), Kind::timedOut);
    EXPECT_EQ(linkErrorOf(*waiting), Kind::notDelivered);
    EXPECT_EQ(clock.pendingAlarms(), 0u); // no ticker, time-out or reconnect outlives its peer
    // Longer than the reply time-out and the first reconnect delays, so a leftover timer would
    // show up as an event or as a second connection.
    moveClock(clock, 10s);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(player.connectionsAccepted, 1);
}

} // namespace
} // namespace ostrel

// The link and browser interfaces driven through their shared fakes, as a controller awaits them.
#include "LinkSamples.h"

#include "tests/support/AwaitBlocking.h"
#include "tests/support/FakeRemoteLink.h"

#include <QCoro/QCoroTask>

namespace ostrel {
namespace {

using namespace linksamples;

// The kind a send failed with.
RemoteLinkError::Kind failureOf(QCoro::Task<PlayerState> task)
{
    // The send may fail while the task is awaited, so the wait itself sits inside the try block.
    // Other exception types are not caught here and fail the calling test.
    try {
        (void)test::awaitBlocking(std::move(task));
    } catch (const RemoteLinkError &error) {
        return error.kind();
    }
    ADD_FAILURE() << "no failure";
    // Only satisfies the return type; the test has already been marked as failed.
    return RemoteLinkError::Kind::notDelivered;
}

TEST(RemoteLinkInterfacesTest, sendsAnswerOrFailByTheirKinds)
{
    test::FakeRemotePlayerLink fake;
    RemotePlayerLink &link = fake;
    const PlayerCommand ask{remoteProtocolVersion, {PlayerCommand::Action::AskForState{}}, Date{1}};

    // Nothing is connected yet, so the send fails at once as undelivered.
    EXPECT_EQ(failureOf(link.send(ask, deviceID)), RemoteLinkError::Kind::notDelivered);

    QCoro::waitFor(link.connectTo(deviceID, 3));
    // Answers are used up in order: first a state, then a failure. The third send finds none left
    // and times out.
    fake.answers[deviceID] = {fullState(), RemoteLinkError::Kind::notDelivered};
    EXPECT_EQ(QCoro::waitFor(link.send(ask, deviceID)), fullState());
    EXPECT_EQ(failureOf(link.send(ask, deviceID)), RemoteLinkError::Kind::notDelivered);
    EXPECT_EQ(failureOf(link.send(ask, deviceID)), RemoteLinkError::Kind::timedOut);
    // The send before connecting is counted as well, plus the three after it.
    EXPECT_EQ(fake.sent.size(), 4u);

    link.disconnectFrom(deviceID);
    EXPECT_EQ(failureOf(link.send(ask, deviceID)), RemoteLinkError::Kind::notDelivered);
    EXPECT_EQ(std::string(RemoteLinkError(RemoteLinkError::Kind::timedOut).what()), "RemoteLinkError.timedOut");
}

TEST(RemoteLinkInterfacesTest, everySubscriberGetsEveryEvent)
{
    test::FakeRemotePlayerLink fake;
    RemotePlayerLink &link = fake;
    // Both streams are opened before the pushes. Reading from the first does not consume what the
    // second receives.
    auto first = link.events();
    auto second = link.events();
    const auto state = RemoteLinkEvent::state(ReceivedPlayerState{deviceID, 3, "TAG", minimalState()});
    const auto silent = RemoteLinkEvent::reachability(deviceID, RemoteReachability::notReachable);
    fake.push(state);
    fake.push(silent);
    EXPECT_EQ(QCoro::waitFor(first.next()), state);
    EXPECT_EQ(QCoro::waitFor(first.next()), silent);
    EXPECT_EQ(QCoro::waitFor(second.next()), state);
    EXPECT_NE(state, silent);
}

TEST(RemoteLinkInterfacesTest, browserStreamsStartWithTheCurrentUpdate)
{
    test::FakeRemotePlayers fake;
    RemotePlayers &players = fake;
    const RemotePlayersUpdate kitchen{{{"Kitchen", deviceID, RemoteReachability::reachable, std::nullopt}}, false};
    fake.publish(kitchen);
    {
        // The stream lives only in this block, and leaving the block must bring the open count
        // back to 0.
        auto stream = players.updates();
        EXPECT_EQ(fake.openStreams(), 1);
        // This update was published before the stream was opened, yet a new stream begins with it.
        EXPECT_EQ(QCoro::waitFor(stream->next()), kitchen);
        fake.publish(RemotePlayersUpdate{{}, false});
        fake.publish(RemotePlayersUpdate{{}, true}); // only the newest is delivered
        EXPECT_EQ(QCoro::waitFor(stream->next()), (RemotePlayersUpdate{{}, true}));
    }
    EXPECT_EQ(fake.openStreams(), 0);
}

} // namespace
} // namespace ostrel

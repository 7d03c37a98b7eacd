#pragma once
// A play-on link and a player browser driven by hand, for the controller's tests.
//
// FakeRemoteLink records every connect, disconnect and sent command. A connect succeeds unless its
// device is in failingConnects, or is held (holdConnects) until releaseConnect(). A send is answered
// by `respond` when it gives a reply; otherwise it waits until answer() or fail() settles it (a held
// send that is never settled fails notDelivered when the link goes away).
#include "OstrelCore/link/RemotePlayerLink.h"
#include "OstrelCore/link/RemotePlayers.h"
#include "OstrelPlatform/async/BroadcastStream.h"
#include "OstrelPlatform/async/LatestValue.h"
#include "OstrelPlatform/async/OneShot.h"

#include <functional>
#include <memory>
#include <set>
#include <variant>
#include <vector>

namespace ostrel::test {

// A fixed entry token per number, so that expectations can name entries: 00000000-...-00000000000n.
QUuid entryToken(int n);
std::vector<QUuid> entryTokens(std::initializer_list<int> numbers);

class FakeRemoteLink final : public RemotePlayerLink {
public:
    using Reply = std::variant<PlayerState, RemoteLinkError::Kind>;
    struct Sent {
        PlayerCommand command;
        QUuid device;
    };

    EventStream events() override { return m_events.subscribe(); }
    QCoro::Task<void> connectTo(QUuid deviceID, int64_t generation) override;
    void disconnectFrom(QUuid deviceID) override { disconnects.push_back(deviceID); }
    QCoro::Task<PlayerState> send(PlayerCommand command, QUuid deviceID) override;

    void push(RemoteLinkEvent event) { m_events.send(std::move(event)); }
    // Settles the oldest held send (true when there was one).
    bool answer(PlayerState state) { return settle(Reply(std::move(state))); }
    bool fail(RemoteLinkError::Kind kind) { return settle(Reply(kind)); }
    // Lets the oldest held connect finish, successfully or not.
    bool releaseConnect(bool succeeds);
    size_t heldSends() const { return m_heldSends.size(); }
    size_t heldConnects() const { return m_heldConnects.size(); }
    // The kinds of the sent commands' actions, in order.
    std::vector<PlayerCommand::Action::Kind> sentKinds() const;

    std::function<std::optional<Reply>(const PlayerCommand &, const QUuid &)> respond;
    std::set<QUuid> failingConnects;
    bool holdConnects = false;
    std::vector<std::pair<QUuid, int64_t>> connects;
    std::vector<QUuid> disconnects;
    std::vector<Sent> sent;

private:
    bool settle(Reply reply);
    BroadcastStream<RemoteLinkEvent> m_events;
    std::vector<OneShot<Reply>::Sender> m_heldSends;
    std::vector<OneShot<bool>::Sender> m_heldConnects;
};

class FakeRemotePlayers final : public RemotePlayers {
public:
    std::unique_ptr<RemotePlayersUpdateStream> updates() override;
    void update(RemotePlayersUpdate update) { m_latest.set(std::move(update)); }
    // Streams open now: the browser runs while there is one.
    int openStreams() const { return *m_open; }

private:
    LatestValue<RemotePlayersUpdate> m_latest;
    std::shared_ptr<int> m_open = std::make_shared<int>(0);
};

} // namespace ostrel::test

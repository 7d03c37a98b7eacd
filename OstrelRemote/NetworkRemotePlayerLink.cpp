/*
 * Keeps a connection to each player device it was told to connect to and sends commands over it,
 * matching replies to callers by number. connectTo() creates a peer entry, openConnection() starts
 * its connection, and a close leads through handleClosed() and scheduleReconnect() back to
 * openConnection() until disconnectFrom() removes the entry. A ticker per peer measures silence,
 * asks a quiet player for its state and reports it as not reachable when the silence lasts. Alarms
 * and signals carry IDs instead of peer pointers and look the peer up when they run, since it may
 * be gone or have a new connection by then.
 */
#include "OstrelRemote/NetworkRemotePlayerLink.h"

#include "OstrelCore/link/RemoteSilenceStep.h"
#include "OstrelCore/link/RemoteTiming.h"
#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlatform/async/Post.h"
#include "OstrelPlatform/system/Log.h"

namespace ostrel {

namespace {

// A fraction smaller than one clock tick is cut off, not rounded.
Clock::Duration seconds(double value)
{
    return std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(value));
}

// The fallback clock is a static shared by all links and lives until the program exits. A clock
// passed in must outlive every use of the returned reference.
const Clock &orBootClock(const Clock *clock)
{
    static const BootClock boot;
    return clock ? *clock : boot;
}

} // namespace

// Opens nothing yet. Both callbacks may be empty: without an endpoint lookup each attempt finds no
// address and schedules another, and without a key refresh a refused key is simply tried again.
NetworkRemotePlayerLink::NetworkRemotePlayerLink(SharedPlayerKey key, std::string accountTag, RefreshKey refreshKey,
                                                 EndpointLookup endpoint, const Clock *bootClock, QObject *parent)
    : QObject(parent), m_key(std::move(key)), m_accountTag(std::move(accountTag)), m_refreshKey(std::move(refreshKey)),
      m_endpoint(std::move(endpoint)), m_clock(orBootClock(bootClock))
{}

// Closes the tasks first, then answers every caller still waiting, so that no connectTo() or
// send() stays suspended on a link that is gone.
NetworkRemotePlayerLink::~NetworkRemotePlayerLink()
{
    m_tasks.close();
    // The peers leave the member map before anyone is answered, so a caller that resumes and looks
    // up its device finds nothing instead of changing the map under this loop.
    auto peers = std::exchange(m_peers, {});
    for (auto &[id, peer] : peers) {
        if (peer->connection)
            peer->connection->abort();
        for (auto &[sendID, pending] : peer->pending)
            pending.sender.send(RemoteLinkError::Kind::timedOut);
        for (auto &[waiterID, waiter] : peer->waiters)
            waiter.sender.send(false);
    }
}

RemotePlayerLink::EventStream NetworkRemotePlayerLink::events()
{
    return m_events.subscribe();
}

bool NetworkRemotePlayerLink::isReady(const QUuid &deviceID) const
{
    const auto found = m_peers.find(deviceID);
    return found != m_peers.end() && found->second->isReady;
}

bool NetworkRemotePlayerLink::isWaitingToReconnect(const QUuid &deviceID) const
{
    const auto found = m_peers.find(deviceID);
    return found != m_peers.end() && found->second->reconnectScheduled;
}

// The pointer stays valid while the entry exists, as the map owns each peer through its own
// allocation. Look it up again after a co_await, an event or an outside callback, since each of
// these can lead to disconnectFrom().
NetworkRemotePlayerLink::Peer *NetworkRemotePlayerLink::peerOf(const QUuid &deviceID)
{
    const auto found = m_peers.find(deviceID);
    return found == m_peers.end() ? nullptr : found->second.get();
}

// The deadline is a point in the clock's time, not a delay. The call is posted to this object, and
// once posted it can still run after its alarm was dropped, so each callback has to check that its
// peer or entry still exists.
std::unique_ptr<Clock::Alarm> NetworkRemotePlayerLink::armAt(Clock::Duration deadline, std::function<void()> call)
{
    QPointer<NetworkRemotePlayerLink> self(this);
    return m_clock.armAlarm(deadline, [self, call = std::move(call)] {
        if (self)
            postTo(self.data(), call);
    });
}

// Returns once the device is ready and throws notDelivered when that takes too long. A time-out
// ends only this wait: the peer entry stays and reconnecting goes on in the background.
QCoro::Task<void> NetworkRemotePlayerLink::connectTo(QUuid deviceID, int64_t generation)
{
    if (Peer *peer = peerOf(deviceID)) {
        // The newest generation applies even when the connection is already up, because later
        // state events are stamped with it. A peer that is not ready gets no second connection;
        // the caller waits for the attempt under way.
        peer->generation = generation;
        if (peer->isReady)
            co_return;
    } else {
        auto added = std::make_unique<Peer>();
        added->generation = generation;
        added->lastHeard = m_clock.now();
        // The entry must be in the map before the next two calls, as both find the peer through
        // peerOf().
        m_peers.emplace(deviceID, std::move(added));
        armTicker(deviceID, m_clock.now() + tickPeriod);
        openConnection(deviceID);
    }
    // openConnection() runs the caller's endpoint lookup, so the entry is looked up afresh.
    Peer *peer = peerOf(deviceID);
    if (peer == nullptr)
        throw RemoteLinkError(RemoteLinkError::Kind::notDelivered);
    if (peer->isReady)
        co_return;
    OneShot<bool> ready(false);
    const QUuid waiterID = QUuid::createUuid();
    // Whoever takes the waiter out of the map answers it: handleReady(), disconnectFrom(), the
    // destructor or this time-out. The others then find nothing, so it is answered once.
    peer->waiters[waiterID] =
        ConnectWaiter{ready.sender(), armAt(m_clock.now() + seconds(RemoteTiming::timeout), [this, deviceID, waiterID] {
                          Peer *peer = peerOf(deviceID);
                          if (peer == nullptr)
                              return;
                          if (auto node = peer->waiters.extract(waiterID))
                              node.mapped().sender.send(false);
                      })};
    const bool isReady = co_await ready.wait();
    if (!isReady)
        throw RemoteLinkError(RemoteLinkError::Kind::notDelivered);
}

void NetworkRemotePlayerLink::disconnectFrom(QUuid deviceID)
{
    // Removing the entry first makes this final: when the closed() signal arrives later,
    // handleClosed() finds no peer and schedules no reconnect.
    auto node = m_peers.extract(deviceID);
    if (!node)
        return;
    Peer &peer = *node.mapped();
    peer.ticker.reset();
    peer.reconnect.reset();
    if (peer.connection)
        peer.connection->close();
    // These commands were already handed to a connection, so their callers get timedOut and not
    // notDelivered.
    for (auto &[id, pending] : peer.pending)
        pending.sender.send(RemoteLinkError::Kind::timedOut);
    for (auto &[id, waiter] : peer.waiters)
        waiter.sender.send(false);
}

// Fails at once with notDelivered when there is no ready connection; commands are not queued for a
// later one. Otherwise it waits for the reply, a rejection, the time-out or the loss of the
// connection.
QCoro::Task<PlayerState> NetworkRemotePlayerLink::send(PlayerCommand command, QUuid deviceID)
{
    Peer *peer = peerOf(deviceID);
    if (peer == nullptr || !peer->isReady || !peer->connection)
        throw RemoteLinkError(RemoteLinkError::Kind::notDelivered);
    const uint64_t id = peer->nextID;
    const auto frame = FramedConnection::frameOf(RemoteMessage::command(id, std::move(command)));
    if (!frame)
        throw RemoteLinkError(RemoteLinkError::Kind::notDelivered);
    // The number is used up only after the frame was made. If nextID is 7 and the message cannot
    // be encoded, the next command is 7 again.
    ++peer->nextID;
    OneShot<SendResult> answer(RemoteLinkError::Kind::timedOut);
    const QUuid connectionID = peer->connectionID;
    // Registered before the frame is sent, so that whatever ends the wait finds the entry. The
    // connection's ID is kept so that a late time-out cannot abort a newer connection.
    peer->pending[id] = PendingSend{
        answer.sender(), armAt(m_clock.now() + seconds(RemoteTiming::timeout),
                               [this, deviceID, id, connectionID] { replyTimedOut(deviceID, id, connectionID); })};
    peer->connection->sendFrame(*frame);

    SendResult result = co_await answer.wait();
    if (auto *kind = std::get_if<RemoteLinkError::Kind>(&result))
        throw RemoteLinkError(*kind);
    co_return std::get<PlayerState>(std::move(result));
}

// A missing reply is taken as a sign that the connection is dead, so the whole connection is
// dropped, not just this command. If the reply came first, the entry is gone and nothing happens.
void NetworkRemotePlayerLink::replyTimedOut(QUuid deviceID, uint64_t id, QUuid connectionID)
{
    Peer *peer = peerOf(deviceID);
    if (peer == nullptr)
        return;
    auto node = peer->pending.extract(id);
    if (!node)
        return;
    node.mapped().sender.send(RemoteLinkError::Kind::timedOut);
    if (peer->connection && peer->connectionID == connectionID)
        peer->connection->abort(); // its close fails the others and schedules the reconnect
}

void NetworkRemotePlayerLink::openConnection(QUuid deviceID)
{
    const std::optional<RemoteEndpoint> endpoint = m_endpoint ? m_endpoint(deviceID) : std::nullopt;
    if (!endpoint) {
        log::debug("remote", "no address for " + deviceID.toString(QUuid::WithoutBraces).toStdString() + " yet");
        // A missing address is treated like a failed attempt and tried again with the same growing
        // attempt count.
        scheduleReconnect(deviceID);
        return;
    }
    log::debug("remote", "connecting to " + deviceID.toString(QUuid::WithoutBraces).toStdString() + " at " +
                             endpoint->address.toString().toStdString() + " port " + std::to_string(endpoint->port));
    // Looked up only after the endpoint callback has run, since that callback could have removed
    // the peer.
    Peer *peer = peerOf(deviceID);
    if (peer == nullptr)
        return;
    if (peer->connection)
        peer->connection->abort(); // a replaced connection is closed; its events no longer count
    FramedConnection *framed = FramedConnection::openTo(*endpoint, m_key, {}, this);
    // Each slot below carries this ID, and the handlers compare it with the peer's current one.
    // Signals of a connection that was replaced are thereby told apart from those of the live one.
    const QUuid connectionID = framed->id();
    peer->connection = framed;
    peer->connectionID = connectionID;
    peer->isReady = false;
    connect(framed, &FramedConnection::ready, this,
            [this, deviceID, connectionID] { handleReady(deviceID, connectionID); });
    connect(framed, &FramedConnection::messageReceived, this,
            [this, deviceID, connectionID](const RemoteMessage &message) {
                handleMessage(deviceID, connectionID, message);
            });
    connect(framed, &FramedConnection::closed, this,
            [this, deviceID, connectionID](FramedConnection::Close why) { handleClosed(deviceID, connectionID, why); });
}

void NetworkRemotePlayerLink::handleReady(QUuid deviceID, QUuid connectionID)
{
    Peer *peer = peerOf(deviceID);
    if (peer == nullptr || peer->connectionID != connectionID || !peer->connection)
        return;
    peer->isReady = true;
    // The next loss starts again from reconnectDelay(0). Reachability is left alone here: only a
    // received message sets it.
    peer->attempts = 0;
    peer->lastHeard = m_clock.now();
    peer->lastAsk.reset();
    // Taken out of the peer before they are answered, because a resumed caller may call back into
    // the link and add new waiters.
    auto waiters = std::exchange(peer->waiters, {});
    for (auto &[id, waiter] : waiters)
        waiter.sender.send(true);
}

void NetworkRemotePlayerLink::handleClosed(QUuid deviceID, QUuid connectionID, FramedConnection::Close why)
{
    // Has to come first: refreshKeyOnce() compares the connection's ID, which is cleared below.
    if (why == FramedConnection::Close::tlsFailure)
        refreshKeyOnce(deviceID, connectionID);
    Peer *peer = peerOf(deviceID);
    if (peer != nullptr && peer->connectionID == connectionID) {
        peer->isReady = false;
        peer->connection = nullptr;
        peer->connectionID = QUuid();
        // Only commands fail with the connection. Callers waiting in connectTo() stay, since the
        // next attempt may still succeed within their time-out. Reachability does not change
        // either, so a short drop is not reported.
        auto pending = std::exchange(peer->pending, {});
        for (auto &[id, send] : pending)
            send.sender.send(RemoteLinkError::Kind::timedOut);
    }
    // Also reached for a connection that was replaced; scheduleReconnect() then does nothing while
    // another connection exists or a reconnect is already due.
    scheduleReconnect(deviceID);
}

void NetworkRemotePlayerLink::handleMessage(QUuid deviceID, QUuid connectionID, const RemoteMessage &message)
{
    Peer *peer = peerOf(deviceID);
    if (peer == nullptr || peer->connectionID != connectionID || !peer->connection)
        return;
    const bool wasReachable = peer->reachable;
    // Any message counts as a sign of life, even one whose content is dropped below.
    peer->lastHeard = m_clock.now();
    peer->reachable = true;
    // The answered command and the generation are taken from the peer before any event is sent.
    // Subscribers may remove the peer, so it is not used after that point.
    std::optional<PendingSend> answered;
    if (const auto *reply = std::get_if<RemoteMessage::Reply>(&message.value)) {
        if (auto node = peer->pending.extract(reply->id.value))
            answered = std::move(node.mapped());
    } else if (const auto *rejected = std::get_if<RemoteMessage::Rejected>(&message.value)) {
        if (auto node = peer->pending.extract(rejected->id.value))
            answered = std::move(node.mapped());
    }
    const int64_t generation = peer->generation;

    // Sent before the message itself is handled, so subscribers learn that the player is back
    // before they see its state.
    if (!wasReachable)
        m_events.send(RemoteLinkEvent::reachability(deviceID, RemoteReachability::reachable));
    switch (message.kind()) {
    case RemoteMessage::Kind::reply:
        // A reply whose command already timed out matches nothing and is ignored. One with another
        // protocol version still ends the wait, but as timedOut, because its state is not used.
        if (answered) {
            const PlayerState &state = std::get<RemoteMessage::Reply>(message.value)._1;
            if (state.version == remoteProtocolVersion)
                answered->sender.send(state);
            else
                answered->sender.send(RemoteLinkError::Kind::timedOut);
        }
        break;
    case RemoteMessage::Kind::rejected:
        if (answered)
            answered->sender.send(RemoteLinkError::Kind::notDelivered);
        break;
    case RemoteMessage::Kind::state: {
        const PlayerState &state = std::get<RemoteMessage::State>(message.value)._0;
        if (state.version == remoteProtocolVersion)
            m_events.send(RemoteLinkEvent::state(ReceivedPlayerState{state.deviceID, generation, m_accountTag, state}));
        break;
    }
    case RemoteMessage::Kind::command:
        break; // a player never sends commands; it still counts as hearing from it
    }
}

void NetworkRemotePlayerLink::armTicker(QUuid deviceID, Clock::Duration deadline)
{
    Peer *peer = peerOf(deviceID);
    if (peer == nullptr)
        return;
    peer->ticker = armAt(deadline, [this, deviceID, deadline] {
        tick(deviceID);
        // Counts from the planned time, so small delays do not add up, and missed ticks are not
        // made up. With a period of 2 s, a tick due at 10 that runs at 10.3 is followed by one at
        // 12; if it runs at 15, the next is due at 15, not at 12.
        armTicker(deviceID, std::max(deadline + tickPeriod, m_clock.now()));
    });
}

void NetworkRemotePlayerLink::tick(QUuid deviceID)
{
    Peer *peer = peerOf(deviceID);
    if (peer == nullptr)
        return;
    const Clock::Duration now = m_clock.now();
    const double silence = std::chrono::duration<double>(now - peer->lastHeard).count();
    const RemoteSilenceStep step = remoteSilenceStepFor(silence);
    bool ask = false;
    bool lost = false;
    // Asks once per silence. If the player was last heard at 100 and asked at 110, later ticks do
    // not ask again until something is heard after 110.
    if (step != RemoteSilenceStep::none && peer->isReady && (!peer->lastAsk || *peer->lastAsk < peer->lastHeard)) {
        peer->lastAsk = now;
        ask = true;
    }
    // The flag is cleared with the report, so a long silence yields one event and not one per
    // tick.
    if (step == RemoteSilenceStep::notReachable && peer->reachable) {
        peer->reachable = false;
        lost = true;
    }
    if (lost) {
        // Copied because a subscriber to the event may remove the peer; the guarded pointer also
        // notices if the connection itself is deleted.
        QPointer<FramedConnection> connection = peer->connection;
        m_events.send(RemoteLinkEvent::reachability(deviceID, RemoteReachability::notReachable));
        if (connection)
            connection->abort();
    }
    if (ask)
        m_tasks.start(askForState(deviceID, m_tasks.token()));
}

// Asks a quiet player for its state. The reply itself already resets the silence in
// handleMessage().
QCoro::Task<void> NetworkRemotePlayerLink::askForState(QUuid deviceID, CancelToken token)
{
    OwnerGuard guard(this, token);
    PlayerCommand ask{remoteProtocolVersion, {PlayerCommand::Action::AskForState{}}, Date::now()};
    PlayerState state;
    try {
        state = co_await send(std::move(ask), deviceID);
    } catch (const RemoteLinkError &) {
        co_return; // the silence goes on and is dealt with by a later tick
    }
    // The wait may have outlasted the link, so this check comes before any member is used again.
    guard.check();
    const Peer *peer = peerOf(deviceID);
    if (peer == nullptr)
        co_return;
    // handleMessage() gives a reply only to the caller that sent the command, so the state has to
    // be published here for subscribers. The generation is read after the wait and is thus the
    // current one.
    m_events.send(RemoteLinkEvent::state(ReceivedPlayerState{state.deviceID, peer->generation, m_accountTag, state}));
}

// Does nothing while a connection exists or a reconnect is already planned, so it may be called
// more than once for the same loss.
void NetworkRemotePlayerLink::scheduleReconnect(QUuid deviceID)
{
    Peer *peer = peerOf(deviceID);
    if (peer == nullptr || peer->connection || peer->reconnectScheduled)
        return;
    peer->reconnectScheduled = true;
    // Uses the count before raising it: the first failure waits reconnectDelay(0), the second
    // reconnectDelay(1), until handleReady() sets it back to 0.
    const double delay = reconnectDelay(peer->attempts);
    ++peer->attempts;
    peer->reconnect = armAt(m_clock.now() + seconds(delay), [this, deviceID] {
        Peer *peer = peerOf(deviceID);
        if (peer == nullptr)
            return;
        // Must be cleared before openConnection(), which calls scheduleReconnect() again when
        // there is no address. With the flag still set that call would return early and the
        // retries would stop.
        peer->reconnectScheduled = false;
        openConnection(deviceID);
    });
}

// Allows one refresh per peer entry, so a player that keeps refusing the key does not cause a
// refresh on every attempt. The ID check ignores a refusal from a connection that was replaced.
void NetworkRemotePlayerLink::refreshKeyOnce(QUuid deviceID, QUuid connectionID)
{
    if (!m_refreshKey)
        return;
    Peer *peer = peerOf(deviceID);
    const bool allowed = peer != nullptr && peer->connectionID == connectionID && !peer->isReady && !peer->refreshedKey;
    if (!allowed)
        return;
    peer->refreshedKey = true;
    m_tasks.start(refreshKey(m_tasks.token()));
}

// Reconnecting does not wait for this. The new key serves every connection opened after it
// arrives, to any device, while existing ones keep their own copy. If no key comes back, the old
// one stays in use.
QCoro::Task<void> NetworkRemotePlayerLink::refreshKey(CancelToken token)
{
    OwnerGuard guard(this, token);
    std::optional<SharedPlayerKey> key = co_await m_refreshKey();
    guard.check();
    if (key)
        m_key = std::move(*key);
}

} // namespace ostrel

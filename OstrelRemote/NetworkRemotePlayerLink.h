#pragma once
// NetworkRemotePlayerLink: the controller side of the play-on link, the RemotePlayerLink of the Player.
//
// For every player device asked for with connectTo() it keeps a peer until disconnectFrom(): one TLS-PSK
// connection at a time (opened to the endpoint the lookup gives, with the key held now), the commands
// sent on it that wait for their answer, the connect calls that wait for it to be ready, and the clocks
// that tell whether the player is still there.
//
// - Command ids count up per device from 1 and go on across reconnections.
// - send(): notDelivered at once without a ready connection, and when the command cannot be framed (a
//   non-finite number, or more than 16 MiB: the peer would close the connection for it); notDelivered
//   when the player rejects it; timedOut when no answer comes within 5 s (the connection is then aborted,
//   which fails every other command waiting on it with timedOut and schedules a reconnect), when the
//   connection closes, or when the device is disconnected. A reply whose state is not of protocol version
//   1 ends its sender with timedOut (the command may have run).
// - connectTo(): at once when ready; else waits at most 5 s for a ready connection (a connection that
//   fails meanwhile does not end the wait: the next one may make it), notDelivered otherwise or when the
//   device is disconnected. The generation is stamped on every state event from that player.
// - Liveness, on the boot clock (silence spent asleep counts): every 0.5 s each peer's silence is looked
//   at; after 3 s a ready connection is asked for the state once per stretch of silence (the answer goes
//   out as a state event); after 5 s the player is reported notReachable once and the connection aborted.
//   Any message on the current connection makes it reachable again (reported before the message's own
//   event). Reconnects wait 0.5, 1, 2, 4 and then 8 s, counting from the last ready connection.
// - A TLS failure of a connection that never became ready asks the owner's refreshKey once per peer; the
//   next reconnect uses the key it gives.
// - Messages of a connection that is no longer the peer's current one change nothing. A connection that
//   is replaced by a newer one is closed.
//
// Thread: lives on the thread that made it (which runs an event loop); call every member there. Awaiting
// callers resume there too. Timers run on the given clock (BootClock; ManualClock in tests).
#ifndef Q_MOC_RUN
#include "OstrelCore/link/RemotePlayerLink.h"
#include "OstrelCore/link/SharedPlayerKey.h"
#include "OstrelPlatform/async/Clock.h"
#include "OstrelPlatform/async/OneShot.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelRemote/FramedConnection.h"
#include "OstrelRemote/RemoteEndpoint.h"
#endif

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace ostrel {

class NetworkRemotePlayerLink : public QObject, public RemotePlayerLink {
    Q_OBJECT
public:
    // Fetches the account's current key again; none when there is no better one.
    using RefreshKey = std::function<QCoro::Task<std::optional<SharedPlayerKey>>()>;
    // Where a player listens, or none when it is not (or no longer) seen on the network.
    using EndpointLookup = std::function<std::optional<RemoteEndpoint>(const QUuid &deviceID)>;

    static constexpr std::chrono::milliseconds tickPeriod{500};

    NetworkRemotePlayerLink(SharedPlayerKey key, std::string accountTag, RefreshKey refreshKey, EndpointLookup endpoint,
                            const Clock *bootClock = nullptr, QObject *parent = nullptr);
    ~NetworkRemotePlayerLink() override;

    EventStream events() override;
    QCoro::Task<void> connectTo(QUuid deviceID, int64_t generation) override;
    void disconnectFrom(QUuid deviceID) override;
    QCoro::Task<PlayerState> send(PlayerCommand command, QUuid deviceID) override;

    const SharedPlayerKey &key() const { return m_key; }
    bool hasPeer(const QUuid &deviceID) const { return m_peers.contains(deviceID); }
    bool isReady(const QUuid &deviceID) const;
    // Whether the device's peer waits for its reconnect timer (it has no connection).
    bool isWaitingToReconnect(const QUuid &deviceID) const;

private:
    using SendResult = std::variant<PlayerState, RemoteLinkError::Kind>;
    struct PendingSend {
        OneShot<SendResult>::Sender sender;
        std::unique_ptr<Clock::Alarm> timeout;
    };
    struct ConnectWaiter {
        OneShot<bool>::Sender sender;
        std::unique_ptr<Clock::Alarm> timeout;
    };
    struct Peer {
        int64_t generation = 0;
        QPointer<FramedConnection> connection; // none while a reconnect waits
        QUuid connectionID;
        bool isReady = false;
        Clock::Duration lastHeard{};
        std::optional<Clock::Duration> lastAsk;
        bool reachable = true;
        int64_t attempts = 0;
        bool reconnectScheduled = false;
        bool refreshedKey = false;
        uint64_t nextID = 1;
        std::map<uint64_t, PendingSend> pending;
        std::map<QUuid, ConnectWaiter> waiters;
        std::unique_ptr<Clock::Alarm> ticker;
        std::unique_ptr<Clock::Alarm> reconnect;
    };

    Peer *peerOf(const QUuid &deviceID);
    // Arms an alarm whose call runs on this object's thread, from its event loop.
    std::unique_ptr<Clock::Alarm> armAt(Clock::Duration deadline, std::function<void()> call);
    void openConnection(QUuid deviceID);
    void handleReady(QUuid deviceID, QUuid connectionID);
    void handleMessage(QUuid deviceID, QUuid connectionID, const RemoteMessage &message);
    void handleClosed(QUuid deviceID, QUuid connectionID, FramedConnection::Close why);
    void replyTimedOut(QUuid deviceID, uint64_t id, QUuid connectionID);
    void armTicker(QUuid deviceID, Clock::Duration deadline);
    void tick(QUuid deviceID);
    QCoro::Task<void> askForState(QUuid deviceID, CancelToken token);
    void scheduleReconnect(QUuid deviceID);
    void refreshKeyOnce(QUuid deviceID, QUuid connectionID);
    QCoro::Task<void> refreshKey(CancelToken token);

    SharedPlayerKey m_key;
    const std::string m_accountTag;
    const RefreshKey m_refreshKey;
    const EndpointLookup m_endpoint;
    const Clock &m_clock;
    std::map<QUuid, std::unique_ptr<Peer>> m_peers;
    BroadcastStream<RemoteLinkEvent> m_events;
    TaskScope m_tasks; // declared last: cancelled first
};

} // namespace ostrel

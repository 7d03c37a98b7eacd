#pragma once
// RemotePlayerServer: the player side of the play-on link. It listens for TLS-PSK connections,
// advertises this device over DNS-SD ("_ostrel._tcp", named by the device ID, with the announcement's TXT
// record), keeps the table of connected controllers, runs every command a controller sends through the
// owner's handler, answers it with the resulting PlayerState ("reply") or a refusal ("rejected"), and
// pushes states to every controller when the owner asks (broadcast).
//
// Lifecycle: made idle; start() listens (and advertises) and gives the port; stop() closes the listener
// and every controller connection and returns to idle; start() may follow again. A second start()
// without stop() closes the first listener. Destroying the server stops it. Opening a TCP listener is
// immediate, so start() never waits and there is no pending start for stop() or a second start() to
// cancel; the advertisement is registered in the background.
//
// An incoming connection whose TLS handshake fails (a controller with another key, or no key at all)
// is reported with handshakeFailed(), so the owner can fetch the account's key again.
//
// Per connection: when it is ready, the server itself asks the handler for the state (askForState,
// without id) and sends the answer as a "state", so a controller learns the state without asking.
// Commands of protocol version 1 are queued and handled strictly one after another; a command sent more
// than 10 s ago (by the sender's stamp, on this computer's wall clock) is dropped without an answer;
// every other message is ignored. Answers carry the current announcement's device ID.
//
// Bounds (against anyone on the LAN, before the key proves anything): a handshake not finished within
// handshakeTimeout (5 s) is dropped; at most maxConnections (16) connections exist at once, handshakes
// included, further ones are closed at once; a connection stops being read while maxQueuedCommands (32)
// of its commands wait, so its peer is held back by TCP instead of filling memory.
//
// Thread: lives on the thread that made it (which runs an event loop); call every member there. The
// handler is called on that thread and may run for several connections at once.
#ifndef Q_MOC_RUN
#include "OstrelCore/link/PlayerCommand.h"
#include "OstrelCore/link/PlayerState.h"
#include "OstrelCore/link/RemoteAnnouncement.h"
#include "OstrelCore/link/SharedPlayerKey.h"
#include "OstrelPlatform/async/Clock.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelRemote/FramedConnection.h"
#include "OstrelRemote/RemoteAdvertiser.h"
#endif

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTcpServer;

namespace ostrel {

class RemotePlayerServer : public QObject {
    Q_OBJECT
public:
    // Runs one command; no state (or an exception) means the command is refused.
    using Handler = std::function<QCoro::Task<std::optional<PlayerState>>(PlayerCommand)>;

    struct Config {
        bool advertise = true;
        QHostAddress listenAddress = QHostAddress::Any;
        const Clock *wallClock = nullptr; // the age of commands; the system clock when none
        const Clock *bootClock = nullptr; // handshake time-outs; the boot clock when none
        std::chrono::nanoseconds handshakeTimeout = std::chrono::seconds(5);
        int maxConnections = 16;
        std::size_t maxQueuedCommands = 32;
    };

    RemotePlayerServer(RemoteAnnouncement announcement, SharedPlayerKey key, Handler handler, Config config,
                       QObject *parent = nullptr);
    ~RemotePlayerServer() override;

    // Listens on a port the system chooses and gives it. Fails with std::runtime_error (the reason in
    // words) when no port can be opened. The advertisement is registered in the background; a failure
    // there is logged and leaves the listener serving.
    QCoro::Task<uint16_t> start();
    // Replaces the announcement; re-registers the advertisement only when its name or TXT record changed.
    void announce(RemoteAnnouncement announcement);
    // Sends the state, stamped with this device's ID, to every controller. Returns at once.
    void broadcast(PlayerState state);
    void stop();

    uint16_t port() const;
    std::size_t controllerCount() const { return m_controllers.size(); }
    std::size_t connectionCount() const { return m_connections.size(); }
    // Commands received and not yet handled, over every connection.
    std::size_t queuedCommands() const;
    const RemoteAnnouncement &announcement() const { return m_announcement; }
    // The advertiser while advertising (tests read its registered name).
    RemoteAdvertiser *advertiser() const { return m_advertiser; }

signals:
    // An accepted connection closed because its TLS handshake failed.
    void handshakeFailed();

private:
    struct QueuedCommand {
        std::optional<uint64_t> id; // none for the server's own request when a controller connects
        PlayerCommand command;
    };
    struct CommandQueue {
        std::deque<QueuedCommand> items;
        bool running = false;
    };
    struct Connection {
        QPointer<FramedConnection> framed;
        std::shared_ptr<CommandQueue> commands;
    };
    class Listener;

    void accept(qintptr socketDescriptor);
    void handleReady(QUuid connectionID);
    void handleMessage(QUuid connectionID, const RemoteMessage &message);
    void handleClosed(QUuid connectionID, FramedConnection::Close why);
    void enqueue(QUuid connectionID, QueuedCommand command);
    QCoro::Task<void> runCommands(QPointer<FramedConnection> framed, std::shared_ptr<CommandQueue> commands,
                                  CancelToken token);
    Date now() const;
    void advertise();

    const SharedPlayerKey m_key;
    const Handler m_handler;
    const Config m_config;
    RemoteAnnouncement m_announcement;
    QPointer<QTcpServer> m_listener;
    QPointer<RemoteAdvertiser> m_advertiser;
    std::map<QUuid, Connection> m_connections;                 // every accepted connection, handshakes included
    std::map<QUuid, QPointer<FramedConnection>> m_controllers; // ready connections
    TaskScope m_tasks;                                         // declared last: cancelled first
};

} // namespace ostrel

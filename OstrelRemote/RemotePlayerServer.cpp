/*
 * Accepts controllers over TCP, runs their commands through the handler and sends back the
 * resulting player states. A connection counts towards the limit from the moment it is accepted,
 * but joins m_controllers, the receivers of broadcasts, only once it is ready. Each connection has
 * its own command queue, drained by at most one runCommands() coroutine, so its commands run one
 * after another in order of arrival. The signal handlers pass connection ids instead of pointers
 * and look them up anew, so a late signal for a removed connection has no effect.
 */
#include "OstrelRemote/RemotePlayerServer.h"

#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelRemote/RemoteAdvertiser.h"

#include <QTcpServer>

#include <stdexcept>
#include <unistd.h>

namespace ostrel {

// The listening socket: hands every accepted descriptor to the server before Qt wraps it.
class RemotePlayerServer::Listener final : public QTcpServer {
public:
    explicit Listener(RemotePlayerServer *owner) : QTcpServer(owner), m_owner(owner) {}

protected:
    void incomingConnection(qintptr socketDescriptor) override { m_owner->accept(socketDescriptor); }

private:
    RemotePlayerServer *m_owner;
};

namespace {
const Clock &orSystemClock(const Clock *clock)
{
    // Built on first use and shared by every server that has no clock of its own configured.
    static const SystemClock system;
    return clock ? *clock : system;
}
const Clock &orBootClock(const Clock *clock)
{
    static const BootClock boot;
    return clock ? *clock : boot;
}
} // namespace

RemotePlayerServer::RemotePlayerServer(RemoteAnnouncement announcement, SharedPlayerKey key, Handler handler,
                                       Config config, QObject *parent)
    : QObject(parent), m_key(std::move(key)), m_handler(std::move(handler)), m_config(std::move(config)),
      m_announcement(std::move(announcement))
{}

RemotePlayerServer::~RemotePlayerServer()
{
    // The command loops use this object and its handler, so their scope is closed before the
    // connections are taken down.
    m_tasks.close();
    stop();
}

// Listens anew, replacing an earlier listener, and hands the port to the awaiting caller. It fails
// with a runtime_error when the address cannot be bound.
QCoro::Task<uint16_t> RemotePlayerServer::start()
{
    if (m_listener) {
        m_listener->close();
        delete m_listener;
    }
    auto *listener = new Listener(this);
    // Port 0 lets the system pick a free port, which is why the real one is read back from the
    // listener.
    if (!listener->listen(m_config.listenAddress, 0)) {
        const std::string reason = listener->errorString().toStdString();
        delete listener;
        throw std::runtime_error("cannot listen: " + reason);
    }
    // Stored only after listen() succeeded, so port() and advertise() do not see a socket that
    // failed to open.
    m_listener = listener;
    if (m_config.advertise)
        advertise();
    co_return listener->serverPort();
}

uint16_t RemotePlayerServer::port() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

// Counts waiting commands only; the one being run has already left its queue.
std::size_t RemotePlayerServer::queuedCommands() const
{
    std::size_t count = 0;
    for (const auto &[id, connection] : m_connections)
        count += connection.commands->items.size();
    return count;
}

// Can be called again at any time while listening: the advertiser is made once and then reused, so
// it can compare the new service with the last one.
void RemotePlayerServer::advertise()
{
    if (!m_listener)
        return;
    if (!m_advertiser)
        m_advertiser = new RemoteAdvertiser(this);
    m_advertiser->publish(
        RemoteAdvertiser::Service{m_announcement.deviceID.toString(QUuid::WithoutBraces).toUpper().toStdString(),
                                  m_listener->serverPort(), m_announcement.txtRecord()});
}

// Without a listener the announcement is just kept, and start() publishes it later.
void RemotePlayerServer::announce(RemoteAnnouncement announcement)
{
    m_announcement = std::move(announcement);
    if (m_config.advertise && m_listener)
        advertise(); // the advertiser re-registers only what changed
}

void RemotePlayerServer::broadcast(PlayerState state)
{
    state.deviceID = m_announcement.deviceID;
    // The state is encoded once and the same bytes go to every ready controller. If it cannot be
    // framed, none of them gets it.
    const auto frame = FramedConnection::frameOf(RemoteMessage::state(std::move(state)));
    if (!frame)
        return;
    for (const auto &[id, framed] : m_controllers)
        if (framed)
            framed->sendFrame(*frame);
}

void RemotePlayerServer::stop()
{
    if (m_advertiser) {
        m_advertiser->withdraw();
        delete m_advertiser;
    }
    if (m_listener) {
        m_listener->close();
        delete m_listener;
    }
    m_controllers.clear();
    // The map is emptied before any connection is closed. A closed signal raised during the loop
    // then finds no entry in handleClosed(), so it neither disturbs the iteration nor counts as a
    // failed handshake.
    auto connections = std::exchange(m_connections, {});
    for (auto &[id, connection] : connections)
        if (connection.framed)
            connection.framed->close();
}

void RemotePlayerServer::accept(qintptr socketDescriptor)
{
    // Connections still in their handshake count too. With a limit of 8 and 8 entries present, the
    // ninth is refused.
    if (m_connections.size() >= static_cast<std::size_t>(m_config.maxConnections)) {
        // No socket object owns the descriptor yet, so it has to be closed by hand or it would
        // leak.
        log::debug("player", "refused a connection: too many at once");
        ::close(static_cast<int>(socketDescriptor));
        return;
    }
    FramedConnection::Options options;
    options.handshakeTimeout = m_config.handshakeTimeout;
    options.clock = &orBootClock(m_config.bootClock);
    FramedConnection *framed = FramedConnection::accept(socketDescriptor, m_key, options, this);
    const QUuid id = framed->id();
    m_connections[id] = Connection{framed, std::make_shared<CommandQueue>()};
    connect(framed, &FramedConnection::ready, this, [this, id] { handleReady(id); });
    connect(framed, &FramedConnection::messageReceived, this,
            [this, id](const RemoteMessage &message) { handleMessage(id, message); });
    connect(framed, &FramedConnection::closed, this,
            [this, id](FramedConnection::Close why) { handleClosed(id, why); });
}

void RemotePlayerServer::handleReady(QUuid connectionID)
{
    const auto found = m_connections.find(connectionID);
    if (found == m_connections.end())
        return;
    // From here on the connection receives broadcasts, and a later TLS failure no longer counts as
    // a failed handshake.
    m_controllers[connectionID] = found->second.framed;
    PlayerCommand ask{remoteProtocolVersion, {PlayerCommand::Action::AskForState{}}, now()};
    // The first state is fetched through the same queue as the controller's commands. Having no
    // id, it is answered with a state message instead of a reply.
    enqueue(connectionID, QueuedCommand{std::nullopt, std::move(ask)});
}

void RemotePlayerServer::handleMessage(QUuid connectionID, const RemoteMessage &message)
{
    const auto *command = std::get_if<RemoteMessage::Command>(&message.value);
    // Controllers have only commands to send; other kinds, and commands of another protocol
    // version, are dropped without an answer.
    if (command == nullptr || command->_1.version != remoteProtocolVersion)
        return;
    enqueue(connectionID, QueuedCommand{command->id.value, command->_1});
}

void RemotePlayerServer::handleClosed(QUuid connectionID, FramedConnection::Close why)
{
    // Worked out before the two erases below, since it depends on both maps: the connection must
    // still be known and must never have become ready.
    const bool failedHandshake = why == FramedConnection::Close::tlsFailure && !m_controllers.contains(connectionID) &&
                                 m_connections.contains(connectionID);
    m_controllers.erase(connectionID);
    m_connections.erase(connectionID); // a running command loop keeps its queue and finishes it
    if (failedHandshake)
        emit handshakeFailed();
}

// Adds a command and makes sure a loop is running for it.
void RemotePlayerServer::enqueue(QUuid connectionID, QueuedCommand command)
{
    const auto found = m_connections.find(connectionID);
    if (found == m_connections.end())
        return;
    Connection &connection = found->second;
    connection.commands->items.push_back(std::move(command));
    // Pausing the socket pushes back on a controller that sends faster than the handler works.
    // With a limit of 2, the second waiting command pauses reading, and the loop resumes it when
    // it takes one out and 1 is left.
    if (connection.commands->items.size() >= m_config.maxQueuedCommands && connection.framed)
        connection.framed->setReadingPaused(true);
    if (!connection.commands->running) {
        // Set before the loop starts, so a command that arrives while it runs joins the queue and
        // does not start a second loop.
        connection.commands->running = true;
        m_tasks.start(runCommands(connection.framed, connection.commands, m_tasks.token()));
    }
}

// Drains one queue. It shares ownership of the queue and holds the connection weakly, so it can
// outlast the connection's entry in m_connections.
QCoro::Task<void> RemotePlayerServer::runCommands(QPointer<FramedConnection> framed,
                                                  std::shared_ptr<CommandQueue> commands, CancelToken token)
{
    OwnerGuard guard(this, token);
    while (!commands->items.empty()) {
        QueuedCommand next = std::move(commands->items.front());
        commands->items.pop_front();
        if (framed && commands->items.size() < m_config.maxQueuedCommands)
            framed->setReadingPaused(false);
        // Only commands with an id can be stale; the server's own request for the state is always
        // run. A stale command gets no answer.
        if (next.id && isCommandStale(next.command.sentAt, now())) {
            // The age by the sender's stamp and this computer's clock: a skewed clock shows here.
            log::debug("player", "dropped command " + std::to_string(*next.id) + " sent " +
                                     std::to_string(now() - next.command.sentAt) + " s ago by its stamp");
            continue;
        }
        std::optional<PlayerState> state;
        try {
            state = co_await m_handler(std::move(next.command));
        } catch (const CancellationError &) {
            // Cancellation has to end the loop; the handler below would take it for a failed
            // command and carry on.
            throw;
        } catch (const std::exception &error) {
            log::debug("player", std::string("a command failed: ") + error.what());
        }
        // The server may have gone while the handler was awaited, so this comes before any member
        // is used again.
        guard.check();
        // With the connection gone, the remaining commands still run, but there is nobody to
        // answer.
        if (!framed)
            continue;
        if (!state) {
            // A failed command is reported as rejected under its id; the server's own request has
            // no id to reject.
            if (next.id)
                framed->send(RemoteMessage::rejected(*next.id));
            continue;
        }
        state->deviceID = m_announcement.deviceID;
        framed->send(next.id ? RemoteMessage::reply(*next.id, std::move(*state))
                             : RemoteMessage::state(std::move(*state)));
    }
    // Nothing suspends between finding the queue empty and this line, so no command can be added
    // in between and left without a loop.
    commands->running = false;
}

// Wall-clock time, because it is compared with stamps made on the sending device.
Date RemotePlayerServer::now() const
{
    const auto sinceEpoch = orSystemClock(m_config.wallClock).now();
    return Date::fromUnixSeconds(std::chrono::duration<double>(sinceEpoch).count());
}

} // namespace ostrel

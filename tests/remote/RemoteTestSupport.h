#pragma once
// Helpers of the transport tests (besides the async kit's test helpers): the link error a task ended
// with, manual time moved in small steps with the event loop turning, and a raw play-on player (FakePlayer) whose every
// received message is recorded and whose answers the test scripts.
#include "OstrelCore/link/PlayerState.h"
#include "OstrelCore/link/RemoteLinkError.h"
#include "OstrelCore/link/SharedPlayerKey.h"
#include "OstrelPlatform/async/Clock.h"
#include "OstrelRemote/FramedConnection.h"
#include "tests/platform/AsyncTestSupport.h"
#include "tests/support/RunEventsUntil.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel::test {

// Starts watching an already started task (its outcome fills in when it ends).
template <typename T>
std::shared_ptr<Outcome<T>> launch(QCoro::Task<T> task)
{
    return observe(std::move(task));
}

// The RemoteLinkError kind the task ended with; none when it succeeded or failed otherwise.
template <typename T>
std::optional<RemoteLinkError::Kind> linkErrorOf(const Outcome<T> &outcome)
{
    if (!outcome.error)
        return std::nullopt;
    try {
        std::rethrow_exception(outcome.error);
    } catch (const RemoteLinkError &error) {
        return error.kind();
    } catch (...) {
        return std::nullopt;
    }
}

// Lets the event loop run a little (posted calls, local socket traffic already under way).
inline void turnEvents(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Moves the clock on in steps of at most `step`, turning the event loop after each.
inline void moveClock(ManualClock &clock, Clock::Duration total, Clock::Duration step = std::chrono::milliseconds(50))
{
    while (total > Clock::Duration::zero()) {
        const auto now = std::min(step, total);
        clock.advance(now);
        total -= now;
        turnEvents();
    }
}

inline SharedPlayerKey keyOf(char fill)
{
    return *SharedPlayerKey::fromData(QByteArray(SharedPlayerKey::byteCount, fill));
}

PlayerState stateOf(const QUuid &deviceID, int64_t version = 1, const std::string &name = "Kitchen");

// A play-on player made of bare framed connections on 127.0.0.1. By default it answers every command
// with a reply of stateOf(deviceID) and sends nothing else; `answer` replaces that (none: no answer).
class FakePlayer : public QTcpServer {
public:
    struct Received {
        int connection; // the index of the connection it came on, counted from 0
        RemoteMessage message;
    };
    using Answer = std::function<std::optional<RemoteMessage>(uint64_t id, const PlayerCommand &command)>;

    FakePlayer(SharedPlayerKey key, QUuid deviceID);

    uint16_t port() const { return serverPort(); }
    QUuid deviceID() const { return m_deviceID; }

    Answer answer;
    std::vector<Received> received;
    std::vector<FramedConnection::Close> closes;
    int connectionsAccepted = 0;
    int readyConnections = 0;

    std::vector<uint64_t> commandIDs() const;
    // The newest connection (none when it is closed).
    FramedConnection *current() const { return m_current; }
    void sendToCurrent(const RemoteMessage &message);
    void sendRawToCurrent(const QByteArray &bytes);
    void abortAll();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    SharedPlayerKey m_key;
    QUuid m_deviceID;
    QPointer<FramedConnection> m_current;
    std::vector<QPointer<FramedConnection>> m_connections;
};

// How an odd peer behaves in the handshake: it hangs up once it has read `hangUpAfter` bytes (0: at
// once, before any), or, with a protocol, speaks TLS with the link's key but that protocol and suite.
struct OddTLS {
    const char *name;
    qint64 hangUpAfter = 0;
    std::optional<QSsl::SslProtocol> protocol;
    QString cipher; // empty: the protocol's default suites
};
// The odd cases a peer of the link may present: hang-ups during the handshake, another TLS version,
// other suites (all with the right key).
std::vector<OddTLS> oddPeers();
// A socket that speaks the odd TLS of `odd` (which has a protocol) with `key`.
QSslSocket *oddTLSSocket(const OddTLS &odd, const SharedPlayerKey &key, bool isServer);

// A listener on 127.0.0.1 whose connections behave as `odd` says.
class OddPlayer : public QTcpServer {
public:
    OddPlayer(OddTLS odd, SharedPlayerKey key);
    uint16_t port() const { return serverPort(); }
    int accepted = 0;
    int encrypted = 0;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    OddTLS m_odd;
    SharedPlayerKey m_key;
};

// A controller that connects to `port` and behaves as `odd` says.
class OddController : public QObject {
public:
    OddController(uint16_t port, const OddTLS &odd, const SharedPlayerKey &key);
    bool encrypted = false;
    bool ended = false;

private:
    QAbstractSocket *m_socket = nullptr;
};

// A controller made of one bare framed connection.
struct RawController {
    RawController(uint16_t port, const SharedPlayerKey &key)
    {
        connection = FramedConnection::openTo({QHostAddress::LocalHost, port}, key, {}, nullptr);
        QObject::connect(connection, &FramedConnection::ready, [this] { ready = true; });
        QObject::connect(connection, &FramedConnection::messageReceived,
                         [this](const RemoteMessage &message) { received.push_back(message); });
        QObject::connect(connection, &FramedConnection::closed, [this](FramedConnection::Close why) {
            closed = why;
            connection = nullptr;
        });
    }
    ~RawController()
    {
        if (connection)
            connection->abort();
        test::turnEvents();
    }
    void send(uint64_t id, PlayerCommand command) { connection->send(RemoteMessage::command(id, std::move(command))); }

    FramedConnection *connection = nullptr;
    bool ready = false;
    std::optional<FramedConnection::Close> closed;
    std::vector<RemoteMessage> received;
};

} // namespace ostrel::test

#include "tests/support/AwaitBlocking.h"

namespace ostrel::test {
template <typename T>
T awaitBlockingValue(QCoro::Task<T> task)
{
    return awaitBlocking(std::move(task));
}
} // namespace ostrel::test

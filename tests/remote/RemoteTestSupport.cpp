/*
 * Builds the peers that the transport tests connect to: a scripted player on framed connections,
 * and a player and a controller that break off or vary the TLS handshake. Each listener takes a
 * socket descriptor in incomingConnection, wraps it and lets the socket's signals fill public
 * counters and lists that the test reads. Those signals come from the event loop, so a test has to
 * turn it before the values move. Both odd peers take their TLS socket from oddTLSSocket, where a
 * flag picks the server's or the client's side of the key exchange.
 */
#include "RemoteTestSupport.h"

#include "OstrelRemote/RemoteTLS.h"

#include <QSslCipher>
#include <QSslPreSharedKeyAuthenticator>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace ostrel::test {

PlayerState stateOf(const QUuid &deviceID, int64_t version, const std::string &name)
{
    PlayerState state;
    state.version = version;
    state.deviceID = deviceID;
    state.playerName = name;
    state.sentAt = Date::now();
    // Copied from sentAt, because a second call to now() could give a later time.
    state.elapsedAt = state.sentAt;
    return state;
}

FakePlayer::FakePlayer(SharedPlayerKey key, QUuid deviceID) : m_key(std::move(key)), m_deviceID(deviceID)
{
    // Looked up anew for each command, so a test may replace it between two commands.
    answer = [this](uint64_t id, const PlayerCommand &) -> std::optional<RemoteMessage> {
        return RemoteMessage::reply(id, stateOf(m_deviceID));
    };
    // Port 0 lets the system pick a free port, which port() then reports.
    listen(QHostAddress::LocalHost, 0);
}

std::vector<uint64_t> FakePlayer::commandIDs() const
{
    std::vector<uint64_t> ids;
    for (const auto &entry : received)
        if (const auto *command = std::get_if<RemoteMessage::Command>(&entry.message.value))
            ids.push_back(command->id.value);
    return ids;
}

void FakePlayer::sendToCurrent(const RemoteMessage &message)
{
    // The pointer turns null when the connection object is deleted; the message is then dropped.
    if (m_current)
        m_current->send(message);
}

void FakePlayer::sendRawToCurrent(const QByteArray &bytes)
{
    // Skips RemoteMessage, so a test can send a frame that holds no valid message.
    if (m_current)
        m_current->sendFrame(bytes);
}

void FakePlayer::abortAll()
{
    for (auto &connection : m_connections)
        if (connection)
            connection->abort();
}

void FakePlayer::incomingConnection(qintptr socketDescriptor)
{
    auto *framed = FramedConnection::accept(socketDescriptor, m_key, {}, this);
    // The index is the count before this connection: the first gets 0 and leaves
    // connectionsAccepted at 1.
    const int index = connectionsAccepted++;
    m_connections.push_back(framed);
    m_current = framed;
    connect(framed, &FramedConnection::ready, this, [this] { ++readyConnections; });
    connect(framed, &FramedConnection::messageReceived, this, [this, index, framed](const RemoteMessage &message) {
        // Recorded before answer runs, so a scripted answer already finds its own command in
        // received. The reply goes out on the connection the command came on, even if a newer one
        // is current by then.
        received.push_back({index, message});
        if (const auto *command = std::get_if<RemoteMessage::Command>(&message.value))
            if (auto reply = answer(command->id.value, command->_1))
                framed->send(*reply);
    });
    connect(framed, &FramedConnection::closed, this, [this](FramedConnection::Close why) { closes.push_back(why); });
}

std::vector<OddTLS> oddPeers()
{
    return {
        {.name = "hangs up at once"},
        // The first 10 bytes of a TLS record: the handshake header and the start of a ClientHello or
        // ServerHello, cut short.
        {.name = "hangs up in the middle of the handshake", .hangUpAfter = 10},
        {.name = "speaks TLS 1.3 only", .protocol = QSsl::TlsV1_3},
        {.name = "offers PSK-AES256-GCM-SHA384", .protocol = QSsl::TlsV1_2, .cipher = "PSK-AES256-GCM-SHA384"},
        {.name = "offers PSK-CHACHA20-POLY1305", .protocol = QSsl::TlsV1_2, .cipher = "PSK-CHACHA20-POLY1305"},
    };
}

QSslSocket *oddTLSSocket(const OddTLS &odd, const SharedPlayerKey &key, bool isServer)
{
    auto *socket = new QSslSocket;
    QSslConfiguration configuration = remoteTLSConfiguration();
    configuration.setProtocol(*odd.protocol);
    if (odd.cipher.isEmpty()) {
        configuration.setCiphers(QSslConfiguration::supportedCiphers());
    } else {
        // A suite name the library doesn't know gives a null cipher. Without the failure below,
        // the handshake would break for that reason and the test could pass without trying the
        // suite.
        const QSslCipher cipher(odd.cipher, *odd.protocol);
        if (cipher.isNull())
            ADD_FAILURE() << "the TLS library has no " << odd.cipher.toStdString();
        configuration.setCiphers({cipher});
    }
    socket->setSslConfiguration(configuration);
    // The handler runs after this function has returned, so it holds its own copy of the key.
    QObject::connect(socket, &QSslSocket::preSharedKeyAuthenticationRequired, socket,
                     [key, isServer](QSslPreSharedKeyAuthenticator *authenticator) {
                         if (isServer)
                             answerServerPSK(*authenticator, key);
                         else
                             answerClientPSK(*authenticator, key);
                     });
    return socket;
}

// Reads what comes and hangs up once `after` bytes arrived (at once when 0).
void hangUpAfter(QTcpSocket *socket, qint64 after, const std::function<void()> &ended)
{
    // Bytes add up over several reads: with a limit of 10, reads of 6 and 5 give 6, then 11, and
    // the second one aborts.
    auto seen = std::make_shared<qint64>(0);
    const auto check = [socket, after, seen] {
        *seen += socket->readAll().size();
        if (*seen >= after)
            socket->abort();
    };
    QObject::connect(socket, &QTcpSocket::readyRead, socket, check);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, ended);
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, ended);
    // With a limit of 0 there is no need for data to arrive, so this can't wait for readyRead.
    if (after == 0)
        socket->abort();
}

OddPlayer::OddPlayer(OddTLS odd, SharedPlayerKey key) : m_odd(std::move(odd)), m_key(std::move(key))
{
    listen(QHostAddress::LocalHost, 0);
}

void OddPlayer::incomingConnection(qintptr socketDescriptor)
{
    ++accepted;
    if (!m_odd.protocol) {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(socketDescriptor);
        hangUpAfter(socket, m_odd.hangUpAfter, [] {});
        return;
    }
    QSslSocket *socket = oddTLSSocket(m_odd, m_key, true);
    socket->setParent(this);
    connect(socket, &QSslSocket::encrypted, this, [this] { ++encrypted; });
    // The handshake needs the descriptor in place first, and encrypted is connected before either
    // step.
    socket->setSocketDescriptor(socketDescriptor);
    socket->startServerEncryption();
}

OddController::OddController(uint16_t port, const OddTLS &odd, const SharedPlayerKey &key)
{
    if (!odd.protocol) {
        auto *socket = new QTcpSocket(this);
        m_socket = socket;
        // Takes odd by value, since the caller's object may be gone when the connection is made.
        connect(socket, &QTcpSocket::connected, this, [this, socket, odd] {
            if (odd.hangUpAfter == 0) {
                socket->abort();
                ended = true;
                return;
            }
            // The start of a ClientHello record, cut short.
            socket->write(QByteArray::fromHex("16030100c8010000c40303").left(odd.hangUpAfter));
            // abort() throws away unsent data, so the bytes are pushed out first.
            socket->flush();
            socket->abort();
            ended = true;
        });
        socket->connectToHost(QHostAddress::LocalHost, port);
        return;
    }
    QSslSocket *socket = oddTLSSocket(odd, key, false);
    socket->setParent(this);
    m_socket = socket;
    connect(socket, &QSslSocket::encrypted, this, [this] { encrypted = true; });
    connect(socket, &QSslSocket::disconnected, this, [this] { ended = true; });
    connect(socket, &QSslSocket::errorOccurred, this, [this] { ended = true; });
    socket->connectToHostEncrypted(QHostAddress(QHostAddress::LocalHost).toString(), port);
}

} // namespace ostrel::test

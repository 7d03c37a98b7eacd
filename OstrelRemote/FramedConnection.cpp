/*
 * Runs one TLS socket from handshake to close and converts between its bytes and messages. Socket
 * signals lead into the handshake, read and error handlers. Received bytes pass through the frame
 * reader into a queue of payloads, which are decoded and emitted one by one, while outgoing
 * messages are encoded into frames and written to the socket. Every ending goes through finish(),
 * whose first caller decides the reported reason. Handlers of emitted signals may pause, close or
 * delete the connection, so the reading code checks its state again after each emit.
 */
#include "OstrelRemote/FramedConnection.h"

#include "OstrelPlatform/system/Log.h"
#include "OstrelRemote/RemoteTLS.h"

#include <QSslPreSharedKeyAuthenticator>
#include <QThread>
#include <QTimer>

namespace ostrel {

namespace {
// A graceful close waits this long for unsent bytes to go out before the socket is dropped.
constexpr int lingerMs = 5000;

// Tells a failed TLS handshake from an ordinary network failure. It is consulted only before the
// connection is ready.
bool isTLSError(QAbstractSocket::SocketError error)
{
    return error == QAbstractSocket::SslHandshakeFailedError || error == QAbstractSocket::SslInternalError ||
           error == QAbstractSocket::SslInvalidUserDataError;
}

// The alerts of a pre-shared-key handshake whose two keys differ: the side that cannot decrypt the
// other's Finished message sends bad_record_mac (an AEAD suite) or decrypt_error, and a server that
// has no key for the offered identity sends unknown_psk_identity.
bool saysTheKeysDiffer(QSsl::AlertType type)
{
    return type == QSsl::AlertType::BadRecordMac || type == QSsl::AlertType::DecryptError ||
           type == QSsl::AlertType::UnknownPskIdentity;
}
} // namespace

// Takes over the socket and connects its signals before openTo() or accept() starts the handshake,
// so that no early signal is missed. The key is copied, so a key the owner obtains later affects
// only connections made after that.
FramedConnection::FramedConnection(QSslSocket *socket, const SharedPlayerKey &key, bool isServer, Options options,
                                   QObject *parent)
    : QObject(parent), m_socket(socket), m_key(key)
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(readChunkBytes);
    m_socket->setSslConfiguration(remoteTLSConfiguration());
    // The authenticator has to be filled in before this slot returns, because the handshake goes
    // on with whatever it holds then.
    connect(m_socket, &QSslSocket::preSharedKeyAuthenticationRequired, this,
            [this, isServer](QSslPreSharedKeyAuthenticator *authenticator) {
                if (isServer)
                    answerServerPSK(*authenticator, m_key);
                else
                    answerClientPSK(*authenticator, m_key);
            });
    connect(m_socket, &QSslSocket::connected, this,
            [this] { m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    // Only records what the handshake alerts said; the disconnected and error handlers turn the
    // flags into a close reason. A fatal bad_record_mac sets both flags, while a fatal
    // protocol_version alert sets only m_handshakeAlert. Warnings such as close_notify are part of
    // a normal shutdown and do not count.
    const auto noteAlert = [this](QSsl::AlertLevel level, QSsl::AlertType type, const QString &) {
        if (level != QSsl::AlertLevel::Fatal || m_ready)
            return;
        m_handshakeAlert = true;
        if (saysTheKeysDiffer(type))
            m_keyRefused = true;
    };
    connect(m_socket, &QSslSocket::alertSent, this, noteAlert);
    connect(m_socket, &QSslSocket::alertReceived, this, noteAlert);
    connect(m_socket, &QSslSocket::encrypted, this, &FramedConnection::handleEncrypted);
    connect(m_socket, &QSslSocket::readyRead, this, &FramedConnection::readAvailable);
    connect(m_socket, &QSslSocket::errorOccurred, this, &FramedConnection::handleError);
    // Reads what is still buffered before finishing, since finish() discards the queue. If that
    // read already closed the connection, the finish() here does nothing.
    connect(m_socket, &QSslSocket::disconnected, this, [this] {
        readAvailable();
        finish(!m_ready && m_keyRefused ? Close::tlsFailure
                                        : (!m_ready && m_handshakeAlert ? Close::tlsMismatch : Close::ended),
               false);
    });
    if (options.handshakeTimeout && options.clock) {
        const Clock &clock = *options.clock;
        QPointer<FramedConnection> self(this);
        // The alarm only posts to this object. The posted call looks at m_ready again, because the
        // handshake may have completed between the alarm and its turn in the event loop.
        m_handshakeAlarm = clock.armAlarm(clock.now() + *options.handshakeTimeout, [self] {
            if (self)
                postTo(self, [self] {
                    if (self && !self->m_ready)
                        self->finish(Close::handshakeTimedOut, true);
                });
        });
    }
}

FramedConnection::~FramedConnection() = default;

// Even if connecting fails at once, closed() is only posted, so the caller has time to connect its
// slots to the returned object.
FramedConnection *FramedConnection::openTo(const RemoteEndpoint &endpoint, const SharedPlayerKey &key, Options options,
                                           QObject *parent)
{
    auto *connection = new FramedConnection(new QSslSocket, key, false, std::move(options), parent);
    connection->m_socket->connectToHostEncrypted(endpoint.address.toString(), endpoint.port);
    return connection;
}

FramedConnection *FramedConnection::accept(qintptr socketDescriptor, const SharedPlayerKey &key, Options options,
                                           QObject *parent)
{
    auto *socket = new QSslSocket;
    auto *connection = new FramedConnection(socket, key, true, std::move(options), parent);
    // A descriptor the socket does not take still yields a connection object, already finished,
    // whose closed(ended) follows. Callers thus handle this failure like any other and never get
    // null.
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        connection->finish(Close::ended, true);
        return connection;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->startServerEncryption();
    return connection;
}

// Touches no member, so a caller can learn that a message cannot be encoded before it records
// anything about sending it.
std::optional<QByteArray> FramedConnection::frameOf(const RemoteMessage &message)
{
    try {
        return makeFrame(encodeRemoteMessage(message));
    } catch (const JsonError &error) {
        log::debug("remote", std::string("a message was not sent: ") + error.what());
    } catch (const RemoteFrameError &) {
        log::debug("remote", "a message was not sent: it is larger than a frame may be");
    }
    return std::nullopt;
}

// True means the frame was handed to sendFrame(), not that it was written: a finished connection
// drops it silently.
bool FramedConnection::send(const RemoteMessage &message)
{
    auto frame = frameOf(message);
    if (!frame)
        return false;
    sendFrame(std::move(*frame));
    return true;
}

void FramedConnection::sendFrame(QByteArray frame)
{
    // A frame from another thread waits for its turn in the event loop, so it may go out after a
    // frame sent later on the socket's own thread.
    if (QThread::currentThread() != thread()) {
        postTo(this, [this, frame = std::move(frame)]() mutable { sendFrame(std::move(frame)); });
        return;
    }
    if (m_finished)
        return;
    m_socket->write(frame);
    // Checked after the write, so the frame that crosses the limit is lost with the others in the
    // forced close. With payloads of up to 16 MiB the limit is 64 MiB.
    if (m_socket->bytesToWrite() > maxUnsentBytes)
        finish(Close::unsentBacklog, true);
}

void FramedConnection::close()
{
    finish(Close::byOwner, false);
}

void FramedConnection::abort()
{
    finish(Close::byOwner, true);
}

void FramedConnection::setReadingPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    // Bytes that arrived during the pause may bring no further readyRead, so resuming has to start
    // a read itself. Posting it keeps messages from being emitted inside the caller, and a new
    // pause set before it runs still holds.
    if (!paused)
        postTo(this, [this] { readAvailable(); });
}

void FramedConnection::handleEncrypted()
{
    if (m_finished)
        return;
    if (!isRemoteTLSSession(*m_socket)) {
        log::debug("remote", "refused a session that is not TLS 1.2 with the pre-shared-key suite");
        finish(Close::tlsMismatch, true);
        return;
    }
    m_handshakeAlarm.reset();
    m_ready = true;
    // A slot of ready() may delete this object, so it must be known to exist before members are
    // used again.
    QPointer<FramedConnection> self(this);
    emit ready();
    // Any readyRead before this point was ignored because m_ready was false, so bytes already
    // buffered are fetched now.
    if (self)
        readAvailable();
}

bool FramedConnection::deliver()
{
    QPointer<FramedConnection> self(this);
    while (!m_paused && !m_finished && !m_undelivered.empty()) {
        const QByteArray payload = std::move(m_undelivered.front());
        // The payload leaves the queue before it is emitted, so a nested call cannot deliver it
        // twice. With three payloads queued and a slot that pauses on the first, the other two
        // stay for the next call.
        m_undelivered.pop_front();
        std::optional<RemoteMessage> message;
        try {
            message = decodeRemoteMessage(payload);
        } catch (const JsonError &error) {
            log::debug("remote", "dropped a frame that is no message: " + error.describe());
            continue;
        }
        emit messageReceived(*message);
        if (!self)
            return false;
    }
    return !m_finished;
}

void FramedConnection::readAvailable()
{
    if (!m_ready)
        return;
    // Payloads left from a pause go first; reading new bytes before them would break the stream
    // order.
    if (!deliver())
        return;
    while (!m_paused && !m_finished && m_socket->bytesAvailable() > 0) {
        const QByteArray chunk = m_socket->read(readChunkBytes);
        try {
            // A chunk need not end on a frame boundary: a 16 MiB frame takes at least 256 reads of
            // 64 KiB, and one chunk may complete several small frames.
            for (auto &payload : m_reader.feed(chunk))
                m_undelivered.push_back(std::move(payload));
        } catch (const RemoteFrameError &) {
            log::debug("remote", "closing a connection that announced a frame over 16 MiB");
            // The close is not forced, so messages already written to the socket can still go out.
            finish(Close::tooLarge, false);
            return;
        }
        if (!deliver())
            return;
    }
}

void FramedConnection::handleError(QAbstractSocket::SocketError error)
{
    if (m_finished)
        return;
    if (!m_ready && (m_keyRefused || isTLSError(error))) {
        log::debug("remote", "TLS failed: " + m_socket->errorString().toStdString());
        // Without any alert the peer hung up (OpenSSL reports an unexpected end of the handshake as a
        // TLS error too): the stream ended. The socket sends its fatal alert (bad record MAC for another
        // key) only after this signal, so the connection ends on the next turn, letting the peer learn
        // that the key was refused rather than see a bare hang-up.
        const Close why = m_keyRefused ? Close::tlsFailure : (m_handshakeAlert ? Close::tlsMismatch : Close::ended);
        postTo(this, [this, why] { finish(why, false); });
        return;
    }
    // The peer may have sent complete frames before the failure, so they are delivered first. If a
    // slot closes the connection meanwhile, its reason stands.
    readAvailable();
    finish(Close::ended, true);
}

void FramedConnection::finish(Close why, bool force)
{
    if (m_finished)
        return;
    // Set before the socket is touched, so anything that calls back in during the close returns
    // early.
    m_finished = true;
    m_ready = false;
    m_undelivered.clear();
    m_handshakeAlarm.reset();
    QSslSocket *socket = m_socket;
    const bool lingers = !force && socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() > 0;
    if (lingers) {
        // Let the unsent bytes go out on a socket of its own, then drop it.
        socket->disconnect(this);
        // This object deletes itself soon, and as its child the socket would be destroyed with
        // unsent bytes. From here the socket deletes itself, on disconnection or after 5 seconds
        // at the latest.
        socket->setParent(nullptr);
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(lingerMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        socket->disconnectFromHost();
    } else {
        socket->disconnect(this);
        socket->abort();
    }
    postTo(this, [this, why] {
        emit closed(why);
        deleteLater();
    });
}

} // namespace ostrel

#pragma once
// FramedConnection: one TLS-PSK connection of the play-on link, turning its byte stream into
// RemoteMessage values and RemoteMessage values into frames.
//
// Lifecycle: made by openTo() (a controller's outgoing connection) or accept() (a socket the player
// server took). It emits ready() once the handshake is done and the session checked (TLS 1.2, the one
// suite), messageReceived() for every frame that decodes (in stream order; undecodable frames are dropped
// one by one), and closed() exactly once, always from the event loop (never inside a call of its owner):
// after the peer ended the stream, a read or handshake failure, an oversized frame header, the handshake
// time-out, or the owner's close() / abort(). Only a handshake that fails on the key is a tlsFailure:
// one side saw the other's Finished message fail to decrypt, or the server knew no key for the identity,
// and said so in a TLS alert (bad record MAC, decrypt error, unknown PSK identity) that this side sent or
// received. A peer that hangs up during the handshake without such an alert has ended the stream (it may
// have gone away, or be a port scanner); a handshake that fails with another alert (another TLS version
// or suite offered) is a tlsMismatch. The object deletes itself after closed().
// It holds no policy: it never retries and never answers.
//
// Bounds: one read takes at most 64 KiB; the socket's read buffer is 64 KiB, so a paused reader
// (setReadingPaused) pushes back on the peer through TCP; a frame is at most 16 MiB; when more than
// maxUnsentBytes wait to be written (the peer does not read), the connection is aborted.
//
// Thread: lives on the thread that made it; send() may be called from any thread (it is posted to the
// socket's thread); every other member is called on that thread.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/link/SharedPlayerKey.h"
#include "OstrelPlatform/async/Clock.h"
#include "OstrelPlatform/async/Post.h"
#include "OstrelRemote/RemoteEndpoint.h"
#include "OstrelRemote/RemoteFrame.h"
#include "OstrelRemote/RemoteMessage.h"
#endif

#include <QObject>
#include <QPointer>
#include <QSslSocket>
#include <QUuid>

#include <deque>
#include <memory>
#include <optional>

namespace ostrel {

class FramedConnection : public QObject {
    Q_OBJECT
public:
    enum class Close {
        byOwner,     // close() or abort()
        ended,       // the peer ended the stream, or a read failed
        tlsFailure,  // the handshake failed on the key: the peer holds another key (or none for our identity)
        tlsMismatch, // the handshake failed otherwise (another TLS version or suite offered), or the session
                     // negotiated something else than TLS 1.2 with the one suite
        handshakeTimedOut,
        tooLarge, // a frame header announced more than 16 MiB
        unsentBacklog,
    };

    struct Options {
        // Gives up a handshake that has not finished after this long (none: the owner decides).
        std::optional<Clock::Duration> handshakeTimeout;
        const Clock *clock = nullptr; // the handshake time-out's clock; required with handshakeTimeout
    };

    static constexpr qsizetype readChunkBytes = 65536;
    static constexpr qint64 maxUnsentBytes = 4 * qint64(remoteFrameMaxPayloadBytes);

    // An outgoing connection to a player. Starts connecting at once.
    static FramedConnection *openTo(const RemoteEndpoint &endpoint, const SharedPlayerKey &key, Options options,
                                    QObject *parent);
    // An incoming connection on an accepted socket descriptor. Starts the server handshake at once.
    static FramedConnection *accept(qintptr socketDescriptor, const SharedPlayerKey &key, Options options,
                                    QObject *parent);

    ~FramedConnection() override;

    QUuid id() const { return m_id; }
    bool isReady() const { return m_ready; }

    // Frames and sends one message. False (nothing sent) when it cannot be encoded (a non-finite
    // number) or its frame would exceed the 16 MiB bound. Any thread.
    bool send(const RemoteMessage &message);
    // The encoded frame of a message, or none (as send() refuses it).
    static std::optional<QByteArray> frameOf(const RemoteMessage &message);
    // Sends an already made frame. Any thread.
    void sendFrame(QByteArray frame);

    // Graceful close (pending writes go out first) and forced close. closed(byOwner) follows.
    void close();
    void abort();

    // While paused no byte is read; bytes wait in the socket (and, past 64 KiB, in the peer).
    void setReadingPaused(bool paused);

signals:
    void ready();
    void messageReceived(const ostrel::RemoteMessage &message);
    void closed(ostrel::FramedConnection::Close why);

private:
    FramedConnection(QSslSocket *socket, const SharedPlayerKey &key, bool isServer, Options options, QObject *parent);
    void handleEncrypted();
    void readAvailable();
    // Hands over undelivered payloads while not paused; false when this object was closed meanwhile.
    bool deliver();
    void handleError(QAbstractSocket::SocketError error);
    // Ends the connection: stops reading, closes the socket and posts closed(why) once.
    void finish(Close why, bool force);

    const QUuid m_id = QUuid::createUuid();
    QSslSocket *m_socket; // child of this object
    SharedPlayerKey m_key;
    FrameReader m_reader;
    std::deque<QByteArray> m_undelivered; // payloads cut but not yet handed over (reading was paused)
    std::unique_ptr<Clock::Alarm> m_handshakeAlarm;
    bool m_ready = false;
    bool m_paused = false;
    bool m_finished = false;
    // Fatal TLS alerts sent or received before the connection was ready: any, and one that says the keys differ.
    bool m_handshakeAlert = false;
    bool m_keyRefused = false;
};

} // namespace ostrel

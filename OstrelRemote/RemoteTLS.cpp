/*
 * Sets up and answers the pre-shared-key handshake for both ends of the link. A socket needs
 * remoteTLSConfiguration() before it starts encrypting; during the handshake one of the two answer
 * functions fills in Qt's authenticator, and isRemoteTLSSession() checks the negotiated result
 * afterwards.
 */
#include "OstrelRemote/RemoteTLS.h"

#include <QSslCipher>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>

namespace ostrel {

const QByteArray &remotePSKIdentity()
{
    static const QByteArray identity("ostrel");
    return identity;
}

QSslConfiguration remoteTLSConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2);
    configuration.setCiphers({QSslCipher(QString::fromLatin1(remoteCipherName), QSsl::TlsV1_2)});
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setSslOption(QSsl::SslOptionDisableSessionTickets, true);
    configuration.setSslOption(QSsl::SslOptionDisableSessionPersistence, true);
    return configuration;
}

void answerClientPSK(QSslPreSharedKeyAuthenticator &authenticator, const SharedPlayerKey &key)
{
    authenticator.setIdentity(remotePSKIdentity());
    authenticator.setPreSharedKey(key.bytes());
}

void answerServerPSK(QSslPreSharedKeyAuthenticator &authenticator, const SharedPlayerKey &key)
{
    if (authenticator.identity() == remotePSKIdentity())
        authenticator.setPreSharedKey(key.bytes());
}

// The encrypted check comes first: before the handshake ends there is no negotiated protocol or
// cipher to compare.
bool isRemoteTLSSession(const QSslSocket &socket)
{
    return socket.isEncrypted() && socket.sessionProtocol() == QSsl::TlsV1_2 &&
           socket.sessionCipher().name() == QLatin1String(remoteCipherName);
}

} // namespace ostrel

#pragma once
// The TLS parameters of the play-on link, the same for the listening and the connecting side:
// exactly TLS 1.2 and the one suite PSK-AES128-GCM-SHA256 (0x00A8), a pre-shared key under the identity
// "ostrel", no certificates and no peer verification (the key authenticates both ends), no session
// tickets. "Ready" means encrypted: isRemoteTLSSession() checks what was negotiated, so that no other
// protocol or suite is ever accepted, whatever the TLS library would allow.
#include "OstrelCore/link/SharedPlayerKey.h"

#include <QByteArray>
#include <QSslConfiguration>

class QSslSocket;
class QSslPreSharedKeyAuthenticator;

namespace ostrel {

// The identity of the pre-shared key: the 6 ASCII bytes "ostrel".
const QByteArray &remotePSKIdentity();
inline constexpr const char *remoteCipherName = "PSK-AES128-GCM-SHA256";

QSslConfiguration remoteTLSConfiguration();

// Client side: offers the identity and the key.
void answerClientPSK(QSslPreSharedKeyAuthenticator &authenticator, const SharedPlayerKey &key);
// Server side: hands out the key for the identity "ostrel" only; any other identity gets no key, so its
// handshake fails.
void answerServerPSK(QSslPreSharedKeyAuthenticator &authenticator, const SharedPlayerKey &key);

// Whether an encrypted socket negotiated exactly TLS 1.2 with the one suite.
bool isRemoteTLSSession(const QSslSocket &socket);

} // namespace ostrel

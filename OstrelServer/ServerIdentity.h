#pragma once
// ServerIdentity: who the server is (its name for the home page, its id for play-on) and the play-on
// key stored with the account. A slice of MusicServer; the contract of MusicServer.h holds for every
// operation.
#include "OstrelCore/link/SharedPlayerKey.h"
#include "OstrelPlatform/async/Cancellation.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace ostrel {

class ServerIdentity {
public:
    virtual ~ServerIdentity() = default;

    // The server's name; absent when empty. Needs no signed-in user.
    virtual QCoro::Task<std::optional<std::string>> serverName(CancelToken token = {}) = 0;
    // The server's own id; absent when empty. Needs no signed-in user.
    virtual QCoro::Task<std::optional<std::string>> serverID(CancelToken token = {}) = 0;
    // The play-on key stored for the account; absent when there is no usable one.
    virtual QCoro::Task<std::optional<SharedPlayerKey>> remotePlayerKey(CancelToken token = {}) = 0;
    // Stores a new random play-on key for the account and returns the key the server then holds.
    virtual QCoro::Task<SharedPlayerKey> storeRemotePlayerKey(CancelToken token = {}) = 0;
};

} // namespace ostrel

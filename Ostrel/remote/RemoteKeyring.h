#pragma once
// RemoteKeyring: finds the play-on key of one account: the keychain's copy first, else the key stored
// in the account's display preferences on the server, else a new random key stored there. A key that
// comes from the server is saved in the keychain (a failed save is silent; the key is still used).
// With refresh the keychain is skipped: the server's key (or a new one) is what counts.
//
// Server failures give no key; an unauthorized answer is also told to onServerError (which may run
// later; RemoteSession posts it to the main thread). A copy shares the keychain's queue.
// Thread: main thread.
#include "OstrelCore/link/SharedPlayerKey.h"
#include "OstrelCore/values/ServerError.h"
#include "OstrelServer/ServerIdentity.h"
#include "OstrelStore/account/SharedKeyKeychainStore.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

struct RemoteKeyring {
    std::shared_ptr<ServerIdentity> server;
    std::string accountKey; // the keychain item's account name
    SharedKeyKeychainStore store;
    std::function<void(ServerError)> onServerError;

    // The key, or none when none could be had.
    QCoro::Task<std::optional<SharedPlayerKey>> key(bool refresh) const;
};

} // namespace ostrel

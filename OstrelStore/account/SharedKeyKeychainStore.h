#pragma once
// SharedKeyKeychainStore: the local copy of each account's play-on key (SharedPlayerKey), one Secret
// Service item per account: the service name given (the application's is applicationService(), the
// application identifier followed by ".player-key"), the account key as the item's key, and the key's
// 32 raw bytes as the secret.
//
// load() gives exactly the bytes last saved for that account, or none: no item, a keyring failure, or
// a stored value that is not 32 bytes long (which is no key). save() replaces any earlier item of the
// account. A sign-out leaves the key in place for the next sign-in to the same account.
// Operations run in order (Keyring). Thread: the main thread.
#include "OstrelCore/link/SharedPlayerKey.h"
#include "OstrelStore/account/Keyring.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace ostrel {

class SharedKeyKeychainStore {
public:
    explicit SharedKeyKeychainStore(std::string service) : m_keyring(std::move(service)) {}

    static std::string applicationService();

    const std::string &service() const { return m_keyring.service(); }

    // Failures are logged (never the key) and otherwise not reported.
    QCoro::Task<void> save(SharedPlayerKey key, std::string account) const;
    QCoro::Task<std::optional<SharedPlayerKey>> load(std::string account) const;
    QCoro::Task<void> remove(std::string account) const;

private:
    Keyring m_keyring;
};

} // namespace ostrel

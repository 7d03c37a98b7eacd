#pragma once
// KeychainCredentialStore: the signed-in Account (token included) as one Secret Service item: the
// service name given, the key "account", the account's JSON as the secret.
//
// The application's service name is applicationService(): the application's identifier
// ("dev.tolvane.ostrel" when the application sets none). Operations run in order (Keyring).
// Thread: the main thread.
#include "OstrelCore/values/Account.h"
#include "OstrelStore/account/Keyring.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace ostrel {

class KeychainCredentialStore {
public:
    static constexpr const char *itemKey = "account";
    static constexpr const char *fallbackService = "dev.tolvane.ostrel";

    explicit KeychainCredentialStore(std::string service) : m_keyring(std::move(service)) {}

    // QCoreApplication's organisation domain, else fallbackService.
    static std::string applicationService();

    const std::string &service() const { return m_keyring.service(); }

    struct Loaded {
        std::optional<Account> account{};     // none when no item, an item that does not decode, or a failure
        std::optional<std::string> failure{}; // why the keyring could not be read
    };
    QCoro::Task<Loaded> load() const;
    // One replacing write. None when stored, else why not.
    QCoro::Task<std::optional<std::string>> save(Account account) const;
    // Deletes the item (a missing item is fine). None when done, else why not.
    QCoro::Task<std::optional<std::string>> clear() const;
    // Completes once every operation asked before has finished.
    QCoro::Task<void> idle() const { return m_keyring.idle(); }

private:
    Keyring m_keyring;
};

} // namespace ostrel

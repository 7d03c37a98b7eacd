/*
 * Stores play-on keys as raw bytes, with the account string as the item's key, and turns keyring
 * failures into log lines. Callers therefore cannot tell a failed save or removal from a
 * successful one, and a failed load looks like an absent key.
 */
#include "OstrelStore/account/SharedKeyKeychainStore.h"

#include "OstrelPlatform/system/Log.h"
#include "OstrelStore/account/KeychainCredentialStore.h"

namespace ostrel {

std::string SharedKeyKeychainStore::applicationService()
{
    // The suffix keeps these items under a service name of their own, apart from the credential
    // item.
    return KeychainCredentialStore::applicationService() + ".player-key";
}

QCoro::Task<void> SharedKeyKeychainStore::save(SharedPlayerKey key, std::string account) const
{
    const auto written = co_await m_keyring.write(std::move(account), key.bytes());
    if (written.status != Keyring::Status::ok)
        log::warning("account", "the play-on key could not be kept in the keyring: " + written.reason);
}

QCoro::Task<std::optional<SharedPlayerKey>> SharedKeyKeychainStore::load(std::string account) const
{
    const auto read = co_await m_keyring.read(std::move(account));
    // Only a real failure is logged; a missing item gives none silently.
    if (read.status == Keyring::Status::failed)
        log::warning("account", "the play-on key could not be read from the keyring: " + read.reason);
    if (read.status != Keyring::Status::ok)
        co_return std::nullopt;
    // A stored value of 31 bytes, for instance, gives no key, and the warning names only its
    // length.
    auto key = SharedPlayerKey::fromData(read.data);
    if (!key)
        log::warning("account", "the stored play-on key is " + std::to_string(read.data.size()) + " bytes long, not " +
                                    std::to_string(SharedPlayerKey::byteCount) + "; it counts as no key");
    co_return key;
}

QCoro::Task<void> SharedKeyKeychainStore::remove(std::string account) const
{
    const auto removed = co_await m_keyring.remove(std::move(account));
    if (removed.status != Keyring::Status::ok)
        log::warning("account", "the play-on key could not be deleted from the keyring: " + removed.reason);
}

} // namespace ostrel

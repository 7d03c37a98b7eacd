/*
 * Converts the account to JSON for one keyring item and back, and hands JSON and keyring failures
 * to the caller as values instead of exceptions. Loading separates a keyring that could not be
 * read from one that holds no usable account; saving and clearing return a reason only when they
 * fail.
 */
#include "OstrelStore/account/KeychainCredentialStore.h"

#include "OstrelPlatform/system/Log.h"

#include <QCoreApplication>

namespace ostrel {

std::string KeychainCredentialStore::applicationService()
{
    // Read at each call, so the domain must be set before the name is first used: items written
    // under one service name are not found under another.
    const QString domain = QCoreApplication::organizationDomain();
    return domain.isEmpty() ? std::string(fallbackService) : domain.toStdString();
}

QCoro::Task<KeychainCredentialStore::Loaded> KeychainCredentialStore::load() const
{
    const auto read = co_await m_keyring.read(itemKey);
    Loaded loaded;
    // Only the failed case fills failure. A missing item and one that does not decode both leave
    // the two fields empty.
    switch (read.status) {
    case Keyring::Status::ok:
        try {
            loaded.account = decodeJson<Account>(std::string_view(read.data.constData(), read.data.size()));
        } catch (const JsonError &error) {
            // The reason is not logged: its text could quote the secret. Where it failed is only names.
            log::warning("account", "the account stored in the keyring (item \"" + std::string(itemKey) +
                                        "\" of service " + service() + ") does not decode" +
                                        (error.path().empty() ? std::string() : " at " + error.path()) +
                                        "; starting signed out");
        }
        break;
    case Keyring::Status::notFound:
        break;
    case Keyring::Status::failed:
        loaded.failure = read.reason;
        break;
    }
    co_return loaded;
}

QCoro::Task<std::optional<std::string>> KeychainCredentialStore::save(Account account) const
{
    std::string json;
    try {
        // Encoding comes before the write, so an account that cannot be encoded leaves the earlier
        // item untouched.
        json = encodeJson(account);
    } catch (const JsonError &) {
        co_return std::string("the account cannot be encoded");
    }
    const auto written = co_await m_keyring.write(itemKey, QByteArray::fromStdString(json));
    if (written.status != Keyring::Status::ok)
        co_return written.reason;
    co_return std::nullopt;
}

QCoro::Task<std::optional<std::string>> KeychainCredentialStore::clear() const
{
    const auto removed = co_await m_keyring.remove(itemKey);
    if (removed.status != Keyring::Status::ok)
        co_return removed.reason;
    co_return std::nullopt;
}

} // namespace ostrel

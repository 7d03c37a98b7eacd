/*
 * Changes the signed-in state in memory at once and lets the keyring follow. Signing in or out
 * starts a coroutine for the write or delete, publishes the account and raises the generation,
 * without waiting for the keyring's answer. That number is also what an error handler captures, so
 * it can tell an answer to an earlier account from one to the current account. Keyring failures
 * come back through one function that keeps the first reason.
 */
#include "OstrelStore/account/AccountStore.h"

#include "OstrelCore/json/UuidText.h"
#include "OstrelCore/settings/SettingsKey.h"
#include "OstrelPlatform/async/OwnerGuard.h"
#include "OstrelPlatform/system/Log.h"

#include <QPointer>

namespace ostrel {

namespace {

constexpr std::string_view accountStoreArea = "account";

std::string urlText(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace

AccountStore::AccountStore(KeychainCredentialStore credentials, SettingsStore &defaults, QObject *parent)
    : QObject(parent), m_credentials(std::move(credentials)), m_defaults(defaults)
{
    // The count goes on from the stored value across launches: with 7 stored, the next sign-in
    // makes it 8.
    m_generation = m_defaults.intValue(rawValue(SettingsKey::accountGeneration)).value_or(0);
    m_lastServerAddress = m_defaults.stringValue(rawValue(SettingsKey::lastServerAddress));
}

AccountStore::~AccountStore() = default;

QCoro::Task<void> AccountStore::load()
{
    OwnerGuard guard(this, m_tasks.token());
    // The store can be destroyed while the keyring answers, so the guard is checked before any
    // member is touched again.
    const auto loaded = co_await m_credentials.load();
    guard.check();
    if (loaded.failure)
        noteKeyringFailure("read", *loaded.failure);
    // A result without an account leaves m_account as it is and emits nothing. Loading does not
    // raise the generation.
    if (loaded.account && m_account != loaded.account) {
        m_account = loaded.account;
        emit accountChanged();
    }
}

QString AccountStore::lastServerAddressText() const
{
    return m_lastServerAddress ? QString::fromStdString(*m_lastServerAddress) : QString();
}

std::string AccountStore::deviceID()
{
    const auto key = rawValue(SettingsKey::deviceID);
    if (auto stored = m_defaults.stringValue(key))
        return *stored;
    std::string made = uuidText(QUuid::createUuid());
    m_defaults.setString(key, made);
    return made;
}

void AccountStore::signIn(const Account &account)
{
    // Reset before accountChanged, because that signal also announces signInRevoked.
    m_signInRevoked = false;
    m_tasks.start(saveToKeyring(account, m_tasks.token()));
    // Signing in with an equal account emits no accountChanged, yet it still writes the keyring
    // and raises the generation, so handlers made earlier go stale.
    if (m_account != account) {
        m_account = account;
        emit accountChanged();
    }
    const std::string address = urlText(account.serverURL);
    if (m_lastServerAddress != address) {
        m_lastServerAddress = address;
        emit lastServerAddressChanged();
    }
    m_defaults.setString(rawValue(SettingsKey::lastServerAddress), address);
    bumpGeneration();
}

QCoro::Task<void> AccountStore::saveToKeyring(Account account, CancelToken token)
{
    OwnerGuard guard(this, token);
    const auto failure = co_await m_credentials.save(std::move(account));
    if (failure && guard.isAlive())
        noteKeyringFailure("keep", *failure);
}

QCoro::Task<void> AccountStore::deleteFromKeyring(CancelToken token)
{
    OwnerGuard guard(this, token);
    const auto failure = co_await m_credentials.clear();
    if (failure && guard.isAlive())
        noteKeyringFailure("delete", *failure);
}

void AccountStore::noteKeyringFailure(const std::string &what, const std::string &reason)
{
    // Only the first failure is kept, logged and signalled; later ones return here.
    if (m_keyringFailure)
        return;
    m_keyringFailure = "the keyring could not " + what + " the account (" + reason +
                       "); the account is kept for this run only and the next start is signed out";
    log::warning(accountStoreArea, *m_keyringFailure);
    emit keyringFailureChanged();
}

QCoro::Task<void> AccountStore::signOut(std::shared_ptr<AccountService> service)
{
    // The local sign-out comes first, so it holds even when the server cannot be reached. Nothing
    // after the await touches the store.
    const bool removed = clearAccount();
    if (!removed || !service)
        co_return;
    try {
        co_await service->signOut();
    } catch (const ServerError &error) {
        log::debug(accountStoreArea, std::string("the server-side sign-out failed: ") + error.what());
    }
}

bool AccountStore::clearAccount()
{
    return clearAccount(false);
}

bool AccountStore::clearAccount(bool revoked)
{
    // Returning before the flag is set keeps the reason of the sign-out that really happened when
    // a second one follows.
    if (!m_account)
        return false;
    m_signInRevoked = revoked;
    m_tasks.start(deleteFromKeyring(m_tasks.token()));
    m_account.reset();
    emit accountChanged();
    bumpGeneration();
    return true;
}

void AccountStore::handleServerError(const ServerError &error)
{
    if (error.kind() == ServerError::Kind::unauthorized)
        clearAccount(true);
}

std::function<void(const ServerError &)> AccountStore::serverErrorHandler()
{
    // The handler may outlive the store, and QPointer turns null then. A handler made at
    // generation 4 drops its errors once a sign-in has raised the store to 5.
    QPointer<AccountStore> store(this);
    const int64_t generation = m_generation;
    return [store, generation](const ServerError &error) {
        if (!store)
            return;
        if (store->m_generation != generation) {
            log::debug(accountStoreArea,
                       std::string("dropped ") + error.what() + " from a service of an earlier account");
            return;
        }
        store->handleServerError(error);
    };
}

void AccountStore::bumpGeneration()
{
    ++m_generation;
    emit generationChanged();
    m_defaults.setInt(rawValue(SettingsKey::accountGeneration), m_generation);
}

} // namespace ostrel

#pragma once
// AccountStore: who is signed in. It keeps the one signed-in Account in the keyring
// (KeychainCredentialStore), publishes it, counts account changes ("accountGeneration"), remembers the
// last server address ("lastServerAddress") and gives the device a stable identifier ("deviceID"),
// all three in the application group's settings. Its server-error handler is the one place where an
// unauthorized answer signs the user out.
//
// Lifecycle: made once at start-up and kept for the process. load() is a start-up step that is awaited
// before the window chooses between sign-in and the signed-in session.
//
// Keyring writes are asynchronous and run in order: signIn() and clearAccount() change the published
// state at once and queue the write or the delete behind the ones asked before, so a sign-out right
// after a sign-in leaves no item. When the keyring cannot keep the account (no Secret Service, locked,
// refused) the account stays signed in for this run only, no secret is written anywhere else, the
// next launch starts signed out, and keyringFailure() tells why (logged once).
//
// Services made for an account report server errors through serverErrorHandler(), which is bound to
// the account current when it was made: errors that arrive after that account was replaced or signed
// out are dropped, so a late unauthorized from an old token never signs out the next account.
// Thread: the main thread.
// moc reads these headers as C++17 and cannot parse the codec's concepts; it needs none of them.
#ifndef Q_MOC_RUN
#include "OstrelCore/values/Account.h"
#include "OstrelCore/values/ServerError.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelPlatform/settings/SettingsStore.h"
#include "OstrelServer/AccountService.h"
#include "OstrelStore/account/KeychainCredentialStore.h"
#endif

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class AccountStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY accountChanged)
    Q_PROPERTY(qint64 generation READ generation NOTIFY generationChanged)
    Q_PROPERTY(QString lastServerAddress READ lastServerAddressText NOTIFY lastServerAddressChanged)
    // Whether the last sign-out came from the server no longer accepting the sign-in (not from the
    // person); false again with the next sign-in.
    Q_PROPERTY(bool signInRevoked READ signInRevoked NOTIFY accountChanged)

public:
    // Reads the generation and the last server address; the account comes with load().
    AccountStore(KeychainCredentialStore credentials, SettingsStore &defaults, QObject *parent = nullptr);
    ~AccountStore() override;

    // Reads the account from the keyring (signed out when there is none, it does not decode, or the
    // keyring fails). Observers are told when an account was found.
    QCoro::Task<void> load();

    const std::optional<Account> &account() const { return m_account; }
    bool signedIn() const { return m_account.has_value(); }
    bool signInRevoked() const { return m_signInRevoked; }
    int64_t generation() const { return m_generation; }
    const std::optional<std::string> &lastServerAddress() const { return m_lastServerAddress; }
    QString lastServerAddressText() const;
    // This installation's identifier: the stored "deviceID", made (an upper-case UUID) and stored at
    // first use.
    std::string deviceID();
    // Why the keyring could not keep or read the account, when it could not.
    const std::optional<std::string> &keyringFailure() const { return m_keyringFailure; }

    // Stores the account and makes it current; raises the generation.
    void signIn(const Account &account);
    // Signs out here; then, when an account was removed and a service is given, asks the server to
    // end the old token's session (its failure is ignored).
    QCoro::Task<void> signOut(std::shared_ptr<AccountService> service);
    // Signs out here: deletes the keyring item, clears the account, raises the generation. False (and
    // nothing done) when nobody was signed in.
    bool clearAccount();
    // unauthorized signs out (signInRevoked says why); every other error is ignored.
    void handleServerError(const ServerError &error);
    // The handler to give the services of the current account (see above).
    std::function<void(const ServerError &)> serverErrorHandler();
    void bumpGeneration();
    // Completes once the keyring writes asked so far have finished (for a clean quit, and tests).
    QCoro::Task<void> keyringIdle() const { return m_credentials.idle(); }

signals:
    void accountChanged();
    void generationChanged();
    void lastServerAddressChanged();
    void keyringFailureChanged();

private:
    QCoro::Task<void> saveToKeyring(Account account, CancelToken token);
    QCoro::Task<void> deleteFromKeyring(CancelToken token);
    void noteKeyringFailure(const std::string &what, const std::string &reason);
    bool clearAccount(bool revoked);

    KeychainCredentialStore m_credentials;
    SettingsStore &m_defaults;
    std::optional<Account> m_account;
    int64_t m_generation = 0;
    std::optional<std::string> m_lastServerAddress;
    std::optional<std::string> m_keyringFailure;
    bool m_signInRevoked = false;
    TaskScope m_tasks; // last: cancelled before the members its tasks use go away
};

} // namespace ostrel

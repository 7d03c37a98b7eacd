// The account and play-on key stores against the real Secret Service that scripts/test starts (GNOME
// Keyring on the test's private session bus). Items are checked from outside with secret-tool.
#include "OstrelCore/settings/SettingsKey.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelStore/account/AccountStore.h"
#include "OstrelStore/account/SharedKeyKeychainStore.h"
#include "tests/support/AwaitBlocking.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>

#include <gtest/gtest.h>

#include <mutex>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Checks that an account or play-on key really reaches the Secret Service and leaves it again, and
// that the account token ends up in no file or log line. Each fixture test has its own service
// name, and the stores it makes share that name and one settings object, so that a new store
// stands for the next start of the app. Keyring work goes on after a call such as signIn returns,
// so a test waits for keyringIdle before it looks from outside or reloads. Two tests start this
// same program again to run a disabled child test, which gets its data through environment
// variables.
std::string uniqueText(const char *prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

Account makeAccount(const std::string &user, const std::string &token)
{
    return Account{QUrl("https://music.example.org/jf"), std::string("Home"), user, "Name " + user, token};
}

// Whether the Secret Service holds an item of QtKeychain's for that service and key.
bool keyringHasItem(const std::string &service, const std::string &key)
{
    QProcess lookup;
    // secret-tool finds items by attributes and exits with 0 when it finds one and with another
    // code when it doesn't, so the exit code is the answer.
    lookup.start("secret-tool",
                 {"lookup", "server", QString::fromStdString(service), "user", QString::fromStdString(key)});
    if (!lookup.waitForFinished(20000)) {
        // The failure is recorded here because false alone would satisfy a caller that expects no
        // item.
        ADD_FAILURE() << "secret-tool did not answer";
        return false;
    }
    return lookup.exitStatus() == QProcess::NormalExit && lookup.exitCode() == 0;
}

// Every file under the folder whose bytes contain the text.
std::vector<QString> filesContaining(const QString &folder, const std::string &text)
{
    std::vector<QString> found;
    // Hidden entries are included because programs keep settings and caches in dot folders of the
    // home.
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(QByteArray::fromStdString(text)))
            found.push_back(file.fileName());
    }
    return found;
}

// Collects log lines for one test.
class LogCapture {
public:
    LogCapture()
    {
        // The sink runs on whichever thread logs, so m_lines is written under the lock.
        log::setSink([this](log::Level, const std::string &line) {
            std::lock_guard lock(m_lock);
            m_lines.push_back(line);
        });
    }
    // Removes the sink, since it holds a pointer to this object and must not outlive it.
    ~LogCapture() { log::setSink({}); }
    std::vector<std::string> lines() const
    {
        std::lock_guard lock(m_lock);
        return m_lines;
    }
    std::size_t countContaining(const std::string &text) const
    {
        std::size_t count = 0;
        for (const auto &line : lines())
            count += line.find(text) != std::string::npos;
        return count;
    }

private:
    mutable std::mutex m_lock; // guards m_lines
    std::vector<std::string> m_lines;
};

// Runs one test of this program in a new process and returns its exit code: 0 if the test passed,
// -1 on a crash or after two minutes. The given variables are added to the inherited environment
// and win over equal names there.
int runChild(const char *test, const std::map<QString, QString> &environment)
{
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : environment)
        env.insert(name, value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // Child tests are named DISABLED_ so that a normal run skips them; the first flag lifts that
    // here and the filter picks the one wanted.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", QString("--gtest_filter=") + test});
    if (!child.waitForFinished(120000))
        return -1;
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

class AccountKeyringTest : public ::testing::Test {
public:
    std::unique_ptr<AccountStore> makeStore()
    {
        return std::make_unique<AccountStore>(KeychainCredentialStore(m_service), m_defaults);
    }

    // A fresh name for each test, so items that one test leaves behind can't be seen by another.
    std::string m_service = uniqueText("dev.tolvane.ostrel.test-");
    MemorySettingsStore m_defaults;
    LogCapture m_log;
};

} // namespace

// The first process: signs in and waits until the keyring has the account.
TEST(AccountKeyringChild, DISABLED_signIn)
{
    MemorySettingsStore defaults;
    AccountStore store(KeychainCredentialStore(qEnvironmentVariable("OSTREL_KEYRING_SERVICE").toStdString()), defaults);
    store.signIn(makeAccount("u1", qEnvironmentVariable("OSTREL_KEYRING_TOKEN").toStdString()));
    // Without this wait the process could exit before the item is written.
    awaitBlocking(store.keyringIdle());
    // gtest evaluates the streamed text only when the expectation fails, and then the optional has
    // a value.
    EXPECT_FALSE(store.keyringFailure().has_value()) << *store.keyringFailure();
}

TEST_F(AccountKeyringTest, theAccountComesBackInAnotherProcessAndSignOutLeavesNoItem)
{
    const std::string token = uniqueText("token-");
    ASSERT_EQ(
        runChild("AccountKeyringChild.DISABLED_signIn", {{"OSTREL_KEYRING_SERVICE", QString::fromStdString(m_service)},
                                                         {"OSTREL_KEYRING_TOKEN", QString::fromStdString(token)}}),
        0);
    EXPECT_TRUE(keyringHasItem(m_service, "account"));

    // The child used settings of its own, so the account can come from the keyring alone. The
    // store is signed out until load has finished.
    auto store = makeStore();
    EXPECT_FALSE(store->signedIn());
    awaitBlocking(store->load());
    ASSERT_TRUE(store->signedIn());
    EXPECT_EQ(*store->account(), makeAccount("u1", token));

    awaitBlocking(store->signOut(nullptr));
    awaitBlocking(store->keyringIdle());
    EXPECT_FALSE(keyringHasItem(m_service, "account"));
    auto next = makeStore();
    awaitBlocking(next->load());
    EXPECT_FALSE(next->signedIn());

    // The token is in no file under the test's home and in no log line.
    EXPECT_EQ(filesContaining(QDir::homePath(), token), std::vector<QString>{});
    EXPECT_EQ(m_log.countContaining(token), 0u);
}

// The steps run back to back without waiting, so writes and deletes queue up. If they overtook
// each other, the item could outlive the sign-out in the first case, and the other two could end
// with u1 or nothing in place of u2.
TEST_F(AccountKeyringTest, keyringWritesRunInTheOrderAsked)
{
    struct Case {
        const char *name;
        std::function<void(AccountStore &)> steps;
        std::optional<Account> stored;
    };
    const Account first = makeAccount("u1", uniqueText("t1-"));
    const Account second = makeAccount("u2", uniqueText("t2-"));
    const std::vector<Case> cases = {
        {"sign-in then sign-out at once",
         [&](AccountStore &s) {
             s.signIn(first);
             s.clearAccount();
         },
         std::nullopt},
        {"two sign-ins at once",
         [&](AccountStore &s) {
             s.signIn(first);
             s.signIn(second);
         },
         second},
        {"sign-in, sign-out, sign-in",
         [&](AccountStore &s) {
             s.signIn(first);
             s.clearAccount();
             s.signIn(second);
         },
         second},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto store = makeStore();
        c.steps(*store);
        awaitBlocking(store->keyringIdle());
        EXPECT_EQ(keyringHasItem(m_service, "account"), c.stored.has_value());
        auto reloaded = makeStore();
        awaitBlocking(reloaded->load());
        // Presence alone doesn't tell which account won, so a second store reads it back.
        EXPECT_EQ(reloaded->account(), c.stored);
        // All cases share m_service, so each must leave the keyring empty for the next.
        reloaded->clearAccount();
        awaitBlocking(reloaded->keyringIdle());
    }
}

TEST_F(AccountKeyringTest, generationAddressAndDeviceFollowSignInsAndSignOuts)
{
    auto store = makeStore();
    int accountSignals = 0;
    QObject::connect(store.get(), &AccountStore::accountChanged, [&] { ++accountSignals; });
    const auto account = makeAccount("u1", "t");

    store->signIn(account);
    store->signIn(account); // equal: observers not told, generation still raised
    EXPECT_EQ(accountSignals, 1);
    // Two sign-ins raise the generation to 2 and the sign-out to 3; the second clearAccount finds
    // no account, returns false and doesn't raise it.
    EXPECT_EQ(store->generation(), 2);
    EXPECT_TRUE(store->clearAccount());
    EXPECT_FALSE(store->clearAccount());
    EXPECT_EQ(store->generation(), 3);
    EXPECT_EQ(m_defaults.intValue(rawValue(SettingsKey::accountGeneration)), 3);
    EXPECT_EQ(store->lastServerAddress(), "https://music.example.org/jf");
    EXPECT_EQ(m_defaults.stringValue(rawValue(SettingsKey::lastServerAddress)), "https://music.example.org/jf");

    const std::string device = store->deviceID();
    EXPECT_EQ(device, QString::fromStdString(device).toUpper().toStdString());
    EXPECT_FALSE(QUuid::fromString(QString::fromStdString(device)).isNull());
    EXPECT_EQ(makeStore()->deviceID(), device);
    awaitBlocking(store->keyringIdle());

    auto reopened = makeStore();
    EXPECT_EQ(reopened->generation(), 3);
    EXPECT_EQ(reopened->lastServerAddress(), "https://music.example.org/jf");
}

// A handler belongs to the account that was signed in when it was taken. An unauthorized error
// signs out just that account, an unreachable server changes nothing, and a repeat after the
// sign-out leaves the generation as it is.
TEST_F(AccountKeyringTest, onlyTheCurrentAccountsServicesCanSignItOut)
{
    auto store = makeStore();
    store->signIn(makeAccount("old", "t-old"));
    const auto oldHandler = store->serverErrorHandler();
    store->signIn(makeAccount("new", "t-new"));
    const auto handler = store->serverErrorHandler();

    oldHandler(ServerError::unauthorized());
    EXPECT_TRUE(store->signedIn()) << "a late unauthorized of the old token signed out the new account";
    handler(ServerError::unreachable());
    EXPECT_TRUE(store->signedIn());
    EXPECT_FALSE(store->signInRevoked());
    handler(ServerError::unauthorized());
    EXPECT_FALSE(store->signedIn());
    EXPECT_TRUE(store->signInRevoked()) << "the sign-in screen says why";
    const int64_t generation = store->generation();
    handler(ServerError::unauthorized());
    EXPECT_EQ(store->generation(), generation);

    // The next sign-in, and a sign-out the person asks for, have nothing to explain.
    store->signIn(makeAccount("new", "t-new"));
    EXPECT_FALSE(store->signInRevoked());
    awaitBlocking(store->signOut(nullptr));
    EXPECT_FALSE(store->signedIn());
    EXPECT_FALSE(store->signInRevoked());
    awaitBlocking(store->keyringIdle());
}

// A process whose session bus has no Secret Service.
TEST(AccountKeyringChild, DISABLED_signInWithoutSecretService)
{
    LogCapture log;
    MemorySettingsStore defaults;
    const auto service = qEnvironmentVariable("OSTREL_KEYRING_SERVICE").toStdString();
    const auto account = makeAccount("u1", qEnvironmentVariable("OSTREL_KEYRING_TOKEN").toStdString());
    {
        AccountStore store(KeychainCredentialStore(service), defaults);
        awaitBlocking(store.load());
        store.signIn(account);
        store.signIn(account);
        awaitBlocking(store.keyringIdle());
        EXPECT_EQ(store.account(), account) << "signed in for this run";
        ASSERT_TRUE(store.keyringFailure().has_value());
        // The load and both sign-ins meet the missing service, yet the notice is logged once.
        EXPECT_EQ(log.countContaining("for this run only"), 1u) << "said once";
    }
    // Shares defaults with the first store, so nothing that was kept there may bring the account
    // back.
    AccountStore next(KeychainCredentialStore(service), defaults);
    awaitBlocking(next.load());
    EXPECT_FALSE(next.signedIn()) << "the next start is signed out";
    for (const auto &line : log.lines())
        EXPECT_EQ(line.find(account.token), std::string::npos) << line;
}

TEST_F(AccountKeyringTest, withoutASecretServiceTheAccountLastsOneRunAndNoSecretIsWritten)
{
    const std::string token = uniqueText("token-");
    // The bus address names a socket that doesn't exist, which keeps the child from reaching a
    // Secret Service. The parent keeps the real bus, so its secret-tool check below shows that
    // nothing got through.
    ASSERT_EQ(runChild("AccountKeyringChild.DISABLED_signInWithoutSecretService",
                       {{"OSTREL_KEYRING_SERVICE", QString::fromStdString(m_service)},
                        {"OSTREL_KEYRING_TOKEN", QString::fromStdString(token)},
                        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QDir::tempPath() + "/no-such-bus"}}),
              0);
    EXPECT_EQ(filesContaining(QDir::homePath(), token), std::vector<QString>{});
    EXPECT_FALSE(keyringHasItem(m_service, "account"));
}

TEST_F(AccountKeyringTest, playOnKeysAreKeptPerAccountAndOnlyThirtyTwoBytesAreAKey)
{
    const SharedKeyKeychainStore keys(m_service + ".player-key");
    const auto a1 = SharedPlayerKey::random();
    const auto a2 = SharedPlayerKey::random();
    const auto b = SharedPlayerKey::random();
    awaitBlocking(keys.save(a1, "account-a"));
    awaitBlocking(keys.save(b, "account-b"));
    // Saving again under account-a replaces a1 with a2 and leaves account-b alone.
    awaitBlocking(keys.save(a2, "account-a"));
    EXPECT_EQ(awaitBlocking(keys.load("account-a")), a2);
    EXPECT_EQ(awaitBlocking(keys.load("account-b")), b);
    EXPECT_EQ(awaitBlocking(keys.load("account-c")), std::nullopt);

    // Writes through Keyring under the same service name, to plant values of a wrong length that
    // keys must then refuse to load. 31 and 33 lie on either side of the one valid length, 32.
    const Keyring raw(m_service + ".player-key");
    for (const int size : {0, 5, 31, 33}) {
        EXPECT_EQ(awaitBlocking(raw.write("short", QByteArray(size, 'k'))).status, Keyring::Status::ok);
        EXPECT_EQ(awaitBlocking(keys.load("short")), std::nullopt) << size << " bytes";
    }
    for (const auto *account : {"account-a", "account-b", "short"})
        awaitBlocking(keys.remove(account));
    EXPECT_FALSE(keyringHasItem(m_service + ".player-key", "account-a"));
    EXPECT_EQ(m_log.countContaining(a1.base64()), 0u);
}

// The composition root against the fake Jellyfin: signing in builds an account's services, switching
// and signing out tear them down in order and leave nothing of the old account running or able to
// sign out the new one; applying the same account changes nothing; the saved output volume is restored
// once per process; the offline index falls back to memory when the data folder cannot hold it.
#include "Ostrel/session/AppModel.h"
#include "OstrelCore/values/Date.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelScreens/library/context/LibraryEdits.h"
#include "OstrelStore/account/AccountStore.h"
#include "OstrelStore/downloads/DownloadStore.h"
#include "OstrelStore/index/OfflineIndex.h"
#include "OstrelStore/network/NetworkMonitor.h"
#include "OstrelStore/outbox/OutboxStore.h"
#include "OstrelStore/streamcache/StreamCache.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/FakeAudioEngine.h"
#include "tests/support/FakeJellyfin.h"
#include "tests/support/RunEventsUntil.h"

#include <QFile>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

using test::FakeAudioEngine;
using test::FakeJellyfin;
using test::runEventsUntil;

class SessionAssembly : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (!m_model)
            return;
        m_model->store().clearAccount(); // the test's keyring item goes
        test::awaitBlocking(m_model->store().keyringIdle());
        m_model.reset();
        drainEvents();
    }

    // The cancelled waits of the download queue resume and end once the loop runs.
    static void drainEvents()
    {
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    AppModel::Options options(const QString &root)
    {
        AppModel::Options options;
        options.paths = AppPaths(root);
        options.keychainService = "dev.tolvane.ostrel.test-" + QUuid::createUuid().toString(QUuid::Id128).toStdString();
        options.deviceName = "Test computer";
        options.defaults = m_defaults;
        options.network = std::make_shared<NetworkMonitor>();
        options.remote.keychainService = options.keychainService + ".player-key";
        options.remote.host.server.advertise = false;
        options.remote.host.server.listenAddress = QHostAddress::LocalHost;
        options.makeEngine = [this] {
            ++m_enginesMade;
            m_engine = std::make_shared<FakeAudioEngine>();
            return m_engine;
        };
        return options;
    }

    AppModel &model()
    {
        if (!m_model)
            m_model = std::make_unique<AppModel>(options(m_dir.path()));
        return *m_model;
    }

    Account account(const std::string &user, const std::string &token = "token")
    {
        Account account;
        account.serverURL = QUrl(m_server.baseUrl());
        account.userID = user;
        account.userName = user;
        account.token = token;
        return account;
    }

    // Signs in through the account store and waits until the model applied it.
    void signIn(const Account &account)
    {
        model().store().signIn(account);
        ASSERT_TRUE(runEventsUntil([&] { return model().live() && model().live()->key() == account.key(); }));
    }

    void signOut()
    {
        model().store().clearAccount();
        ASSERT_TRUE(runEventsUntil([&] { return model().live() == nullptr; }));
    }

    // Requests the fake answered that carried this token.
    size_t requestsWithToken(const std::string &token) const
    {
        size_t count = 0;
        for (const auto &request : m_server.requests()) {
            const auto authorization = request.header("Authorization");
            if (authorization && authorization->find("Token=\"" + token + "\"") != std::string::npos)
                ++count;
        }
        return count;
    }

    QTemporaryDir m_dir;
    FakeJellyfin m_server;
    std::shared_ptr<MemorySettingsStore> m_defaults = std::make_shared<MemorySettingsStore>();
    std::shared_ptr<FakeAudioEngine> m_engine;
    int m_enginesMade = 0;
    std::unique_ptr<AppModel> m_model;
};

TEST_F(SessionAssembly, signingInBuildsTheSessionAndSigningOutStopsEveryServiceButTheEngine)
{
    ASSERT_EQ(model().session(), nullptr);
    EXPECT_FALSE(model().menu()->hasSession());
    QSignalSpy sessions(&model(), &AppModel::sessionChanged);

    signIn(account("anna"));
    ASSERT_NE(model().session(), nullptr);
    EXPECT_EQ(model().menu()->session(), model().session());
    EXPECT_TRUE(model().menu()->hasSession());
    EXPECT_EQ(model().session()->account().key(), account("anna").key());
    EXPECT_EQ(m_enginesMade, 1);
    EXPECT_EQ(sessions.count(), 1);
    EXPECT_TRUE(model().signedIn());
    ASSERT_NE(model().commands(), nullptr);
    EXPECT_EQ(model().commands()->player(), model().live()->player().get());
    EXPECT_NE(model().live()->remoteSession(), nullptr);

    QSignalSpy bridge(&model(), &AppModel::commandsChanged);
    const auto downloads = model().live()->downloads();
    const auto streamCache = model().live()->streamCache();
    const auto player = model().live()->player();
    signOut();
    EXPECT_EQ(model().session(), nullptr);
    EXPECT_FALSE(model().menu()->hasSession());
    EXPECT_EQ(model().menu()->session(), nullptr);
    EXPECT_TRUE(downloads->isStopped());
    EXPECT_TRUE(streamCache->isStopped()); // the Player's shutdown stops its stream cache
    EXPECT_TRUE(player->queue().empty());
    EXPECT_NE(model().engine(), nullptr); // the engine outlives the account
    EXPECT_EQ(sessions.count(), 2);
    EXPECT_FALSE(model().signedIn());
    EXPECT_EQ(model().commands(), nullptr);
    EXPECT_EQ(bridge.count(), 1);
}

TEST_F(SessionAssembly, eachLaterChangeOfThePlaylistsRefreshesTheShortcutsOnceWhileItsSessionLasts)
{
    QSignalSpy refreshes(&model(), &AppModel::shortcutParametersChanged);
    signIn(account("anna"));
    EXPECT_EQ(refreshes.count(), 1); // the build's own refresh
    const auto edits = model().live()->edits();
    // One edit state per account: the screens', the commands' and the play-on host's.
    EXPECT_EQ(model().session()->edits(), edits.get());
    EXPECT_EQ(model().session()->library().edits, edits);
    EXPECT_EQ(model().live()->library().watch, model().live()->watchPlaylists());
    edits->raisePlaylistsRevision();
    edits->raisePlaylistsRevision();
    EXPECT_EQ(refreshes.count(), 3);

    signOut();
    edits->raisePlaylistsRevision(); // a holder of the old edits changes them
    EXPECT_EQ(refreshes.count(), 3);
}

TEST_F(SessionAssembly, applyingTheAppliedAccountOrNoneWhileSignedOutChangesNothing)
{
    QSignalSpy sessions(&model(), &AppModel::sessionChanged);
    model().apply(std::nullopt);
    EXPECT_EQ(sessions.count(), 0);
    EXPECT_EQ(model().engine(), nullptr);

    signIn(account("anna", "first"));
    SessionCore *core = model().live();
    SessionModel *session = model().session();
    const int built = sessions.count();
    // A new token of the same user on the same server keeps the account key.
    model().apply(account("anna", "refreshed"));
    EXPECT_EQ(model().live(), core);
    EXPECT_EQ(model().session(), session);
    EXPECT_EQ(sessions.count(), built);
    EXPECT_FALSE(core->isShutDown());
}

TEST_F(SessionAssembly, switchingAccountsRebuildsEverythingOverTheSameEngine)
{
    signIn(account("anna"));
    const auto engine = model().engine();
    const auto oldDownloads = model().live()->downloads();
    SessionModel *oldSession = model().session();
    QSignalSpy closed(oldSession->nowPlaying(), &NowPlayingModel::isOpenChanged);
    oldSession->nowPlaying()->open();

    signIn(account("bert"));
    EXPECT_TRUE(oldDownloads->isStopped());
    EXPECT_EQ(closed.count(), 2); // opened, then closed by the old session's teardown
    EXPECT_EQ(model().engine(), engine);
    EXPECT_EQ(m_enginesMade, 1);
    EXPECT_EQ(model().session()->account().key(), account("bert").key());
    EXPECT_FALSE(model().live()->downloads()->isStopped());
}

TEST_F(SessionAssembly, aLateErrorOfAnEndedSessionSignsNobodyOut)
{
    signIn(account("anna", "anna-token"));
    const auto annasHandler = model().session()->setup().onServerError;
    signIn(account("bert", "bert-token"));
    const auto bertsHandler = model().session()->setup().onServerError;

    struct Case {
        const char *what;
        std::function<void(const ServerError &)> handler;
        ServerError error;
        bool signedInAfter;
    };
    const Case cases[] = {
        {"the old session's unauthorized", annasHandler, ServerError::unauthorized(), true},
        {"the current session's unreachable", bertsHandler, ServerError::unreachable(), true},
        {"the current session's not found", bertsHandler, ServerError::notFound(), true},
        {"the current session's unauthorized", bertsHandler, ServerError::unauthorized(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.handler(c.error);
        EXPECT_EQ(model().store().signedIn(), c.signedInAfter);
    }
    ASSERT_TRUE(runEventsUntil([&] { return model().live() == nullptr; }));
    EXPECT_EQ(model().session(), nullptr);
}

TEST_F(SessionAssembly, noTaskOfTheOldAccountRunsAfterASwitch)
{
    signIn(account("anna", "anna-token"));
    // A play report waits in anna's outbox; only a send of her session would take it to the server.
    model().live()->outbox()->enqueue(ItemID::jellyfin("annas-report"), Date::now());
    signIn(account("bert", "bert-token"));
    const size_t annasBefore = requestsWithToken("anna-token");

    model().live()->outbox()->enqueue(ItemID::jellyfin("berts-report"), Date::now());
    model().applicationBecameActive();
    ASSERT_TRUE(runEventsUntil([&] { return requestsWithToken("bert-token") > 0; }));
    for (const auto &request : m_server.requests())
        EXPECT_EQ(request.target.find("annas-report"), std::string::npos) << request.target;
    EXPECT_EQ(requestsWithToken("anna-token"), annasBefore);
}

TEST_F(SessionAssembly, activationWhileSignedOutSendsNothing)
{
    signIn(account("anna", "anna-token"));
    model().live()->outbox()->enqueue(ItemID::jellyfin("annas-report"), Date::now());
    signOut();
    model().applicationBecameActive();
    // Signing in again sends the waiting report: the activation before it had nothing to send it with.
    signIn(account("anna", "anna-token"));
    ASSERT_TRUE(runEventsUntil([&] {
        for (const auto &request : m_server.requests())
            if (request.target.find("annas-report") != std::string::npos)
                return true;
        return false;
    }));
}

TEST_F(SessionAssembly, signingInAgainWhileSomeoneStillHoldsTheOldServicesWorks)
{
    signIn(account("anna"));
    // A command in flight keeps the old Player and through it the old download store.
    const auto heldPlayer = model().live()->player();
    const auto heldDownloads = model().live()->downloads();
    signOut();
    signIn(account("anna"));
    EXPECT_NE(model().live()->downloads(), heldDownloads);
    EXPECT_TRUE(heldDownloads->isStopped());
}

TEST_F(SessionAssembly, theFirstAccountRestoresTheSavedVolumeAndTheNextDoesNotReadItAgain)
{
    struct Case {
        const char *what;
        std::optional<double> stored;
        double played;
    };
    const Case cases[] = {
        {"nothing saved", std::nullopt, 1.0},
        {"a saved volume", 0.4, 0.4},
        {"above full", 1.7, 1.0},
        {"below silence", -0.5, 0.0},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 1.0},
        {"infinite", std::numeric_limits<double>::infinity(), 1.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        m_defaults = std::make_shared<MemorySettingsStore>();
        if (c.stored)
            m_defaults->setDouble(AppModel::outputVolumeKey, *c.stored);
        signIn(account("anna"));
        EXPECT_EQ(m_engine->volume(), c.played);
        EXPECT_EQ(m_defaults->doubleValue(AppModel::outputVolumeKey), c.played); // written back at once

        m_engine->setVolume(0.25);
        EXPECT_EQ(m_defaults->doubleValue(AppModel::outputVolumeKey), 0.25);
        m_defaults->setDouble(AppModel::outputVolumeKey, 0.9);
        signIn(account("bert"));
        EXPECT_EQ(m_engine->volume(), 0.25);
    }
}

TEST_F(SessionAssembly, anOfflineIndexThatCannotBeOpenedOnDiskFallsBackToMemory)
{
    // The data folder's place is taken by a file: nothing can be created there.
    const QString root = m_dir.filePath("blocked");
    ASSERT_TRUE(AppPaths::ensureDirectory(root));
    QFile blocker(root + "/data");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    m_model = std::make_unique<AppModel>(options(root));
    EXPECT_TRUE(m_model->index().isMemoryOnly());
    signIn(account("anna"));
    EXPECT_NE(model().session(), nullptr);

    {
        AppModel onDisk(options(m_dir.filePath("fine")));
        EXPECT_FALSE(onDisk.index().isMemoryOnly());
    }
    drainEvents();
}

} // namespace
} // namespace ostrel

// The outbox over a real index file and a scripted server: order, outcomes, coalesced passes, held
// reports, failing index writes, the network watcher, stop, and a restart after the process was killed.
#include "StoreSamples.h"

#include "OstrelStore/outbox/OutboxStore.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/RunEventsUntil.h"
#include "tests/support/ScriptedMusicServer.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdlib>

using namespace ostrel;
using namespace ostrel::test;

namespace {

const Account account{QUrl("https://music.example.org"), std::nullopt, "user-a", "Ann", "secret-token"};

// The index as the store shares it, for an index the test itself owns and keeps alive.
std::shared_ptr<OfflineIndex> borrowed(OfflineIndex &index)
{
    return {std::shared_ptr<void>(), &index};
}

class OutboxStoreTest : public ::testing::Test {
public:
    QString base() const { return m_dir.path() + "/Ostrel"; }

    std::unique_ptr<OutboxStore> makeStore()
    {
        auto store = std::make_unique<OutboxStore>(account, borrowed(m_index), m_server, m_network,
                                                   [this](const ServerError &error) { m_errors.push_back(error); });
        store->onServerReached = [this] { ++m_reached; };
        return store;
    }
    // Lets the server answer for the item: no earlier play, marking succeeds.
    void serverKnows(const std::string &raw)
    {
        m_server->answer("lastPlayedDate " + raw, std::optional<Date>{});
        m_server->succeed("markPlayed " + raw);
    }
    std::vector<std::string> markedItems() const
    {
        std::vector<std::string> marked;
        for (const auto &call : m_server->calls())
            if (call.starts_with("markPlayed "))
                marked.push_back(call.substr(11));
        return marked;
    }
    // Starts a pass that stays open while the server holds key.
    void startHeldPass(OutboxStore &store, const std::string &key)
    {
        m_server->hold(key);
        m_tasks.start(store.send());
        ASSERT_TRUE(runEventsUntil([&] { return m_server->waitingCount(key) == 1; }));
    }

    QTemporaryDir m_dir;
    OfflineIndex m_index{base()};
    std::shared_ptr<ScriptedMusicServer> m_server = std::make_shared<ScriptedMusicServer>();
    NetworkMonitor m_network;
    std::vector<ServerError> m_errors;
    int m_reached = 0;
    TaskScope m_tasks;
};

} // namespace

TEST_F(OutboxStoreTest, reportsAreSentOldestFirstAndDeletedOnceAnswered)
{
    auto store = makeStore();
    store->enqueue(ItemID::jellyfin("ten"), Date{1000});
    store->enqueue(ItemID::jellyfin("nine"), Date{900});
    store->enqueue(ItemID::jellyfin("half"), Date{930});
    EXPECT_EQ(store->pendingCount(), 3);
    for (const auto *raw : {"ten", "nine", "half"})
        serverKnows(raw);

    awaitBlocking(store->send());
    EXPECT_EQ(markedItems(), (std::vector<std::string>{"nine", "half", "ten"}));
    EXPECT_EQ(store->pendingCount(), 0);
    EXPECT_TRUE(m_index.reports(account.key()).empty());
    EXPECT_EQ(m_reached, 3);
    EXPECT_FALSE(store->isSending());
}

TEST_F(OutboxStoreTest, anUnknownItemIsDroppedAndAServerFailureStopsThePass)
{
    struct Case {
        const char *name;
        ServerError secondFails;
        std::vector<std::string> marked;
        std::size_t left;
        std::vector<ServerError> errors;
    };
    const std::vector<Case> cases = {
        {"notFound: dropped, the third still sent", ServerError::notFound(), {"a", "c"}, 0, {}},
        {"unreachable: the pass stops", ServerError::unreachable(), {"a"}, 2, {ServerError::unreachable()}},
        {"unauthorized: the pass stops", ServerError::unauthorized(), {"a"}, 2, {ServerError::unauthorized()}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_server = std::make_shared<ScriptedMusicServer>();
        m_errors.clear();
        for (const auto &report : m_index.reports(account.key()))
            m_index.deleteReports({report.id}, account.key());
        auto store = makeStore();
        store->enqueue(ItemID::jellyfin("a"), Date{1});
        store->enqueue(ItemID::jellyfin("b"), Date{2});
        store->enqueue(ItemID::jellyfin("c"), Date{3});
        serverKnows("a");
        serverKnows("c");
        m_server->fail("lastPlayedDate b", c.secondFails);

        awaitBlocking(store->send());
        EXPECT_EQ(markedItems(), c.marked);
        EXPECT_EQ(m_index.reports(account.key()).size(), c.left);
        EXPECT_EQ(store->pendingCount(), int64_t(c.left));
        EXPECT_EQ(m_errors, c.errors);
        EXPECT_FALSE(store->isSending());
    }
}

TEST_F(OutboxStoreTest, sendsAskedDuringAPassAddOneMoreCycle)
{
    auto store = makeStore();
    serverKnows("a");
    serverKnows("b");
    store->enqueue(ItemID::jellyfin("a"), Date{1});
    startHeldPass(*store, "markPlayed a");
    EXPECT_TRUE(store->isSending());
    store->enqueue(ItemID::jellyfin("b"), Date{2});
    for (int i = 0; i < 3; ++i)
        awaitBlocking(store->send()); // each returns at once
    m_server->release("markPlayed a");
    ASSERT_TRUE(runEventsUntil([&] { return !store->isSending(); }));
    EXPECT_EQ(markedItems(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(m_server->callCountWithPrefix("lastPlayedDate "), 2u);
    EXPECT_EQ(store->pendingCount(), 0);
}

TEST_F(OutboxStoreTest, heldReportsAreNeitherSentNorCountedUntilReleased)
{
    auto store = makeStore();
    serverKnows("streamed");
    serverKnows("dropped");
    const auto held = store->hold(ItemID::jellyfin("streamed"), Date{5});
    const auto confirmed = store->hold(ItemID::jellyfin("dropped"), Date{6});
    store->drop(confirmed.id);
    EXPECT_EQ(store->pendingCount(), 0);
    awaitBlocking(store->send());
    EXPECT_TRUE(markedItems().empty());

    // Released, it goes out without being asked.
    store->release(held);
    ASSERT_TRUE(runEventsUntil([&] { return !markedItems().empty() && !store->isSending(); }));
    EXPECT_EQ(markedItems(), std::vector<std::string>{"streamed"});
    EXPECT_TRUE(m_index.reports(account.key()).empty());
}

TEST_F(OutboxStoreTest, aServerOutOfReachIsAskedAgainUntilItAnswersAndAKeptStopGoesToItsSession)
{
    // The end of a play session whose stop report was not answered before its store went.
    makeStore()->holdStop(ItemID::jellyfin("b"), SessionStop{"session-b", false, 42.5}, Date{2});
    auto store = makeStore();
    serverKnows("a");
    m_server->fail("lastPlayedDate a", ServerError::unreachable());
    m_server->succeed("reportPlaybackStopped b");
    store->enqueue(ItemID::jellyfin("a"), Date{1});
    EXPECT_EQ(store->pendingCount(), 2);
    awaitBlocking(store->send());
    EXPECT_EQ(m_errors, std::vector<ServerError>{ServerError::unreachable()});
    EXPECT_EQ(store->pendingCount(), 2);

    // The network never went away; the server answers again and the store, asking again on its own,
    // sends what waits within the retry interval: the mark, then the stop report of its session.
    m_server->stopFailing("lastPlayedDate a");
    const auto back = std::chrono::steady_clock::now();
    ASSERT_TRUE(
        runEventsUntil([&] { return store->pendingCount() == 0 && !store->isSending(); }, std::chrono::seconds(15)));
    EXPECT_LT(std::chrono::steady_clock::now() - back, OutboxStore::retryInterval + std::chrono::seconds(2));
    EXPECT_EQ(markedItems(), std::vector<std::string>{"a"});
    EXPECT_EQ(m_server->reports(), (std::vector<ScriptedMusicServer::Report>{{"stop", "b", "session-b", 42.5, false}}));
    EXPECT_EQ(m_server->callCount("markPlayed b"), 0u) << "a stop is not a play to mark";

    // A stopped store asks no more.
    m_server->fail("lastPlayedDate a", ServerError::unreachable());
    store->enqueue(ItemID::jellyfin("a"), Date{3});
    awaitBlocking(store->send());
    store->stop();
    const auto asked = m_server->callCount("lastPlayedDate a");
    runEventsUntil([] { return false; }, OutboxStore::retryInterval + std::chrono::seconds(1));
    EXPECT_EQ(m_server->callCount("lastPlayedDate a"), asked);
}

// The end of a streamed play is held while the player's stop report goes: a dropped one is never sent,
// a released one goes out as a stop report of its session, and one an ended process left held (a quit
// that did not wait for the answer) goes out from the next launch's store.
TEST_F(OutboxStoreTest, aHeldStopGoesToItsSessionOnlyOnceReleasedOrLeftByAnEndedProcess)
{
    m_server->succeed("reportPlaybackStopped released");
    m_server->succeed("reportPlaybackStopped left");
    {
        auto store = makeStore();
        const PlayReport answered =
            store->holdStop(ItemID::jellyfin("answered"), SessionStop{"s-answered", false, 10}, Date{1});
        const PlayReport released =
            store->holdStop(ItemID::jellyfin("released"), SessionStop{"s-released", true, 20.5}, Date{2});
        EXPECT_EQ(store->pendingCount(), 0);
        awaitBlocking(store->send());
        EXPECT_TRUE(m_server->reports().empty()) << "nothing held is sent";
        store->drop(answered.id);
        store->release(released);
        ASSERT_TRUE(runEventsUntil([&] { return !m_server->reports().empty() && !store->isSending(); }));
        EXPECT_EQ(m_server->reports(),
                  (std::vector<ScriptedMusicServer::Report>{{"stop", "released", "s-released", 20.5, false}}));
        EXPECT_EQ(store->pendingCount(), 0);
    }

    PlayReport left = PlayReport::make(ItemID::jellyfin("left"), Date{3});
    left.stop = SessionStop{"s-left", false, 30};
    m_index.addReport(left, true, account.key());
    auto relaunched = makeStore();
    EXPECT_EQ(relaunched->pendingCount(), 1);
    awaitBlocking(relaunched->send());
    EXPECT_EQ(m_server->reports().back(), (ScriptedMusicServer::Report{"stop", "left", "s-left", 30, false}));
    EXPECT_EQ(m_server->callCountWithPrefix("markPlayed "), 0u) << "a stop is not a play to mark";
    EXPECT_TRUE(m_index.reports(account.key()).empty());
}

TEST_F(OutboxStoreTest, aNewStoreMakesReportsHeldByAnEarlierOneSendable)
{
    m_index.addReport(PlayReport::make(ItemID::jellyfin("left"), Date{1}), true, account.key());
    auto store = makeStore();
    EXPECT_EQ(store->pendingCount(), 1);
}

// A store made again for the account (a sign-in after a sign-out) while a store of the same process
// still holds a play whose start report is on its way: that play is not the new store's to send. It is
// marked only when its start report fails, or when the earlier store goes without an answer.
TEST_F(OutboxStoreTest, aStoreMadeAgainLeavesAPlayHeldByALiveStoreAlone)
{
    serverKnows("got through");
    serverKnows("failed");
    serverKnows("unanswered");
    auto earlier = makeStore();
    const PlayReport gotThrough = earlier->hold(ItemID::jellyfin("got through"), Date{1});
    const PlayReport failed = earlier->hold(ItemID::jellyfin("failed"), Date{2});
    earlier->hold(ItemID::jellyfin("unanswered"), Date{3});
    auto later = makeStore();
    EXPECT_EQ(later->pendingCount(), 0);
    awaitBlocking(later->send());
    EXPECT_TRUE(markedItems().empty());

    earlier->drop(gotThrough.id);
    earlier->release(failed);
    ASSERT_TRUE(runEventsUntil([&] { return !markedItems().empty() && !earlier->isSending(); }));
    EXPECT_EQ(markedItems(), std::vector<std::string>{"failed"});
    earlier->stop();
    earlier.reset();
    awaitBlocking(later->send());
    EXPECT_EQ(markedItems(), (std::vector<std::string>{"failed", "unanswered"}));
    EXPECT_TRUE(m_index.reports(account.key()).empty());
}

TEST_F(OutboxStoreTest, aReportTheIndexCannotStoreIsSentFromMemory)
{
    StoreSabotage sabotage(base() + "/Offline.store");
    sabotage.failOn("INSERT", "ReportRecord");
    auto store = makeStore();
    serverKnows("a");
    store->enqueue(ItemID::jellyfin("a"), Date{1});
    EXPECT_EQ(store->pendingCount(), 1);
    EXPECT_TRUE(store->hasUnsavedReports());

    awaitBlocking(store->send());
    EXPECT_EQ(markedItems(), std::vector<std::string>{"a"});
    EXPECT_EQ(store->pendingCount(), 0);
    sabotage.stopFailing("INSERT", "ReportRecord");
    awaitBlocking(store->send());
    EXPECT_FALSE(store->hasUnsavedReports());
    EXPECT_EQ(m_server->callCount("markPlayed a"), 1u);
}

TEST_F(OutboxStoreTest, theNetworkComingBackSendsOnceAndGoingOfflineSendsNothing)
{
    m_network.update(false);
    auto store = makeStore(); // made offline: sends when the network returns
    serverKnows("a");
    store->enqueue(ItemID::jellyfin("a"), Date{1});
    m_network.update(true);
    ASSERT_TRUE(runEventsUntil([&] { return store->pendingCount() == 0 && !store->isSending(); }));
    EXPECT_EQ(m_server->callCount("markPlayed a"), 1u);

    serverKnows("b");
    store->enqueue(ItemID::jellyfin("b"), Date{2});
    m_network.update(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_server->callCount("markPlayed b"), 0u);
    m_network.update(true);
    m_network.update(true);
    ASSERT_TRUE(runEventsUntil([&] { return store->pendingCount() == 0 && !store->isSending(); }));
    EXPECT_EQ(m_server->callCount("lastPlayedDate b"), 1u);

    store->stop();
    store->enqueue(ItemID::jellyfin("b"), Date{3});
    m_network.update(false);
    m_network.update(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_server->callCount("lastPlayedDate b"), 1u);
}

TEST_F(OutboxStoreTest, aPassStillRunningAfterStopReportsNothing)
{
    auto store = makeStore();
    serverKnows("a");
    m_server->answer("lastPlayedDate b", std::optional<Date>{});
    m_server->fail("markPlayed b", ServerError::unauthorized());
    store->enqueue(ItemID::jellyfin("a"), Date{1});
    store->enqueue(ItemID::jellyfin("b"), Date{2});
    startHeldPass(*store, "markPlayed a");
    store->stop();
    m_server->release("markPlayed a");
    ASSERT_TRUE(runEventsUntil([&] { return !store->isSending(); }));
    EXPECT_TRUE(m_errors.empty()) << "an unauthorized from the old token reached the owner";
    EXPECT_EQ(m_reached, 0);
    EXPECT_EQ(m_index.reports(account.key()).size(), 1u) << "the confirmed report is still deleted";
}

// ---- across a restart ----------------------------------------------------------------------------

// The first life of the outbox, run in a child process: four plays are queued while the server is
// down, then the server comes back and the child is killed while the first report is being marked.
TEST(OutboxRestartChild, DISABLED_queueWhileTheServerIsDownThenDieInFlight)
{
    const QString base = qEnvironmentVariable("OSTREL_OUTBOX_CHILD_BASE");
    ASSERT_FALSE(base.isEmpty());
    OfflineIndex index(base);
    NetworkMonitor network;
    auto down = std::make_shared<ScriptedMusicServer>();
    for (const auto *raw : {"p1", "p2", "p3", "p4"})
        down->fail(std::string("lastPlayedDate ") + raw, ServerError::unreachable());
    {
        OutboxStore store(account, borrowed(index), down, network, [](const ServerError &) {});
        for (const auto &[raw, at] :
             std::vector<std::pair<std::string, double>>{{"p3", 30}, {"p1", 10}, {"p4", 40}, {"p2", 20}}) {
            store.enqueue(ItemID::jellyfin(raw), Date{at});
            awaitBlocking(store.send());
        }
        EXPECT_EQ(store.pendingCount(), 4);
    }
    auto up = std::make_shared<ScriptedMusicServer>();
    up->answer("lastPlayedDate p1", std::optional<Date>{});
    up->hold("markPlayed p1");
    OutboxStore store(account, borrowed(index), up, network, [](const ServerError &) {});
    TaskScope tasks;
    tasks.start(store.send());
    ASSERT_TRUE(runEventsUntil([&] { return up->waitingCount("markPlayed p1") == 1; }));
    std::fputs("in-flight\n", stdout);
    std::fflush(stdout);
    runEventsUntil([] { return false; }, std::chrono::minutes(5)); // killed here
}

TEST_F(OutboxStoreTest, reportsQueuedBeforeTheProcessWasKilledAreSentInPlayOrderAfterARestart)
{
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("OSTREL_OUTBOX_CHILD_BASE", base());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=OutboxRestartChild.DISABLED_queueWhileTheServerIsDownThenDieInFlight"});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    ASSERT_TRUE(runEventsUntil(
        [&] {
            child.waitForReadyRead(50);
            output += child.readAllStandardOutput();
            return output.contains("in-flight") || child.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(120)));
    ASSERT_TRUE(output.contains("in-flight")) << output.toStdString() << child.readAllStandardError().toStdString();
    child.kill(); // SIGKILL
    ASSERT_TRUE(child.waitForFinished());

    // The restart, online.
    OfflineIndex reopened(base());
    for (const auto *raw : {"p1", "p2", "p3", "p4"})
        serverKnows(raw);
    OutboxStore store(account, borrowed(reopened), m_server, m_network,
                      [this](const ServerError &e) { m_errors.push_back(e); });
    EXPECT_EQ(store.pendingCount(), 4);
    awaitBlocking(store.send());
    EXPECT_EQ(markedItems(), (std::vector<std::string>{"p1", "p2", "p3", "p4"}));
    EXPECT_TRUE(reopened.reports(account.key()).empty());
    EXPECT_TRUE(m_errors.empty());

    // Offline and online again: one pass sends the new play once and nothing old again.
    serverKnows("p5");
    store.enqueue(ItemID::jellyfin("p5"), Date{50});
    m_network.update(false);
    m_network.update(true);
    ASSERT_TRUE(runEventsUntil([&] { return store.pendingCount() == 0 && !store.isSending(); }));
    EXPECT_EQ(markedItems(), (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5"}));
}

// A play's report holds the store and may be answered after the session and the owner of the index
// have gone (the app's end while a station starts): the store still drops the held report.
TEST_F(OutboxStoreTest, aHeldReportAnsweredAfterTheIndexOwnerHasGoneIsStillDropped)
{
    const QString folder = m_dir.path() + "/late";
    auto index = std::make_shared<OfflineIndex>(folder);
    auto store = std::make_shared<OutboxStore>(account, index, m_server, m_network, [](const ServerError &) {});
    const PlayReport report = store->hold(ItemID::jellyfin("p1"), Date{10});
    store->stop();
    index.reset();
    store->drop(report.id);
    EXPECT_FALSE(store->hasUnsavedReports());
    store.reset();
    // A later store releases what is still held: nothing is, so nothing is pending.
    OfflineIndex reopened(folder);
    EXPECT_EQ(OutboxStore(account, borrowed(reopened), m_server, m_network, [](const ServerError &) {}).pendingCount(),
              0);
}

// The small parts around the session: the update checker mirrors its updater's can-check flag (posted
// to the main thread, a missing value turning it off, equal values notifying nobody); the launch record
// is fresh only within 4 s of the first model; the watch link of this computer reports no watch.
#include "Ostrel/session/LaunchContext.h"
#include "Ostrel/update/DirectUpdates.h"
#include "Ostrel/watch/PhoneWatchLink.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelScreens/watch/WatchPlaylistsModel.h"
#include "OstrelStore/account/AccountStore.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <thread>

namespace ostrel {
namespace {

// An updater whose reports the test sends, from a thread of its own as a framework may.
class FakeUpdater final : public SoftwareUpdater {
public:
    // The count belongs to the test, so it can still be read once the fake has been moved into
    // DirectUpdates. It has to outlive the updater, so the tests declare it first.
    explicit FakeUpdater(std::optional<bool> initial, int *checks) : m_initial(initial), m_checks(checks) {}

    void start(CanCheckHandler handler) override
    {
        // The handler has to be stored before the first report, because report copies m_handler
        // into its thread.
        m_handler = std::move(handler);
        report(m_initial);
    }
    void checkForUpdates() override { ++*m_checks; }

    // Runs the handler on a new thread and waits for it to return. Whatever the handler posted is
    // therefore already queued when the test next drains events. The main thread is blocked in
    // join meanwhile, so a handler that waited for the main thread would hang here.
    void report(std::optional<bool> value)
    {
        std::thread([handler = m_handler, value] { handler(value); }).join();
    }

private:
    std::optional<bool> m_initial;
    int *m_checks;
    CanCheckHandler m_handler;
};

// Handles what is pending without waiting for more. Several rounds are run so that events posted
// while handling earlier ones are delivered too.
void drainEvents()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

TEST(UpdateChecker, mirrorsTheUpdatersFlagOnTheMainThread)
{
    struct Case {
        const char *what;
        std::optional<bool> initial;
        std::vector<std::optional<bool>> later;
        bool flag;
        // Counts from before the first drain, so a change made by the initial report is included.
        int notifications;
    };
    // The flag starts off, so an initial false or missing value changes nothing and gives 0. For
    // "off and on again", true, false, true are three changes; for true followed by no value, on
    // and then off are two.
    const Case cases[] = {
        {"a check can start", true, {}, true, 1},
        {"no check can start", false, {}, false, 0},
        {"a change without a value turns it off", true, {std::nullopt}, false, 2},
        {"repeated values notify once", true, {true, true}, true, 1},
        {"off and on again", true, {false, true}, true, 3},
        {"an initial report without a value", std::nullopt, {}, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        int checks = 0;
        auto updater = std::make_unique<FakeUpdater>(c.initial, &checks);
        // Ownership moves to DirectUpdates on the next line; this pointer is kept to send later
        // reports and may be used only while that object lives.
        FakeUpdater *fake = updater.get();
        DirectUpdates updates(std::move(updater));
        // The spy is connected before any event is handled, otherwise the change from the initial
        // report would be missed.
        QSignalSpy changes(&updates, &DirectUpdates::canCheckForUpdatesChanged);
        EXPECT_FALSE(updates.canCheckForUpdates()) << "greyed until the report reaches the main thread";
        drainEvents();
        // Draining after each report lets one value take effect before the next is sent.
        for (const auto &value : c.later) {
            fake->report(value);
            drainEvents();
        }
        EXPECT_EQ(updates.canCheckForUpdates(), c.flag);
        EXPECT_EQ(changes.count(), c.notifications);
    }
}

TEST(UpdateChecker, choosingTheItemStartsOneCheck)
{
    int checks = 0;
    DirectUpdates updates(std::make_unique<FakeUpdater>(true, &checks));
    // Delivers the initial true first, so the check is requested while the flag is on.
    drainEvents();
    updates.checkForUpdates();
    EXPECT_EQ(checks, 1);
}

TEST(UpdateChecker, theApplicationsNullUpdaterNeverAllowsACheck)
{
    DirectUpdates updates;
    drainEvents();
    EXPECT_FALSE(updates.canCheckForUpdates());
}

TEST(LaunchRecord, isFreshOnlyWithinFourSecondsOfTheLaunch)
{
    struct Case {
        double sinceLaunch;
        bool fresh;
    };
    // The bound is exclusive: a launch at 100.0 seen at 103.9 is still fresh, seen at 104.0 it is
    // not.
    const Case cases[] = {{0.0, true}, {3.9, true}, {4.0, false}, {60.0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sinceLaunch);
        const auto launch = LaunchContext::launchAt(100.0, 100.0 + c.sinceLaunch);
        EXPECT_EQ(launch.isColdStart, c.fresh);
        EXPECT_EQ(launch.isForeground, c.fresh);
        EXPECT_EQ(launch.opener, LaunchSplash::Opener::person);
        EXPECT_FALSE(launch.isPlaying);
        EXPECT_TRUE(launch.isMac);
    }
}

TEST(LaunchRecord, theFirstRecordedLaunchStays)
{
    double now = 50.0;
    // uptime() gives access to the clock function itself, so a copy is kept to put back at the
    // end. The replacement refers to the local now and must not outlive this test.
    const auto saved = LaunchContext::uptime();
    LaunchContext::uptime() = [&now] { return now; };
    // The first record wins, so one left from earlier in the process would hide the launch
    // recorded here.
    LaunchContext::resetForTesting();
    LaunchContext::recordLaunch();
    now = 53.0;
    LaunchContext::recordLaunch(); // a second model
    EXPECT_EQ(LaunchContext::launchUptime(), 50.0);
    EXPECT_TRUE(LaunchContext::currentLaunch().isColdStart);
    // Four seconds after 50.0 the launch is no longer fresh. Had the record at 53.0 replaced the
    // first, only one second would have passed and this would still be a cold start.
    now = 54.0;
    EXPECT_FALSE(LaunchContext::currentLaunch().isColdStart);
    LaunchContext::uptime() = saved;
    LaunchContext::resetForTesting();
}

TEST(WatchLink, reportsNoWatchAndTheStoresGenerationAtEachCall)
{
    MemorySettingsStore defaults;
    AccountStore store(KeychainCredentialStore("dev.tolvane.ostrel.test-watch"), defaults);
    PhoneWatchLink link(store);
    EXPECT_FALSE(link.isPaired());
    EXPECT_FALSE(link.isWatchAppInstalled());
    EXPECT_FALSE(link.status().has_value());
    // With no watch there is nothing to observe from these two calls; they only have to return.
    link.sync();
    link.playlistsChanged();

    const int64_t before = link.accountGeneration();
    EXPECT_EQ(before, store.generation());
    // Raising the generation after the link was made shows that the link asks the store again and
    // does not keep the number it gave before.
    store.bumpGeneration();
    EXPECT_EQ(link.accountGeneration(), before + 1);

    Account account;
    account.serverURL = QUrl("http://127.0.0.1:1");
    account.userID = "anna";
    WatchPlaylistsModel playlists({.account = account,
                                   .server = nullptr,
                                   .defaults = std::make_shared<MemorySettingsStore>(),
                                   .link = &link,
                                   .onServerError = nullptr});
    EXPECT_FALSE(playlists.offersWatch());
    EXPECT_TRUE(playlists.picked().empty());
}

} // namespace
} // namespace ostrel

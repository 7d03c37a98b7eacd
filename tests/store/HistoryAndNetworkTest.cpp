// The listening-history and home-snapshot stores over a real index, and the network monitor's rules.
#include "StoreSamples.h"

#include "OstrelStore/history/ListeningHistoryStore.h"
#include "OstrelStore/network/SystemNetworkMonitor.h"

#include <QSignalSpy>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Checks what the history and snapshot stores keep in one offline index, and how the network
// monitor turns updates into signals. The store tests share a fixture that makes a fresh index in
// a temporary folder; they change one store object and then build a second one on the same index,
// since a fresh object can only know what was saved. The two accounts differ in their user and not
// in their server, so an entry that leaked between users of one server would show. The monitor
// tests need no index.
const Account historyAccount{QUrl("https://music.example.org"), std::nullopt, "user-a", "Ann", "t"};
const Account other{QUrl("https://music.example.org"), std::nullopt, "user-b", "Bob", "t"};

class HistoryStoresTest : public ::testing::Test {
public:
    QString base() const { return m_dir.path() + "/Ostrel"; }
    int64_t historyRecords() const
    {
        return StoreSabotage(base() + "/Offline.store")
            .count("HistoryRecord WHERE accountKey = '" + historyAccount.key() + "'");
    }

    // Declared before the index because members are built in this order and m_index takes its path
    // from m_dir. Destruction runs the other way, so the index goes before the folder is deleted.
    QTemporaryDir m_dir;
    OfflineIndex m_index{base()};
};

} // namespace

TEST_F(HistoryStoresTest, recordingMergesStoresAndTellsOnlyOnAChange)
{
    ListeningHistoryStore store(historyAccount, m_index);
    QSignalSpy changed(&store, &ListeningHistoryStore::historyChanged);
    EXPECT_TRUE(store.history().entries.empty());

    store.record(albumEntry("x", 10));
    store.record(albumEntry("x", 10)); // the same: nothing changes, nothing written
    EXPECT_EQ(changed.count(), 1);
    store.record(albumEntry("y", 20));
    store.record(albumEntry("x", 30)); // newer date: x once, first
    EXPECT_EQ(store.history().entries, (std::vector<HistoryEntry>{albumEntry("x", 30), albumEntry("y", 20)}));
    EXPECT_EQ(ListeningHistoryStore(historyAccount, m_index).history(), store.history());
    EXPECT_TRUE(ListeningHistoryStore(other, m_index).history().entries.empty());
    // One record holds the account's whole list: the two entries x and y still count as 1.
    EXPECT_EQ(historyRecords(), 1);
}

TEST_F(HistoryStoresTest, playlistStartsMergeAsPlaylistEntriesAndAnEmptyListWritesNothing)
{
    ListeningHistoryStore store(historyAccount, m_index);
    QSignalSpy changed(&store, &ListeningHistoryStore::historyChanged);
    store.recordPlaylistStarts({});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(historyRecords(), 0);
    const auto playlist = ItemID::jellyfin("p");
    store.recordPlaylistStarts({PlaylistStart{playlist, Date{5}}, PlaylistStart{playlist, Date{9}}});
    ASSERT_EQ(store.history().entries.size(), 1u);
    EXPECT_EQ(store.history().entries[0].subject, HistorySubject::playlist(playlist));
    EXPECT_EQ(store.history().entries[0].date, Date{9});
    EXPECT_EQ(ListeningHistoryStore(historyAccount, m_index).history(), store.history());
}

TEST_F(HistoryStoresTest, aFailedHistorySaveKeepsTheChangeForTheNextSave)
{
    ListeningHistoryStore store(historyAccount, m_index);
    StoreSabotage sabotage(base() + "/Offline.store");
    sabotage.failOn("INSERT", "HistoryRecord");
    // The failed save leaves the entry in memory only: this store lists 1 entry, a fresh one 0.
    // Once stopFailing has run, recording y writes the whole list, so a fresh store finds 2.
    store.record(albumEntry("x", 10));
    EXPECT_EQ(store.history().entries.size(), 1u);
    EXPECT_TRUE(ListeningHistoryStore(historyAccount, m_index).history().entries.empty());
    sabotage.stopFailing("INSERT", "HistoryRecord");
    store.record(albumEntry("y", 20));
    EXPECT_EQ(ListeningHistoryStore(historyAccount, m_index).history().entries.size(), 2u);
}

TEST_F(HistoryStoresTest, aSnapshotStoreAnswersWithTheSnapshotFoundAtItsCreation)
{
    HomeSnapshot first;
    first.serverName = "first";
    HomeSnapshot second;
    second.serverName = "second";
    HomeSnapshotStore empty(historyAccount, m_index);
    EXPECT_FALSE(empty.snapshot().has_value());
    // Saving goes to the index and leaves the value found at construction alone. So this store
    // keeps answering with nothing, and the next one still answers "first" after "second" is
    // saved.
    empty.save(first);
    EXPECT_FALSE(empty.snapshot().has_value());
    HomeSnapshotStore store(historyAccount, m_index);
    EXPECT_EQ(store.snapshot(), first);
    store.save(second);
    EXPECT_EQ(store.snapshot(), first);
    EXPECT_EQ(HomeSnapshotStore(historyAccount, m_index).snapshot(), second);
    EXPECT_FALSE(HomeSnapshotStore(other, m_index).snapshot().has_value());
}

TEST(NetworkMonitorTest, everyReachabilityButDisconnectedCountsAsOnline)
{
    using R = QNetworkInformation::Reachability;
    const std::vector<std::pair<R, bool>> cases = {
        {R::Unknown, true}, {R::Disconnected, false}, {R::Local, true}, {R::Site, true}, {R::Online, true}};
    for (const auto &[reachability, online] : cases)
        EXPECT_EQ(SystemNetworkMonitor::countsAsOnline(reachability), online) << int(reachability);
}

TEST(NetworkMonitorTest, startsOnlineOnWifiAndTellsOnlyChanges)
{
    NetworkMonitor monitor;
    EXPECT_TRUE(monitor.isOnline());
    EXPECT_EQ(monitor.kind(), NetworkKind::wifi);
    QSignalSpy online(&monitor, &NetworkMonitor::isOnlineChanged);
    QSignalSpy kind(&monitor, &NetworkMonitor::kindChanged);
    // The monitor is already online, so this gives no signal; the first false gives signal 1, its
    // repeat none, and the last true signal 2.
    monitor.update(true);
    monitor.update(false);
    monitor.update(false);
    monitor.update(true);
    EXPECT_EQ(online.count(), 2);
    EXPECT_EQ(kind.count(), 0);
}

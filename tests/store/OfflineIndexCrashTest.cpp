// Crash consistency: a child process writes to a real index file without pause and is killed with
// SIGKILL at a random moment, hundreds of times. After each kill the file must pass SQLite's integrity
// check, open as an index, and show every operation whole or not at all.
#include "StoreSamples.h"

#include <QTemporaryDir>

#include <csignal>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace ostrel;
using namespace ostrel::test;

namespace {

constexpr int kills = 300;
constexpr int itemCount = 20;

std::string itemName(int64_t n)
{
    return "t" + std::to_string(n % itemCount);
}

// Each generation's collection list has (g % 5) + 1 entries, all titled "g<g>".
std::vector<DownloadCollection> collectionsOf(int64_t g)
{
    std::vector<DownloadCollection> list;
    for (int64_t i = 0; i <= g % 5; ++i) {
        Album album;
        album.id = ItemID::jellyfin("album" + std::to_string(i));
        album.title = "g" + std::to_string(g);
        list.push_back(DownloadCollection{CollectionRef::album(album), {sampleTrack(itemName(i))}, {album}});
    }
    return list;
}

[[noreturn]] void runWriter(const QString &base, int readyFd, int64_t firstGeneration)
{
    try {
        OfflineIndex index(base);
        const char ready = 'r';
        if (::write(readyFd, &ready, 1) != 1)
            ::_exit(2);
        for (int64_t g = firstGeneration;; ++g) {
            index.saveCollections(collectionsOf(g), accountA);
            index.recordDownload(sampleDownload(itemName(g), "f" + std::to_string(g) + ".flac", g % 1000, double(g)),
                                 accountA);
            if (g % 3 == 0)
                index.removeDownloads({ItemID::jellyfin(itemName(g + 3)), ItemID::jellyfin(itemName(g + 7))}, accountA);
            const auto report = PlayReport::make(ItemID::jellyfin(itemName(g)), Date{double(g)});
            index.addReport(report, true, accountA);
            index.releaseReports(report.id, accountA);
            index.deleteReports({report.id}, accountA);
            HistoryEntry entry{HistorySubject::album(ItemID::jellyfin(itemName(g))),
                               std::nullopt,
                               std::nullopt,
                               std::nullopt,
                               std::nullopt,
                               Date{double(g)}};
            index.saveHistory(ListeningHistory::make({entry}), accountA);
        }
    } catch (...) {
        ::_exit(3);
    }
}

void expectConsistent(const QString &base)
{
    {
        const auto db = SqliteDatabase::open((base + "/Offline.store").toStdString(), SqliteDatabase::Mode::readOnly);
        EXPECT_EQ(db.queryText("PRAGMA integrity_check"), "ok");
    }
    OfflineIndex index(base);
    ASSERT_FALSE(index.isMemoryOnly());
    StoreSabotage raw(base + "/Offline.store");

    // A replaced list is one generation's whole list.
    const auto collections = index.collections(accountA);
    if (!collections.empty()) {
        const std::string title = collections.front().ref.title();
        const int64_t g = std::stoll(title.substr(1));
        EXPECT_EQ(collections, collectionsOf(g)) << "a list mixed from two saves or cut short";
    }
    // A replaced download leaves exactly one record of its item, and every record decodes.
    EXPECT_EQ(raw.count("(SELECT itemKey FROM DownloadRecord GROUP BY accountKey, itemKey HAVING count(*) > 1)"), 0);
    EXPECT_EQ(static_cast<int64_t>(index.downloads(accountA).size()), raw.count("DownloadRecord"));
    EXPECT_EQ(index.usedBytes(accountA), raw.db().queryInteger("SELECT coalesce(sum(bytes), 0) FROM DownloadRecord"));
    // At most the one report in flight is left (held or released), and it decodes.
    EXPECT_LE(raw.count("ReportRecord"), 1);
    EXPECT_EQ(static_cast<int64_t>(index.reports(accountA).size()), raw.count("ReportRecord WHERE held = 0"));
    raw.db().exec("DELETE FROM ReportRecord"); // so that the next round's leftover stands alone
    EXPECT_LE(raw.count("HistoryRecord"), 1);
    if (raw.count("HistoryRecord") == 1)
        EXPECT_EQ(index.history(accountA).entries.size(), 1u);
}

} // namespace

TEST(OfflineIndexCrashTest, killingAWriterAtAnyMomentLeavesEveryOperationWholeOrAbsent)
{
    QTemporaryDir dir;
    const QString base = dir.path() + "/Ostrel";
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> pauseMicroseconds(0, 20000);
    int writerErrors = 0;

    int stuckChildren = 0;
    for (int round = 0; round < kills; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            runWriter(base, pipeFds[1], int64_t(round) * 1000000);
        }
        ::close(pipeFds[1]);
        // A forked child of a process with other threads can block for good on a lock one of them held
        // at the fork (the sanitizer's allocator): such a child never says it is ready, and the round
        // is run again rather than waited for.
        pollfd readyFd{pipeFds[0], POLLIN, 0};
        char ready = 0;
        const bool answered = ::poll(&readyFd, 1, 20000) == 1;
        const bool started = answered && ::read(pipeFds[0], &ready, 1) == 1;
        ::close(pipeFds[0]);
        if (started)
            ::usleep(static_cast<useconds_t>(pauseMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (!answered) {
            ASSERT_LT(++stuckChildren, 5) << "round " << round << ": forked writers keep blocking before they start";
            --round;
            continue;
        }
        // A writer that stopped on its own (an exception) is a fault too.
        if (!WIFSIGNALED(status))
            ++writerErrors;
        ASSERT_TRUE(started) << "round " << round << ": the writer could not open the index";
        SCOPED_TRACE("round " + std::to_string(round));
        expectConsistent(base);
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_EQ(writerErrors, 0);
}

// ostrel-offline: the records of an index as JSON lines with secrets redacted, and its errors.
#include "StoreSamples.h"

#include "OstrelStore/index/OfflineIndexDump.h"

#include <QProcess>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Runs the built command line tool as a separate process and checks its exit code and output
// against store files prepared on disk. runTool gathers one process into a Run, whose exitCode
// stays -1 after a timeout or crash, and jsonLines parses the standard output. One test lists a
// filled index kind by kind; the other tries help, bad arguments and an unreadable store.
// OSTREL_BINARY_DIR must name the directory that holds bin.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runTool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(qEnvironmentVariable("OSTREL_BINARY_DIR") + "/bin/ostrel-offline", arguments);
    Run run;
    // Also false when the tool cannot start. The failure is recorded without ending the test, so
    // callers still get a Run.
    if (!tool.waitForFinished(60000)) {
        ADD_FAILURE() << "ostrel-offline did not finish";
        tool.kill();
        tool.waitForFinished();
        return run;
    }
    run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.out = tool.readAllStandardOutput();
    run.err = tool.readAllStandardError();
    return run;
}

std::vector<Json> jsonLines(const QByteArray &out)
{
    std::vector<Json> lines;
    // Output ending in a newline splits into one extra empty piece, which is not valid JSON.
    for (const auto &line : out.split('\n'))
        if (!line.isEmpty())
            lines.push_back(Json::parse(line.toStdString()));
    return lines;
}

} // namespace

TEST(OfflineToolTest, listsEveryKindOfRecordAsJsonLinesWithSecretsRedacted)
{
    QTemporaryDir dir;
    const QString base = dir.path() + "/Ostrel";
    {
        // Scoped so that the index is closed before the tool opens the same folder.
        OfflineIndex index(base);
        index.recordDownload(sampleDownload("a", "a.flac", 10, 1), accountA);
        index.recordDownload(sampleDownload("b", "b.flac", 20, 2), accountB);
        index.addReport(PlayReport::make(ItemID::jellyfin("a"), Date{3}), true, accountA);
        index.saveHistory(ListeningHistory::make({}), accountA);
        HomeSnapshot snapshot;
        snapshot.serverName = "Home";
        index.saveHomeSnapshot(snapshot, accountA);
        // Raw SQL plants secrets in three places: a top-level member, a URL query and an object
        // inside an array. With the snapshot saved above, this row makes the two lines expected
        // for snapshots.
        StoreSabotage(base + "/Offline.store")
            .db()
            .exec("INSERT INTO HomeRecord (accountKey, snapshotData) VALUES ('x', '{\"Token\": \"sekrit-1\", "
                  "\"art\": \"https://h/Items/1?api_key=sekrit-2&w=3\", \"list\": [{\"password\": \"sekrit-3\"}]}')");
    }
    struct Case {
        const char *kind;
        std::size_t lines;
        const char *member;
    };
    for (const auto &c : {Case{"downloads", 2, "track"}, Case{"reports", 1, "report"}, Case{"history", 1, "history"},
                          Case{"snapshots", 2, "snapshot"}}) {
        SCOPED_TRACE(c.kind);
        const auto run = runTool({"--data", base, "list", c.kind});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const auto lines = jsonLines(run.out);
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_TRUE(lines[0].contains("accountKey"));
        EXPECT_TRUE(lines[0].contains(c.member));
        // All three planted values share this prefix, so one search of the raw output covers them.
        EXPECT_FALSE(run.out.contains("sekrit")) << run.out.toStdString();
    }
    // The loop has already asserted two downloads, so index 1 is expected to exist here.
    const auto downloads = jsonLines(runTool({"--data", base, "list", "downloads"}).out);
    EXPECT_EQ(downloads[1]["fileName"], "b.flac");
    EXPECT_EQ(downloads[1]["accountKey"], accountB);
    EXPECT_EQ(downloads[1]["track"]["id"]["rawValue"], "b");
}

TEST(OfflineToolTest, answersHelpAndSaysWhatFailed)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/Offline.store", "not an index at all, not even close");
    struct Case {
        QStringList arguments;
        int exitCode;
        const char *says;
    };
    // Code 1 means the store could not be read, 2 that the arguments were wrong. The kind "tracks"
    // expects 2 even over the unreadable store.
    const std::vector<Case> cases = {
        {{"--help"}, 0, "downloads, reports, history, snapshots"},
        {{"--data", dir.path() + "/none", "list", "downloads"}, 1, "is missing"},
        {{"--data", dir.path(), "list", "downloads"}, 1, "ostrel-offline: cannot read"},
        {{"--data", dir.path(), "list", "tracks"}, 2, "unknown kind \"tracks\""},
        {{"--data", dir.path()}, 2, "nothing to do"},
        {{"--frobnicate"}, 2, "unknown argument"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const auto run = runTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE((run.out + run.err).contains(c.says)) << (run.out + run.err).toStdString();
    }
    QFile kept(dir.path() + "/Offline.store");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "not an index at all, not even close") << "the tool never changes the file";
}

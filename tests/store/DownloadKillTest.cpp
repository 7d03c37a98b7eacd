// ostrel-offline downloading an album from the fake Jellyfin is killed with SIGKILL while the files
// are half-way, then run again: the second run resumes each file with Range and If-Range, every file
// lands whole with exactly one record, and nothing half-done is ever offered or left behind. A status
// taken between the two runs changes nothing on disk.
#include "DownloadSupport.h"
#include "tests/support/FakeJellyfin.h"
#include "tests/support/Fixtures.h"

#include "OstrelCore/values/Account.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>
#include <map>

using namespace ostrel;
using namespace ostrel::test;

namespace {

constexpr const char *albumID = "a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0";
constexpr int fileSize = 300000;
// Six whole pieces of the 16000 bytes set in options(), and well short of fileSize, so each file
// is left with 204000 bytes to fetch.
constexpr std::size_t killHeldAt = 96000;

// Gives 32 characters, as long as albumID. It works for n from 0 to 9 only, and the test reads n
// back from the last character.
std::string trackID(int n)
{
    return std::string(31, 'b') + char('0' + n);
}

QByteArray albumAnswer()
{
    const QJsonObject album{{"Id", albumID}, {"Name", "Half-way"}, {"Type", "MusicAlbum"}, {"IsFolder", true}};
    return QJsonDocument(QJsonObject{{"Items", QJsonArray{album}}, {"TotalRecordCount", 1}}).toJson();
}

// The answer to the query for the album's tracks. IndexNumber counts from 1 while n counts from 0,
// and 20000000 ticks of 100 ns make two seconds.
QByteArray trackAnswer(int count)
{
    QJsonArray items;
    for (int n = 0; n < count; ++n) {
        const QJsonObject stream{{"Type", "Audio"}, {"Codec", "flac"}, {"SampleRate", 44100}, {"Channels", 2}};
        const QJsonObject source{
            {"Container", "flac"}, {"RunTimeTicks", 20000000}, {"MediaStreams", QJsonArray{stream}}};
        items.append(QJsonObject{{"Id", QString::fromStdString(trackID(n))},
                                 {"Name", QString("Track %1").arg(n)},
                                 {"Type", "Audio"},
                                 {"AlbumId", albumID},
                                 {"Album", "Half-way"},
                                 {"IndexNumber", n + 1},
                                 {"RunTimeTicks", 20000000},
                                 {"Container", "flac"},
                                 {"MediaSources", QJsonArray{source}}});
    }
    return QJsonDocument(QJsonObject{{"Items", items}, {"TotalRecordCount", count}}).toJson();
}

class DownloadKillTest : public ::testing::Test {
protected:
    static constexpr int trackCount = 3;

    void SetUp() override
    {
        // The album and its tracks are asked for on the same path. A query with "ids" looks up the
        // album itself, and any other gets the track list.
        server.route("GET", "/Items", [](const FakeJellyfin::Request &request) {
            if (request.queryValue("ids"))
                return FakeJellyfin::Response::json(albumAnswer().toStdString());
            return FakeJellyfin::Response::json(trackAnswer(trackCount).toStdString());
        });
        for (int n = 0; n < trackCount; ++n) {
            // Each track has its own byte pattern, so two files that were swapped would fail the
            // digest comparison at the end.
            sources.push_back(patternBytes(fileSize, n + 1));
            server.serveFile(audioPath(n), sources.back());
            server.setFileOptions(audioPath(n), options(true));
        }
        const QByteArray account = toolAccountJson(server.baseUrl());
        accountFile = folder.path() + "/account.json";
        writeFileAtomically(accountFile, account);
        // The key comes from the same JSON the tool is given, so the test looks up the records
        // under the account the tool used.
        accountKey = decodeJson<Account>(account.toStdString()).key();
        data = folder.path() + "/Ostrel";
    }

    static std::string audioPath(int n) { return "/Audio/" + trackID(n) + "/universal"; }

    // Paced in pieces; the first run's bodies stop at killHeldAt until released.
    static FakeJellyfin::FileOptions options(bool hold)
    {
        FakeJellyfin::FileOptions options;
        // Both runs serve the same tag, so the server can accept the If-Range of the second run
        // and send only the rest.
        options.etag = "v1";
        options.pacing.pieceBytes = 16000;
        if (hold)
            options.pacing.holdAfter = killHeldAt;
        return options;
    }

    // A failed ASSERT here leaves only this helper, not the test. The test then fails at its next
    // wait.
    void start(QProcess &tool) const
    {
        tool.start(qEnvironmentVariable("OSTREL_BINARY_DIR") + "/bin/ostrel-offline",
                   {"--data", data, "--account", accountFile, "--limit", "none", "download", "album", albumID});
        ASSERT_TRUE(tool.waitForStarted());
    }

    // Hidden files are listed too, so a leftover under a dotted name cannot slip past the checks
    // for an empty folder.
    QStringList files(const QString &name) const
    {
        return QDir(data + "/" + name).entryList(QDir::Files | QDir::Hidden);
    }

    std::vector<int64_t> partSizes() const
    {
        std::vector<int64_t> sizes;
        for (const QString &name : files("Transfers"))
            if (name.endsWith(".part"))
                sizes.push_back(QFileInfo(data + "/Transfers/" + name).size());
        return sizes;
    }

    // Every file of the data folder with its contents and modification time, but the index's shared
    // memory file (a reader may rebuild it).
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> files;
        QDirIterator found(data, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (found.hasNext()) {
            const QString path = found.next();
            if (path.endsWith("-shm"))
                continue;
            // The digest shows changed contents, and the time in milliseconds shows a file
            // rewritten with the same bytes.
            files[QDir(data).relativeFilePath(path).toStdString()] =
                sha256(test::readFile(path)).toStdString() + " @" +
                std::to_string(QFileInfo(path).lastModified().toMSecsSinceEpoch());
        }
        return files;
    }

    QTemporaryDir folder;
    FakeJellyfin server;
    std::vector<QByteArray> sources;
    QString accountFile;
    QString data;
    std::string accountKey;
};

TEST_F(DownloadKillTest, anAlbumKilledHalfWayResumesAndLandsWholeWithOneRecordPerTrack)
{
    {
        QProcess first;
        start(first);
        // All three bodies must be held at the same time, so this relies on the tool downloading
        // the tracks in parallel.
        ASSERT_TRUE(server.waitForHeldBodies(trackCount)) << first.readAllStandardError().toStdString();
        // Every part holds what was sent before the hold, on disk, before the kill.
        ASSERT_TRUE(runEventsUntil([&] {
            const auto sizes = partSizes();
            // The count is checked as well because all_of is true for an empty list, which would
            // let the kill come before any part exists.
            return sizes.size() == trackCount &&
                   std::all_of(sizes.begin(), sizes.end(), [](int64_t size) { return size == int64_t(killHeldAt); });
        }));
        ::kill(pid_t(first.processId()), SIGKILL);
        ASSERT_TRUE(first.waitForFinished(30000));
        // CrashExit shows that the signal ended the tool and that it had not already exited by
        // itself.
        EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);
    }
    // Released only once the tool is dead, so no part can grow beyond 96000 bytes.
    server.releaseHeldBodies();
    // A status taken now only reads: the index and every unfinished transfer stay byte for byte, and
    // the run below still resumes each file where the killed one stopped.
    const std::map<std::string, std::string> before = snapshot();
    {
        QProcess status;
        status.start(qEnvironmentVariable("OSTREL_BINARY_DIR") + "/bin/ostrel-offline",
                     {"--data", data, "--account", accountFile, "status"});
        ASSERT_TRUE(status.waitForFinished(60000));
        EXPECT_EQ(status.exitCode(), 0) << status.readAllStandardError().toStdString();
        const QByteArray out = status.readAllStandardOutput();
        EXPECT_TRUE(out.contains("\"downloaded\":0")) << out.toStdString();
        EXPECT_TRUE(out.contains("\"unfinishedTransfers\":" + QByteArray::number(trackCount))) << out.toStdString();
    }
    EXPECT_EQ(snapshot(), before);
    // Nothing half-done was offered: no file landed, no record was written.
    EXPECT_TRUE(files("Downloads").isEmpty());
    {
        // The block closes the index before the second run opens the same data folder.
        OfflineIndex index(data);
        EXPECT_TRUE(index.downloads(accountKey).empty());
        // The album is recorded as a collection before any of its tracks has landed.
        ASSERT_EQ(index.collections(accountKey).size(), 1u);
    }
    // Each unfinished transfer keeps a .json file beside its .part.
    EXPECT_EQ(files("Transfers").filter(".json").size(), trackCount);

    for (int n = 0; n < trackCount; ++n)
        server.setFileOptions(audioPath(n), options(false));
    // Forgets the first run's requests, so the counts below are those of the second run alone.
    server.clearRequests();
    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(120000));
    const QByteArray out = second.readAllStandardOutput();
    ASSERT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString() << out.toStdString();
    EXPECT_EQ(out.count("\"event\":\"saved\""), trackCount) << out.toStdString();

    for (int n = 0; n < trackCount; ++n) {
        const auto requests = server.requests("GET", audioPath(n));
        // A single request per track means that no file was started over or asked for twice.
        ASSERT_EQ(requests.size(), 1u) << n;
        // The part already holds bytes 0 to 95999, so the range starts at 96000. If-Range carries
        // the tag in quotes, as HTTP writes it.
        EXPECT_EQ(requests[0].header("Range"), "bytes=" + std::to_string(killHeldAt) + "-");
        EXPECT_EQ(requests[0].header("If-Range"), "\"v1\"");
        EXPECT_TRUE(requests[0].header("Authorization").value_or("").find(toolAccountToken) != std::string::npos);
    }
    OfflineIndex index(data);
    const auto downloads = index.downloads(accountKey);
    ASSERT_EQ(downloads.size(), std::size_t(trackCount));
    QStringList recorded;
    for (const auto &download : downloads) {
        // The order of the index is not relied on: the last digit of the track's ID tells which
        // source the file must match.
        const int n = download.track.id().rawValue.back() - '0';
        EXPECT_EQ(sha256(test::readFile(data + "/Downloads/" + QString::fromStdString(download.fileName))),
                  sha256(sources.at(n)))
            << download.fileName;
        EXPECT_EQ(download.bytes, fileSize);
        recorded.append(QString::fromStdString(download.fileName));
    }
    // The folder listing is sorted by name, while the records come in the index's own order.
    recorded.sort();
    EXPECT_EQ(files("Downloads"), recorded); // no file without a record
    EXPECT_TRUE(files("Transfers").isEmpty());
}

} // namespace

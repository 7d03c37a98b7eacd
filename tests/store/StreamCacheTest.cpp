// The stream cache against the fake Jellyfin on 127.0.0.1 and a scripted server: what the folder holds
// after each window, the order and outcome of downloads, the index across constructions and accounts,
// and a reader on another thread during a slow download.
#include "OstrelStore/streamcache/StreamCache.h"
#include "OstrelCore/json/Json.h"
#include "OstrelCore/json/UuidText.h"
#include "OstrelPlatform/http/HttpLoader.h"
#include "tests/support/FakeJellyfin.h"
#include "tests/support/RunEventsUntil.h"
#include "tests/support/ScriptedMusicServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ostrel::test {
namespace {

// Tests hand a cache a window of targets in order plus a list of pinned keys, and the cache
// fetches what is missing one target at a time. A fetch first takes a download request from the
// scripted server, then gets the body from the fake Jellyfin, and the finished file appears in the
// lookup table and in index.json. Tests wait on the revision, which goes up with changes to the
// held files, together with fetchingKey, which setWindow has already set when it returns. The
// folder lives in the fixture, so successive caches in one test find what the earlier one left.
const std::string accountA = "http://127.0.0.1:8096#userA";
const std::string accountB = "http://127.0.0.1:8096#userB";

// The track is stored as flac, the same format serve delivers, so these downloads count as files
// as stored and not as transcodes.
Track track(const std::string &id, std::optional<double> duration = 180)
{
    Track t;
    t.setID(ItemID::jellyfin(id));
    t.setTitle(id);
    t.setDuration(duration);
    t.setFormat(AudioFormat::make("flac", "flac"));
    return t;
}

CacheTarget target(const std::string &id)
{
    return CacheTarget{track(id), Quality::original};
}

CacheKey key(const std::string &id)
{
    return target(id).key();
}

// Repeats the id and a space, then cuts to size, so that bodies of different tracks differ. For
// "t1" and 4000, 1334 rounds of 3 bytes give 4002, cut to 4000. The space keeps the loop ending
// even for an empty id.
QByteArray bodyOf(const std::string &id, int size = 4000)
{
    QByteArray bytes;
    while (bytes.size() < size)
        bytes += QByteArray::fromStdString(id) + ' ';
    return bytes.left(size);
}

// The members are public because some tests pass the fixture to lambdas as a StreamCacheTest
// reference, and a derived test class may not reach protected members through a reference to its
// base.
class StreamCacheTest : public ::testing::Test {
public:
    StreamCacheTest() : m_server(std::make_shared<ScriptedMusicServer>()), m_loader(std::make_shared<HttpLoader>())
    {
        // One level below the temporary root, so that a test can place a file outside the cache
        // folder and still have it cleaned up.
        m_directory = m_root.filePath("StreamCache");
    }

    // Serves the track's bytes and scripts its download request.
    void serve(const std::string &id, QByteArray bytes = {}, std::optional<std::string> hint = "flac")
    {
        const std::string path = "/Audio/" + id + "/stream";
        // Empty bytes select the default body, so this helper cannot serve an empty file.
        m_fake.serveFile(path, bytes.isEmpty() ? bodyOf(id) : bytes);
        DownloadRequest request;
        request.request.url = m_fake.url(path);
        request.delivered = AudioFormat::make("flac", "flac");
        request.containerHint = std::move(hint);
        m_server->answer("downloadRequest " + id, request);
    }

    // The scripted server still answers with a good request here; the failure comes only when the
    // body is fetched from the fake Jellyfin.
    void serveStatus(const std::string &id, int status)
    {
        const std::string path = "/Audio/" + id + "/stream";
        m_fake.route("GET", path, FakeJellyfin::Response::withStatus(status));
        DownloadRequest request;
        request.request.url = m_fake.url(path);
        request.delivered = AudioFormat::make("flac", "flac");
        m_server->answer("downloadRequest " + id, request);
    }

    // Each call builds a new cache over the same folder, as a restart of the program would. The
    // error callback writes into the fixture, which outlives caches that are locals of a test.
    std::unique_ptr<StreamCache> makeCache(const std::string &account = accountA)
    {
        StreamCache::Setup setup;
        setup.directory = m_directory;
        setup.accountKey = account;
        setup.server = m_server;
        setup.loader = m_loader;
        setup.onServerError = [this](const ServerError &error) { m_serverErrors.push_back(error); };
        return std::make_unique<StreamCache>(std::move(setup));
    }

    QStringList folder() const
    {
        // Part files, hidden files and index.json are listed too, so a comparison with this list
        // also catches leftovers.
        return QDir(m_directory).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // Decodes the file on disk, not the cache's memory, so it shows what the next construction
    // would read.
    StreamCache::Index index() const
    {
        QFile file(m_directory + "/index.json");
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return decodeJson<StreamCache::Index>(file.readAll().toStdString());
    }

    void writeFile(const QString &name, const QByteArray &bytes)
    {
        // Tests call this before the first cache exists, when the folder may not have been created
        // yet.
        QDir().mkpath(m_directory);
        QFile file(m_directory + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The file names the cache holds for the keys, in no order, plus index.json, sorted.
    QStringList expectedFolder(const StreamCache &cache, const std::vector<const char *> &ids)
    {
        QStringList names{"index.json"};
        for (const char *id : ids) {
            // New files get a fresh UUID as their name, so the expected names cannot be written
            // down in a test and have to be asked from the cache.
            const std::optional<CachedFile> file = cache.files()->file(key(id));
            EXPECT_TRUE(file.has_value()) << id;
            if (file)
                names.push_back(QFileInfo(file->url.toLocalFile()).fileName());
        }
        // Puts the names in the order folder() lists them in, since the two lists are compared
        // element by element.
        names.sort();
        return names;
    }

    // Both conditions are needed. The revision alone may be reached while a further target is
    // still being fetched, and an idle moment alone does not show that the expected number of
    // changes took place.
    bool settle(StreamCache &cache, int64_t revision)
    {
        return runEventsUntil([&] { return cache.revision() >= revision && !cache.fetchingKey(); });
    }

    QTemporaryDir m_root;
    QString m_directory;
    FakeJellyfin m_fake;
    std::shared_ptr<ScriptedMusicServer> m_server;
    std::shared_ptr<HttpLoader> m_loader;
    std::vector<ServerError> m_serverErrors;
};

TEST_F(StreamCacheTest, afterEachWindowTheFolderHoldsOnlyTheWindowAndThePinnedFiles)
{
    for (const char *id : {"t1", "t2", "t3", "t4"})
        serve(id);
    auto cache = makeCache();
    cache->setWindow({target("t1"), target("t2"), target("t3")}, {});
    // One change for each of the three stored files.
    ASSERT_TRUE(settle(*cache, 3));
    EXPECT_EQ(m_server->calls(),
              (std::vector<std::string>{"downloadRequest t1", "downloadRequest t2", "downloadRequest t3"}));
    EXPECT_EQ(folder(), expectedFolder(*cache, {"t1", "t2", "t3"}));
    EXPECT_EQ(index().records.size(), 3u);
    EXPECT_EQ(index().accountKey, accountA);
    EXPECT_EQ(cache->files()->file(key("t2"))->containerHint, std::optional<std::string>("flac"));

    struct Step {
        const char *name;
        std::vector<const char *> window;
        std::vector<const char *> pinned;
        std::vector<const char *> held;
    };
    // The steps build on each other, as they run on one cache. The first drops t3 and fetches t4
    // while the pin saves t1; the second no longer pins t1 and loses it; the third leaves only
    // index.json.
    const std::vector<Step> steps = {
        {"moving on keeps the pinned key", {"t2", "t4"}, {"t1"}, {"t1", "t2", "t4"}},
        {"a pinned key outside the window stays", {"t4"}, {"t2"}, {"t2", "t4"}},
        {"an empty window with no pinned keys empties the cache", {}, {}, {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        std::vector<CacheTarget> window;
        for (const char *id : step.window)
            window.push_back(target(id));
        std::vector<CacheKey> pinned;
        for (const char *id : step.pinned)
            pinned.push_back(key(id));
        cache->setWindow(window, pinned);
        // The current revision is met already, so this waits only for the fetch to end. That is
        // enough because no step has more than one missing target, and setWindow sets fetchingKey
        // before it returns.
        ASSERT_TRUE(settle(*cache, cache->revision()));
        EXPECT_EQ(folder(), expectedFolder(*cache, step.held));
        EXPECT_EQ(index().records.size(), step.held.size());
    }
}

TEST_F(StreamCacheTest, aReaderOnAnotherThreadNeverGetsAnIncompleteFile)
{
    const QByteArray bytes = bodyOf("slow", 256 * 1024);
    serve("slow", bytes);
    FakeJellyfin::FileOptions options;
    options.pacing.pieceBytes = 8192;
    // The server stops after 100 KiB of 256 KiB and waits, which keeps the download half done for
    // as long as the checks need.
    options.pacing.holdAfter = 100 * 1024;
    m_fake.setFileOptions("/Audio/slow/stream", options);
    auto cache = makeCache();
    // The reader uses the shared table and not the cache object, which stays with the test's own
    // thread.
    const std::shared_ptr<StreamCacheFiles> files = cache->fileTable();

    std::atomic<bool> done = false;
    std::atomic<int> lookups = 0;
    std::atomic<int> incomplete = 0;
    std::thread reader([&] {
        while (!done) {
            if (const std::optional<CachedFile> file = files->file(key("slow"))) {
                // A file the table hands out must already have its full 262144 bytes; any other
                // size is counted and fails the test at the end.
                if (QFileInfo(file->url.toLocalFile()).size() != bytes.size())
                    ++incomplete;
            }
            ++lookups;
        }
    });

    cache->setWindow({target("slow")}, {});
    ASSERT_TRUE(runEventsUntil([&] { return m_fake.heldBodyCount() == 1; }));
    // Half-way: the bytes so far are in a part file that the lookup does not know.
    ASSERT_TRUE(runEventsUntil([&] { return QDir(m_directory).entryList({"*.part"}, QDir::Files).size() == 1; }));
    EXPECT_FALSE(files->file(key("slow")).has_value());
    m_fake.releaseHeldBodies();
    ASSERT_TRUE(settle(*cache, 1));
    const int lookupsAtEnd = lookups;
    // More than ten further lookups after the download make sure that the reader has also looked
    // at the finished file, and not only at the time before it.
    ASSERT_TRUE(runEventsUntil([&] { return lookups > lookupsAtEnd + 10; }));
    done = true;
    reader.join();

    EXPECT_EQ(incomplete, 0);
    QFile file(files->file(key("slow"))->url.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both bodies on a mismatch.
    EXPECT_TRUE(file.readAll() == bytes);
    EXPECT_TRUE(QDir(m_directory).entryList({"*.part"}, QDir::Files).isEmpty());
}

TEST_F(StreamCacheTest, theSameAccountReusesTheCacheAndAnotherAccountEmptiesIt)
{
    serve("t1");
    {
        auto cache = makeCache(accountA);
        cache->setWindow({target("t1")}, {});
        ASSERT_TRUE(settle(*cache, 1));
        // Stopping with false keeps the files and the index for the next cache; true would delete
        // them. The scope then destroys this cache before another one opens the folder.
        cache->stop(false);
    }
    const QStringList afterFirst = folder();
    {
        auto cache = makeCache(accountA);
        EXPECT_TRUE(cache->files()->file(key("t1")).has_value());
        EXPECT_EQ(folder(), afterFirst);
        cache->setWindow({target("t1")}, {});
        EXPECT_FALSE(cache->fetchingKey().has_value()) << "a cached target is not fetched again";
        cache->stop(false);
    }
    // One request across both caches: the second was served from the folder.
    EXPECT_EQ(m_fake.requests("GET", "/Audio/t1/stream").size(), 1u);
    auto other = makeCache(accountB);
    EXPECT_FALSE(other->files()->file(key("t1")).has_value());
    // The new account's construction alone empties the folder and writes an index of its own,
    // before any window is set.
    EXPECT_EQ(folder(), QStringList{"index.json"});
    EXPECT_EQ(index().accountKey, accountB);
    EXPECT_TRUE(index().records.empty());
}

TEST_F(StreamCacheTest, constructionKeepsOnlyTheSafeRecordsWhoseFilesExist)
{
    const QString outside = m_root.filePath("outside.flac");
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    writeFile("A.flac", "a");
    writeFile("B.flac", "b");
    writeFile("C.flac", "c");
    writeFile("stray.flac", "stray");
    writeFile("D.flac.part", "partial");
    const std::string delivered = R"({"codec":"flac","container":"flac","isLossless":true})";
    // Builds one index record as raw JSON, so that it can hold names the cache would not write
    // itself. The file name goes through dump(), which adds the quotes and escapes.
    auto record = [&](const char *id, const std::string &fileName, bool withHint = true) {
        return R"({"key":{"track":{"kind":"jellyfin","rawValue":")" + std::string(id) +
               R"("},"quality":"original"},"fileName":)" + nlohmann::json(fileName).dump() + R"(,"delivered":)" +
               delivered + (withHint ? R"(,"containerHint":"flac")" : "") + "}";
    };
    // t1 is the plain good record. t2 appears twice, and only the first has a hint, which later
    // tells which one won. t3 has no file. The names for t4 to t7 do lead to existing files, so
    // they have to be refused for the name itself: a step up out of the folder, an absolute path,
    // the index and a part file.
    const std::string text = R"({"accountKey":")" + accountA + R"(","records":[)" + record("t1", "A.flac") + "," +
                             record("t2", "B.flac") + "," + record("t2", "C.flac", false) + "," +
                             record("t3", "missing.flac") + "," + record("t4", "../outside.flac") + "," +
                             record("t5", outside.toStdString()) + "," + record("t6", "index.json") + "," +
                             record("t7", "D.flac.part") + "]}";
    writeFile("index.json", QByteArray::fromStdString(text));

    auto cache = makeCache();
    // The later of two records for one key wins; the earlier one's file is deleted as unnamed.
    EXPECT_EQ(folder(), (QStringList{"A.flac", "C.flac", "index.json"}));
    EXPECT_EQ(cache->files()->file(key("t2"))->containerHint, std::nullopt);
    EXPECT_EQ(cache->fileTable()->count(), 2u);
    EXPECT_TRUE(QFile::exists(outside)) << "nothing outside the folder is touched";
    // Construction also writes the cleaned list back, so the dropped records are gone from the
    // disk as well.
    EXPECT_EQ(index().records.size(), 2u);

    // An index missing a required member is unreadable as a whole: the folder is emptied.
    cache.reset();
    // The record lacks "delivered". A missing containerHint is accepted, as the record for C.flac
    // above shows, but this member is required, and one bad record costs the whole index, A.flac
    // included.
    const std::string broken =
        R"({"accountKey":")" + accountA +
        R"(","records":[{"key":{"track":{"kind":"jellyfin","rawValue":"t1"},"quality":"original"},"fileName":"A.flac"}]})";
    writeFile("index.json", QByteArray::fromStdString(broken));
    cache = makeCache();
    EXPECT_EQ(folder(), QStringList{"index.json"});
}

TEST_F(StreamCacheTest, aFileDeletedBehindTheCacheIsNeverHandedOutAndIsDroppedBeforeTheNextFetch)
{
    serve("t1");
    serve("t2");
    auto cache = makeCache();
    cache->setWindow({target("t1")}, {});
    ASSERT_TRUE(settle(*cache, 1));
    const std::optional<CachedFile> file = cache->files()->file(key("t1"));
    ASSERT_TRUE(file.has_value());
    QFile::remove(file->url.toLocalFile());
    // The lookup checks the disk each time, so the missing file is not offered although its record
    // is still in the table.
    EXPECT_FALSE(cache->files()->file(key("t1")).has_value());
    EXPECT_EQ(cache->fileTable()->count(), 1u) << "the lookup does not change the map";

    cache->setWindow({target("t1"), target("t2")}, {});
    // Dropping the lost record counts once; then both are fetched again.
    ASSERT_TRUE(settle(*cache, 4));
    EXPECT_EQ(folder(), expectedFolder(*cache, {"t1", "t2"}));
}

TEST_F(StreamCacheTest, failedDownloadsAreSkippedUntilTheWindowChanges)
{
    serveStatus("missing", 404);
    serve("t2");
    auto cache = makeCache();
    const std::vector<CacheTarget> window = {target("missing"), target("t2")};
    cache->setWindow(window, {});
    // Only t2 counts as a change; the 404 leaves the revision alone and does not keep the loop
    // from going on to t2.
    ASSERT_TRUE(settle(*cache, 1));
    EXPECT_EQ(folder(), expectedFolder(*cache, {"t2"}));
    EXPECT_EQ(m_fake.requests("GET", "/Audio/missing/stream").size(), 1u);

    cache->setWindow(window, {});
    EXPECT_FALSE(cache->fetchingKey().has_value()) << "the same window does not retry a failure";
    // The same two targets in another order already count as a changed window. t2 is held, so the
    // fetch goes straight to the failed one.
    cache->setWindow({target("t2"), target("missing")}, {});
    EXPECT_EQ(cache->fetchingKey(), std::optional(key("missing"))) << "a changed window retries it";
    ASSERT_TRUE(runEventsUntil([&] { return !cache->fetchingKey(); }));
    EXPECT_EQ(m_fake.requests("GET", "/Audio/missing/stream").size(), 2u);
    // A 404 concerns a single track and is not passed to the server error handler.
    EXPECT_TRUE(m_serverErrors.empty());
}

TEST_F(StreamCacheTest, anUnreachableServerPausesTheLoopUntilTheNextWindow)
{
    struct Case {
        const char *name;
        std::function<void(StreamCacheTest &)> script;
    };
    // In both cases t1 fails in a way that points to the server and not to the track: a 503, or a
    // connection that ends after 1000 of 4000 bytes. Unlike after a 404, t2 must not be tried
    // next.
    const std::vector<Case> cases = {
        {"a server error", [](StreamCacheTest &t) { t.serveStatus("t1", 503); }},
        {"a body cut short",
         [](StreamCacheTest &t) {
             t.serve("t1");
             FakeJellyfin::FileOptions options;
             options.pacing.cutAfter = 1000;
             t.m_fake.setFileOptions("/Audio/t1/stream", options);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_fake.clearRequests();
        c.script(*this);
        serve("t2");
        auto cache = makeCache();
        const std::vector<CacheTarget> window = {target("t1"), target("t2")};
        cache->setWindow(window, {});
        // The request count alone would be reached while t1 is still being answered, so the end of
        // the fetch is awaited too.
        ASSERT_TRUE(runEventsUntil([&] { return m_fake.requestCount() == 1 && !cache->fetchingKey(); }));
        EXPECT_EQ(folder(), QStringList{"index.json"}) << "no file and no part file is left";
        EXPECT_EQ(m_fake.requestCount(), 1u) << "nothing else is tried";

        // An identical window is enough to try again here, whereas a track that failed with 404
        // stays skipped until the window changes.
        cache->setWindow(window, {});
        EXPECT_EQ(cache->fetchingKey(), std::optional(key("t1"))) << "the next window tries the same target";
        ASSERT_TRUE(runEventsUntil([&] { return !cache->fetchingKey(); }));
        // Clearing the folder, the pacing and the route lets the next case start fresh; a 503
        // route left behind would otherwise still be set for t1's path.
        cache->stop(true);
        m_fake.setFileOptions("/Audio/t1/stream", {});
        m_fake.removeRoute("GET", "/Audio/t1/stream");
    }
}

TEST_F(StreamCacheTest, unauthorizedGoesToTheServerErrorHandlerOnceAndStopsTheLoop)
{
    serveStatus("t1", 401);
    serve("t2");
    auto cache = makeCache();
    cache->setWindow({target("t1"), target("t2")}, {});
    // The handler call and the end of the fetch are awaited together, so a wrongly started request
    // for t2 would show in the count below.
    ASSERT_TRUE(runEventsUntil([&] { return !m_serverErrors.empty() && !cache->fetchingKey(); }));
    ASSERT_EQ(m_serverErrors.size(), 1u);
    EXPECT_EQ(m_serverErrors[0], ServerError::unauthorized());
    EXPECT_EQ(m_fake.requestCount(), 1u);
    // No file was stored or removed, so the revision has not moved.
    EXPECT_EQ(cache->revision(), 0);
}

TEST_F(StreamCacheTest, aWindowWithoutTheDownloadInFlightCancelsItAndKeepsNothingOfIt)
{
    serve("t1", bodyOf("t1", 200 * 1024));
    FakeJellyfin::FileOptions options;
    // Holding the body after 50 KiB of 200 KiB keeps t1 in flight while the windows change.
    options.pacing.holdAfter = 50 * 1024;
    m_fake.setFileOptions("/Audio/t1/stream", options);
    serve("t2");
    auto cache = makeCache();
    cache->setWindow({target("t1")}, {});
    ASSERT_TRUE(runEventsUntil([&] { return m_fake.heldBodyCount() == 1; }));

    // A window that still holds it lets it go on.
    cache->setWindow({target("t2"), target("t1")}, {});
    // t2 now comes first in the window, but the running download is not interrupted for it.
    EXPECT_EQ(cache->fetchingKey(), std::optional(key("t1")));

    cache->setWindow({target("t2")}, {});
    // Dropping t1 from the window cancels its download and starts t2 within the same call.
    EXPECT_EQ(cache->fetchingKey(), std::optional(key("t2")));
    // Lets the rest of t1's body go, so that bytes arriving after the cancel would have their
    // chance to leave a file.
    m_fake.releaseHeldBodies();
    ASSERT_TRUE(settle(*cache, 1));
    EXPECT_EQ(folder(), expectedFolder(*cache, {"t2"}));
    EXPECT_FALSE(cache->files()->file(key("t1")).has_value());
}

TEST_F(StreamCacheTest, stoppingWithClearingDeletesEverythingAndIgnoresLaterWindows)
{
    serve("t1");
    serve("t2");
    auto cache = makeCache();
    cache->setWindow({target("t1")}, {});
    ASSERT_TRUE(settle(*cache, 1));
    cache->stop(true);
    // The stored file was the first change and the clearing is the second.
    EXPECT_EQ(cache->revision(), 2);
    // Even index.json is gone, unlike after a change of account, which leaves an empty index
    // behind.
    EXPECT_TRUE(folder().isEmpty());
    EXPECT_EQ(cache->fileTable()->count(), 0u);
    cache->setWindow({target("t2")}, {});
    EXPECT_FALSE(cache->fetchingKey().has_value());
    EXPECT_TRUE(folder().isEmpty());

    auto next = makeCache();
    EXPECT_EQ(next->fileTable()->count(), 0u);
}

TEST(StreamCacheRules, downloadTimeoutsFollowTheTranscodeAndTheTrackLength)
{
    using std::chrono::milliseconds;
    const AudioFormat mp4 = AudioFormat::make("aac", "mp4");
    const AudioFormat flac = AudioFormat::make("flac", "flac");
    auto withDuration = [](std::optional<double> seconds, std::optional<AudioFormat> format) {
        Track t = track("t", seconds);
        t.setFormat(std::move(format));
        return t;
    };
    struct Case {
        const char *name;
        Track track;
        AudioFormat delivered;
        milliseconds timeout;
    };
    // The expected values fit 10 seconds plus 40 ms for each second of the track, with a floor of
    // 30 seconds: 720 s gives 28800 + 10000 = 38800 ms, while 300 s gives 22000 and is raised to
    // 30000. This applies only when the delivered format differs from the stored one; a track
    // without a format counts as a transcode, and a missing or negative duration ends at the
    // floor.
    const std::vector<Case> cases = {
        {"a file as stored, whatever its length", withDuration(3600, flac), flac, milliseconds(30000)},
        {"a transcode of 12 minutes", withDuration(720, flac), mp4, milliseconds(38800)},
        {"a transcode of 5 minutes", withDuration(300, flac), mp4, milliseconds(30000)},
        {"a transcode of an hour", withDuration(3600, flac), mp4, milliseconds(154000)},
        {"a transcode without a duration", withDuration(std::nullopt, flac), mp4, milliseconds(30000)},
        {"a negative duration", withDuration(-50, flac), mp4, milliseconds(30000)},
        {"a transcode of a track without a format", withDuration(3600, std::nullopt), mp4, milliseconds(154000)},
        {"an mp4 stored as mp4", withDuration(3600, mp4), mp4, milliseconds(30000)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StreamCache::fetchTimeout(c.track, c.delivered), c.timeout) << c.name;
}

TEST(StreamCacheRules, fileNamesUseTheContainerHintOnlyWhenTheNameStaysOneSafeComponent)
{
    struct Case {
        std::optional<std::string> hint;
        bool usesHint;
    };
    // A refused hint is left out as a whole and not repaired. Separators and the line break would
    // make the name unsafe, and 300 characters would go past the 255 that common file systems
    // allow for one name.
    const std::vector<Case> cases = {
        {"mp4", true},  {"flac", true},   {std::nullopt, false},          {"../../etc/passwd", false},
        {"a/b", false}, {"x\nrm", false}, {std::string(300, 'a'), false},
    };
    for (const Case &c : cases) {
        const std::string name = StreamCache::newFileName(c.hint);
        // The first 36 characters are the UUID in upper case. With the hint "mp4" the name has 40
        // characters, the rest being ".mp4"; without a usable hint it ends after the UUID.
        ASSERT_GE(name.size(), 36u);
        EXPECT_TRUE(parseUuidText(name.substr(0, 36)).has_value()) << name;
        EXPECT_EQ(name.substr(0, 36), QString::fromStdString(name.substr(0, 36)).toUpper().toStdString());
        EXPECT_EQ(name.size() > 36, c.usesHint) << name;
        if (c.usesHint) {
            EXPECT_EQ(name.substr(36), "." + *c.hint);
        }
    }
}

} // namespace
} // namespace ostrel::test

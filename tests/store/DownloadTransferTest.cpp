// The download queue over the real transfer service against the fake Jellyfin: what each kind of
// server answer ends in, how a transfer stopped half-way resumes in the next run, and a disk that is
// full or would be left without its free-space reserve.
#include "DownloadSupport.h"
#include "tests/support/FakeJellyfin.h"
#include "tests/support/Fixtures.h"

#include "OstrelPlatform/system/AtomicFile.h"
#include "OstrelPlatform/system/FreeSpace.h"
#include "OstrelPlatform/system/Log.h"
#include "OstrelStore/downloads/DownloadDelegate.h"
#include "OstrelStore/transfer/TransferService.h"
#include "tests/support/AwaitBlocking.h"

#include <QScopeGuard>

#include <atomic>
#include <mutex>

using namespace ostrel;
using namespace ostrel::test;

namespace {

constexpr int transferFileSize = 400000;
constexpr std::size_t heldAt = 150000;
const std::string audioPath = "/Audio/t1/universal";

std::vector<FakeJellyfin::Request> audioRequests(const FakeJellyfin &server)
{
    return server.requests("GET", audioPath);
}

// A transfer stopped half-way by the end of a run, then resumed in the next one against a server
// that answers as the row says.
struct ResumeCase {
    const char *name;
    FakeJellyfin::FileOptions second; // how the file answers in the second run
    bool changedBytes;                // the second run serves other bytes (a changed file)
    std::set<std::string> signedIn;   // whose tasks the second run resumes
    bool lands;                       // expected: the file lands whole and is recorded
};

class ResumeTest : public ::testing::TestWithParam<ResumeCase> {};

TEST_P(ResumeTest, aTransferStoppedHalfWayEndsAsTheServerAllows)
{
    const ResumeCase &row = GetParam();
    FakeJellyfin server;
    const QByteArray original = patternBytes(transferFileSize, 1);
    const QByteArray changed = patternBytes(transferFileSize, 2);
    server.serveFile(audioPath, original);
    FakeJellyfin::FileOptions first;
    first.etag = "v1";
    first.pacing.pieceBytes = 50000;
    first.pacing.holdAfter = heldAt;
    server.setFileOptions(audioPath, first);

    QueueRig rig;
    rig.open();
    rig.downloader->enqueue(sampleJob("t1"), sampleRequest(server.url(audioPath)));
    ASSERT_TRUE(server.waitForHeldBodies(1));
    ASSERT_TRUE(runEventsUntil([&] { return rig.partBytes() == int64_t(heldAt); }));
    // The journal names the task but holds no credential.
    const QStringList journal = rig.files(rig.transfersFolder()).filter(".json");
    ASSERT_EQ(journal.size(), 1);
    EXPECT_FALSE(test::readFile(rig.transfersFolder() + "/" + journal[0]).contains("secret-token"));
    rig.close();
    server.releaseHeldBodies();
    EXPECT_TRUE(rig.events->empty());

    if (row.changedBytes)
        server.serveFile(audioPath, changed);
    server.setFileOptions(audioPath, row.second);
    server.clearRequests();
    rig.open(row.signedIn);
    const QByteArray &expected = row.changedBytes ? changed : original;

    if (!row.lands) {
        // Not adopted: nothing asked, nothing sent, and the journal is gone.
        ASSERT_TRUE(runEventsUntil([&] { return rig.files(rig.transfersFolder()).isEmpty(); }));
        EXPECT_TRUE(audioRequests(server).empty());
        EXPECT_TRUE(rig.events->empty());
        EXPECT_FALSE(rig.downloader->hasJob(ItemID::jellyfin("t1")));
        return;
    }
    ASSERT_TRUE(rig.waitForEvents(1));
    const DownloadEvent::Saved *saved = rig.events->front().saved();
    ASSERT_NE(saved, nullptr) << int(rig.events->front().kind());
    EXPECT_EQ(saved->download.bytes, transferFileSize);
    EXPECT_EQ(sha256(test::readFile(rig.downloadsFolder() + "/t1.flac")), sha256(expected));
    EXPECT_EQ(rig.index->downloads(accountA).size(), 1u);
    EXPECT_TRUE(rig.files(rig.transfersFolder()).isEmpty());

    const auto requests = audioRequests(server);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Authorization"), sampleAuthorization.toStdString());
    EXPECT_EQ(requests[0].header("Range"), "bytes=" + std::to_string(heldAt) + "-");
    EXPECT_EQ(requests[0].header("If-Range"), "\"v1\"");
}

FakeJellyfin::FileOptions etag(const char *value, bool ignoresRange = false)
{
    FakeJellyfin::FileOptions options;
    options.etag = value;
    options.ignoresRange = ignoresRange;
    return options;
}

INSTANTIATE_TEST_SUITE_P(ServerAnswers, ResumeTest,
                         ::testing::Values(ResumeCase{"rangeHonoured", etag("v1"), false, {accountA}, true},
                                           ResumeCase{"rangeIgnored", etag("v1", true), false, {accountA}, true},
                                           ResumeCase{"validatorChanged", etag("v2"), true, {accountA}, true},
                                           ResumeCase{"anotherAccountsTask", etag("v1"), false, {accountB}, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A fresh download whose answers fail: how many attempts it gets and the error it ends with.
struct FailureCase {
    const char *name;
    int status;              // 0: the file, cut short
    int attempts;            // requests the queue makes
    ServerError::Kind error; // the error of the failed event
};

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, aDownloadFailsAfterTheAttemptsItsAnswerAllows)
{
    const FailureCase &row = GetParam();
    FakeJellyfin server;
    if (row.status == 0) {
        server.serveFile(audioPath, patternBytes(transferFileSize));
        FakeJellyfin::FileOptions options;
        options.pacing.cutAfter = 100000;
        server.setFileOptions(audioPath, options);
    } else {
        server.route("GET", audioPath, FakeJellyfin::Response::withStatus(row.status));
    }
    QueueRig rig;
    rig.open();
    rig.downloader->enqueue(sampleJob("t1"), sampleRequest(server.url(audioPath)));
    ASSERT_TRUE(rig.waitForEvents(1));
    const DownloadEvent::Failed *failed = rig.events->front().failed();
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->error.kind(), row.error);
    EXPECT_EQ(failed->job, sampleJob("t1"));
    const int requests = int(audioRequests(server).size());
    if (row.status == 0) {
        // Qt's HTTP client may send a GET once more by itself when the connection it reused turns out
        // closed under it, so a cut body can show one request more on the wire than the queue's attempts.
        EXPECT_GE(requests, row.attempts);
        EXPECT_LE(requests, row.attempts + 1);
    } else {
        EXPECT_EQ(requests, row.attempts);
    }
    EXPECT_EQ(rig.downloader->runningCount(), 0u);
    EXPECT_TRUE(rig.index->downloads(accountA).empty());
    EXPECT_TRUE(rig.files(rig.downloadsFolder()).isEmpty());
    EXPECT_TRUE(runEventsUntil([&] { return rig.files(rig.transfersFolder()).isEmpty(); }));
}

INSTANTIATE_TEST_SUITE_P(ServerAnswers, FailureTest,
                         ::testing::Values(FailureCase{"bodyCutShort", 0, 3, ServerError::Kind::unreachable},
                                           FailureCase{"status503", 503, 3, ServerError::Kind::unreachable},
                                           FailureCase{"status404", 404, 1, ServerError::Kind::notFound},
                                           FailureCase{"status401", 401, 1, ServerError::Kind::unauthorized},
                                           FailureCase{"status418", 418, 1, ServerError::Kind::other}),
                         [](const auto &info) { return std::string(info.param.name); });

// A download against a disk whose free space the row fakes: the free-space reserve holds for downloads
// too, whether the answer's length shows the body cannot fit or the disk fills while it comes.
struct FreeSpaceCase {
    const char *name;
    std::optional<int64_t> freeAtStart; // what the disk reports before the body (none: cannot tell)
    std::optional<int64_t> freeLater;   // from the third look on (none: as at the start)
    bool lands;                         // expected: the file lands; else it fails with noSpace
};

class FreeSpaceTest : public ::testing::TestWithParam<FreeSpaceCase> {};

TEST_P(FreeSpaceTest, downloadsLeaveTheReserveFree)
{
    const FreeSpaceCase &row = GetParam();
    FakeJellyfin server;
    server.serveFile(audioPath, patternBytes(transferFileSize));
    FakeJellyfin::FileOptions paced;
    paced.pacing.pieceBytes = 50000;
    paced.pacing.pause = std::chrono::milliseconds(5); // each piece a write of its own
    server.setFileOptions(audioPath, paced);
    QueueRig rig;
    auto looks = std::make_shared<std::atomic<int>>(0);
    BackgroundDownloader::Options options;
    options.makeSession = [&rig, row, looks](std::shared_ptr<TransferDelegate> delegate) {
        TransferService::Options transfer;
        transfer.freeSpace = [row, looks](const QString &) {
            return ++*looks > 2 && row.freeLater ? row.freeLater : row.freeAtStart;
        };
        return std::make_unique<TransferService>(rig.transfersFolder(), std::move(delegate), std::move(transfer));
    };
    rig.open({accountA}, std::move(options));
    rig.downloader->enqueue(sampleJob("t1"), sampleRequest(server.url(audioPath)));
    ASSERT_TRUE(rig.waitForEvents(1));
    if (row.lands) {
        EXPECT_NE(rig.events->front().saved(), nullptr);
        EXPECT_EQ(rig.files(rig.downloadsFolder()), QStringList{"t1.flac"});
        return;
    }
    const DownloadEvent::Failed *failed = rig.events->front().failed();
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(failed->noSpace);
    EXPECT_EQ(audioRequests(server).size(), 1u) << "a full disk is not retried";
    EXPECT_TRUE(rig.files(rig.downloadsFolder()).isEmpty());
    EXPECT_TRUE(runEventsUntil([&] { return rig.files(rig.transfersFolder()).isEmpty(); })) << "no part stays";
}

constexpr int64_t justFits = freeSpaceReserveBytes + transferFileSize;

INSTANTIATE_TEST_SUITE_P(
    Disks, FreeSpaceTest,
    ::testing::Values(FreeSpaceCase{"roomy", int64_t(10) << 30, std::nullopt, true},
                      FreeSpaceCase{"exactlyTheBodyBesideTheReserve", justFits, std::nullopt, true},
                      FreeSpaceCase{"oneByteShort", justFits - 1, std::nullopt, false},
                      FreeSpaceCase{"alreadyInsideTheReserve", freeSpaceReserveBytes / 2, std::nullopt, false},
                      FreeSpaceCase{"fillsWhileTheBodyComes", justFits, freeSpaceReserveBytes + 1000, false},
                      FreeSpaceCase{"cannotTell", std::nullopt, std::nullopt, true}),
    [](const auto &info) { return std::string(info.param.name); });

// What the system says when a write fails is what the log says, and a full disk is told apart from
// other failures: the part is written through /dev/full, which fails every write with ENOSPC.
TEST(TransferServiceTest, aWriteThatFindsTheDiskFullEndsWithNoSpaceAndTheSystemsReason)
{
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
        GTEST_SKIP() << "needs a writable /dev/full";
    struct Delegate final : TransferDelegate {
        std::vector<std::optional<TransferFailure>> completions;
        std::mutex lock;
        void didFinishDownloading(const TransferTaskInfo &, const HttpResponseHead &, const QString &) override {}
        void didComplete(const TransferTaskInfo &, std::optional<TransferFailure> failure) override
        {
            const std::lock_guard guard(lock);
            completions.push_back(failure);
        }
        std::size_t count()
        {
            const std::lock_guard guard(lock);
            return completions.size();
        }
    };
    std::mutex linesLock;
    std::vector<std::string> lines;
    log::setSink([&](log::Level, const std::string &line) {
        const std::lock_guard guard(linesLock);
        lines.push_back(line);
    });
    const auto restore = qScopeGuard([] { log::setSink({}); });

    FakeJellyfin server;
    server.serveFile(audioPath, patternBytes(transferFileSize));
    QTemporaryDir folder;
    const QString journal = folder.filePath("Transfers");
    auto delegate = std::make_shared<Delegate>();
    TransferService::Options options;
    options.freeSpace = [](const QString &) { return std::optional<int64_t>(int64_t(1) << 40); };
    TransferService service(journal, delegate, options);
    const int64_t task = service.createTask(sampleRequest(server.url(audioPath)), "{}");
    ASSERT_EQ(awaitBlocking(service.allTasks()).size(), 1u); // the journal is read and the task made
    ASSERT_TRUE(QFile::link("/dev/full", journal + "/" + QString::number(task) + ".part"));
    service.resume(task);
    ASSERT_TRUE(runEventsUntil([&] { return delegate->count() == 1; }));
    EXPECT_EQ(delegate->completions[0], TransferFailure::noSpace);
    const std::lock_guard guard(linesLock);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string &line) {
        return line.find(".part: No space left on device") != std::string::npos;
    })) << (lines.empty() ? std::string() : lines.back());
}

TEST(DownloadSweepTest, filesNoRecordNamesAreDeletedAtStartButNotWhenTheRecordsCannotBeRead)
{
    QueueRig rig;
    rig.open();
    rig.index->recordDownload(sampleDownload("kept", "kept.flac", 3, 1), accountA);
    writeFileAtomically(rig.downloadsFolder() + "/kept.flac", "abc");
    writeFileAtomically(rig.downloadsFolder() + "/orphan.flac", "landed, never recorded");
    rig.close();

    {
        // A read of the records that fails deletes nothing.
        rig.index = std::make_unique<OfflineIndex>(rig.base);
        StoreSabotage sabotage(rig.base + "/Offline.store");
        sabotage.hideTable("DownloadRecord");
        rig.openQueue();
        EXPECT_EQ(rig.files(rig.downloadsFolder()), (QStringList{"kept.flac", "orphan.flac"}));
        sabotage.restoreTable("DownloadRecord");
        rig.close();
    }
    rig.open();
    EXPECT_EQ(rig.files(rig.downloadsFolder()), QStringList{"kept.flac"});
}

TEST(DownloadRecordingTest, aLandedFileWhoseRecordIsNotStoredIsDeletedAndItsJobFails)
{
    FakeJellyfin server;
    server.serveFile(audioPath, patternBytes(transferFileSize));
    QueueRig rig;
    rig.open();
    StoreSabotage sabotage(rig.base + "/Offline.store");
    sabotage.failOn("INSERT", "DownloadRecord");
    rig.downloader->enqueue(sampleJob("t1"), sampleRequest(server.url(audioPath)));
    ASSERT_TRUE(rig.waitForEvents(1));
    const DownloadEvent::Failed *failed = rig.events->front().failed();
    ASSERT_NE(failed, nullptr) << "a saved event went out for a file the index does not hold";
    EXPECT_EQ(failed->error.kind(), ServerError::Kind::other);
    EXPECT_TRUE(rig.files(rig.downloadsFolder()).isEmpty());
    EXPECT_FALSE(rig.downloader->hasJob(ItemID::jellyfin("t1")));
}

TEST(DownloadDelegateTest, aJobWhoseFileNameLeavesTheFolderFailsAndWritesNothingOutside)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("Downloads");
    auto events = std::make_shared<AsyncQueue<SessionEvent>>();
    DownloadDelegate delegate(dir.path() + "/Downloads", events);
    DownloadJob job = sampleJob("t1");
    job.fileName = "../escaped.flac";
    TransferTaskInfo task;
    task.identifier = 7;
    task.description = encodeJson(job);
    writeFileAtomically(dir.path() + "/body.part", "bytes");
    delegate.didFinishDownloading(task, HttpResponseHead{200, {}}, dir.path() + "/body.part");
    EXPECT_FALSE(QFile::exists(dir.path() + "/escaped.flac"));
    const auto event = awaitBlocking(events->pop());
    ASSERT_TRUE(event);
    const auto *failed = std::get_if<SessionEvent::Failed>(&event->value);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->error.kind(), ServerError::Kind::other);
    EXPECT_FALSE(failed->transient);
}

} // namespace

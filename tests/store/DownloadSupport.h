#pragma once
// Shared pieces of the download tests: a download queue over a real index in a temporary folder, its
// events collected as they come, and sample jobs with their requests.
#include "StoreSamples.h"

#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelPlatform/system/AtomicFile.h"
#include "OstrelStore/downloads/BackgroundDownloader.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RunEventsUntil.h"

#include <QCryptographicHash>

#include <memory>
#include <set>
#include <vector>

namespace ostrel::test {

inline const QByteArray sampleAuthorization = "MediaBrowser Client=\"Ostrel\", Token=\"secret-token\"";

inline QCoro::Task<void> collectEvents(BackgroundDownloader::Subscription events,
                                       std::shared_ptr<std::vector<DownloadEvent>> into, CancelToken token)
{
    while (std::optional<DownloadEvent> event = co_await events.next(token))
        into->push_back(std::move(*event));
}

inline QCoro::Task<void> noWait(double, CancelToken)
{
    co_return;
}

inline QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Bytes that differ at every position, so a misplaced piece shows.
inline QByteArray patternBytes(int size, int seed = 1)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed * 7 + (i >> 8)) & 0xff);
    return bytes;
}

inline DownloadJob sampleJob(const std::string &raw, const std::string &account = accountA)
{
    return DownloadJob{account, sampleTrack(raw), AudioFormat::make("flac", "flac"), raw + ".flac"};
}

inline TransferRequest sampleRequest(const QUrl &url)
{
    TransferRequest request;
    request.http.url = url;
    request.http.headers = {{"Authorization", sampleAuthorization}, {"Accept", "*/*"}};
    request.http.idleTimeout = std::chrono::seconds(20);
    return request;
}

// A queue over a real index in a folder that outlives the queue, as a process that stops and starts.
class QueueRig {
public:
    QueueRig() : base(folder.path() + "/Ostrel") {}
    ~QueueRig() { close(); }

    // Opens the index and the queue; the accounts in signedIn resume their tasks of an earlier run.
    void open(std::set<std::string> signedIn = {accountA}, BackgroundDownloader::Options options = {})
    {
        index = std::make_unique<OfflineIndex>(base);
        openQueue(std::move(signedIn), std::move(options));
    }

    // The queue over the index already open.
    void openQueue(std::set<std::string> signedIn = {accountA}, BackgroundDownloader::Options options = {})
    {
        if (!options.sleep)
            options.sleep = &noWait;
        options.credentials = [signedIn](const std::string &account) -> std::optional<HttpHeaders> {
            if (!signedIn.contains(account))
                return std::nullopt;
            return HttpHeaders{{"Authorization", sampleAuthorization}};
        };
        downloader = std::make_unique<BackgroundDownloader>(*index, std::move(options));
        events = std::make_shared<std::vector<DownloadEvent>>();
        scope = std::make_unique<TaskScope>();
        scope->start(collectEvents(downloader->events(), events, scope->token()));
        ASSERT_TRUE(runEventsUntil([&] { return downloader->isAdopted(); }));
    }

    // Stops like a process that ends: the transfers stop, their journal stays.
    void close()
    {
        scope.reset();
        downloader.reset();
        index.reset();
        drainEvents();
    }

    // Lets the cancelled waits of what was closed resume and end.
    static void drainEvents()
    {
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    QString downloadsFolder() const { return base + "/Downloads"; }
    QString transfersFolder() const { return base + "/Transfers"; }
    QStringList files(const QString &dir) const { return QDir(dir).entryList(QDir::Files | QDir::Hidden); }

    bool waitForEvents(std::size_t count)
    {
        return runEventsUntil([&] { return events->size() >= count; });
    }

    // The size of the first part file in the journal (0 when there is none).
    int64_t partBytes() const
    {
        for (const QString &name : files(transfersFolder()))
            if (name.endsWith(".part"))
                return QFileInfo(transfersFolder() + "/" + name).size();
        return 0;
    }

    QTemporaryDir folder;
    QString base;
    std::unique_ptr<OfflineIndex> index;
    std::unique_ptr<BackgroundDownloader> downloader;
    std::shared_ptr<std::vector<DownloadEvent>> events;
    std::unique_ptr<TaskScope> scope;
};

} // namespace ostrel::test

// Keeping a 1 000-track album offline: from DownloadStore::download to every job in the download queue
// (the album fetch and each download request answered at once by a scripted server, the transfers
// taken by a session that starts nothing), with the offline index on disk in a temporary folder.
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelStore/downloads/BackgroundDownloader.h"
#include "OstrelStore/downloads/DownloadStore.h"
#include "OstrelStore/index/OfflineIndex.h"
#include "OstrelStore/network/NetworkMonitor.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/ScriptedMusicServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace ostrel;

namespace {

// Takes every task and runs none of them.
class IdleSession final : public TransferSession {
public:
    // Hands out 1, 2, 3 and so on and drops the request, so no transfer ever begins.
    int64_t createTask(TransferRequest, std::string) override { return ++m_next; }
    void resume(int64_t, HttpHeaders) override {}
    void cancel(int64_t) override {}
    void discard(int64_t) override {}
    // Has nothing to wait for, so the caller gets the empty list without a turn of the event loop.
    QCoro::Task<std::vector<TransferTaskInfo>> allTasks() override { co_return std::vector<TransferTaskInfo>{}; }

private:
    int64_t m_next = 0;
};

// Handling one event can post another, so a single call may leave work behind. The fixed count of
// rounds keeps this from spinning for ever, and it does not wait for events yet to come.
void drain()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

void planAndEnqueue(benchmark::State &state)
{
    const int count = int(state.range(0));
    Album album;
    album.id = ItemID::jellyfin("album");
    album.title = "Box set";
    std::vector<Track> tracks;
    auto server = std::make_shared<test::ScriptedMusicServer>();
    for (int i = 0; i < count; ++i) {
        Track track;
        track.setID(ItemID::jellyfin("t" + std::to_string(i)));
        track.setTitle("Track " + std::to_string(i));
        track.setAlbumID(album.id);
        track.setDuration(240);
        tracks.push_back(track);
        DownloadRequest request;
        request.request.url = QUrl("http://127.0.0.1:9/Audio/t" + QString::number(i) + "/universal");
        request.request.headers = {{"Authorization", "MediaBrowser Token=\"t\""}};
        request.delivered = AudioFormat::make("flac", "flac", std::nullopt, std::nullopt, 900000);
        request.containerHint = "flac";
        // The key ends in the track's raw id, so each track has an answer of its own.
        server->answer("downloadRequest " + track.id().rawValue, request);
    }
    // The last word of the key is the album id set above; the two have to change together.
    server->answer("albumDetail album", AlbumDetail{album, tracks});
    Account account;
    account.serverURL = QUrl("https://music.example.org");
    account.userID = "bench";
    NetworkMonitor network;
    MemorySettingsStore defaults;
    // Saved before any store is made, so that no limit on space stands in the way of queueing the
    // whole album.
    saveStorageLimit(defaults, StorageLimit::none);

    for (auto _ : state) {
        state.PauseTiming();
        // A new folder for each pass keeps the index of one pass from being found by the next.
        // Declared first, it is also removed last, after the objects that use it.
        QTemporaryDir folder;
        auto index = std::make_unique<OfflineIndex>(folder.path());
        BackgroundDownloader::Options options;
        // The delegate is dropped, so the session never reports progress or an end to the
        // downloader, and queued jobs stay queued for the count below.
        options.makeSession = [](std::shared_ptr<TransferDelegate>) { return std::make_unique<IdleSession>(); };
        auto downloader = std::make_unique<BackgroundDownloader>(*index, std::move(options));
        auto store = std::make_unique<DownloadStore>(account, *index, *downloader, server, network, defaults,
                                                     [](const ServerError &) {});
        // Lets events posted while the objects were made run with the clock stopped.
        drain();
        state.ResumeTiming();
        test::awaitBlocking(store->download(CollectionRef::album(album)));
        state.PauseTiming();
        // Some jobs may already count as running and the rest as pending, so only the sum has to
        // match, 1000 for the registered argument.
        if (int(downloader->runningCount() + downloader->pendingCount()) != count)
            state.SkipWithError("not every track was queued");
        // The store was given references to the downloader and the index, and the downloader one
        // to the index, so they go in the reverse of the order they were made.
        store->stop();
        store.reset();
        downloader.reset();
        index.reset();
        drain();
        state.ResumeTiming();
    }
    // Counts tracks as the items, so the reported rate is tracks queued per second.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(planAndEnqueue)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

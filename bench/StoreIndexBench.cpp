// The offline index at a large size: 20 000 download records on disk (the account measured holds
// 10 000 of them, the other accounts the rest), in a real WAL file with synchronous=FULL.
#include "OstrelStore/index/OfflineIndex.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace ostrel;

namespace {

// Must stay below 900 000 for the item IDs to keep one length, see download().
constexpr int recordCount = 20000;
const std::string measured = "https://music.example.org#user-0";

// Everything derives from i, so a caller can rebuild a stored record, or its ID, from the number
// alone. Record 10000 gets album 833, artist 83 and index number 5 (10000 % 12 + 1).
DownloadedTrack download(int i)
{
    Track track;
    // Adding 100000 keeps the suffix at six digits, so each ID has 32 characters.
    track.setID(ItemID::jellyfin("0123456789abcdef0123456789" + std::to_string(100000 + i)));
    track.setTitle("Track " + std::to_string(i));
    track.setAlbumID(ItemID::jellyfin("album-" + std::to_string(i / 12)));
    track.setAlbumTitle("Album " + std::to_string(i / 12));
    track.setArtist("Artist " + std::to_string(i / 120));
    track.setDiscNumber(1);
    track.setIndexNumber(i % 12 + 1);
    track.setDuration(241.5);
    track.setGainDB(-7.25);
    track.setFormat(AudioFormat::make("flac", "flac", 16, 44100, 900000, true));
    // Reads back the album ID set above, and the return statement does the same with the format;
    // both must be set before this point.
    track.setArtwork(Artwork{*track.albumID(), "5f0c1e2d3c4b5a69"});
    return DownloadedTrack{track, *track.format(), "FILE-" + std::to_string(i) + ".flac", 30000000 + i,
                           Date{double(i)}};
}

// Even numbers go to user-0, the measured account; odd ones are spread over user-1 to user-7. For
// example 9 goes to user-3 (1 + 9 % 7).
std::string accountOf(int i)
{
    return "https://music.example.org#user-" + std::to_string(i % 2 == 0 ? 0 : 1 + i % 7);
}

// One filled index folder for the whole run.
const QString &filledFolder()
{
    static QTemporaryDir dir;
    // The index used for filling is destroyed when the lambda returns, so the benchmarks open a
    // folder that is already complete. They all call this before their loops, which keeps the
    // filling out of the figures.
    static const QString base = [] {
        const QString path = dir.path() + "/Ostrel";
        OfflineIndex index(path);
        for (int i = 0; i < recordCount; ++i)
            index.recordDownload(download(i), accountOf(i));
        return path;
    }();
    return base;
}

void openIndex(benchmark::State &state)
{
    const QString &base = filledFolder();
    for (auto _ : state) {
        // The index is also destroyed within the iteration, so the figure covers closing as well
        // as opening.
        OfflineIndex index(base);
        benchmark::DoNotOptimize(index.filesDirectory());
    }
}
BENCHMARK(openIndex)->Unit(benchmark::kMillisecond);

void listOneAccountsDownloads(benchmark::State &state)
{
    OfflineIndex index(filledFolder());
    for (auto _ : state) {
        auto downloads = index.downloads(measured);
        benchmark::DoNotOptimize(downloads.data());
        state.counters["records"] = double(downloads.size());
    }
}
BENCHMARK(listOneAccountsDownloads)->Unit(benchmark::kMillisecond);

void lookUpOneDownload(benchmark::State &state)
{
    OfflineIndex index(filledFolder());
    // Record 10000 has an even number and so belongs to the measured account; an odd number would
    // ask for an item recorded under another one.
    const ItemID id = download(recordCount / 2).track.id();
    for (auto _ : state) {
        auto found = index.download(id, measured);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(lookUpOneDownload)->Unit(benchmark::kMicrosecond);

// Replacing the record of one item (the downloader's write after each finished file), committed.
void recordOneDownload(benchmark::State &state)
{
    OfflineIndex index(filledFolder());
    auto replacement = download(recordCount / 2);
    for (auto _ : state) {
        // Makes each record differ from the one stored before it, while the ID and account stay
        // the same, so the number of records does not grow.
        replacement.bytes += 1;
        index.recordDownload(replacement, measured);
    }
}
BENCHMARK(recordOneDownload)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

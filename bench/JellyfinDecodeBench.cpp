// Reading a generated 20 000-album answer of the Jellyfin server into albums, as an album list read
// does it: simdjson on-demand into each Wire::Item, converted at once. Reports the body size and the
// peak of heap memory allocated on top of the body while reading ("peakOverBody": (body + peak) / body).
#include "OstrelJellyfin/WireDecode.h"
#include "OstrelJellyfin/WireMapping.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void noteAllocated(long long size)
{
    const long long now = liveBytes.fetch_add(size) + size;
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
}

} // namespace

// Every allocation carries its size in front, so the live total is exact.
void *operator new(std::size_t size)
{
    auto *block = static_cast<std::size_t *>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block)
        throw std::bad_alloc();
    *block = size;
    noteAllocated((long long)size);
    return reinterpret_cast<char *>(block) + sizeof(std::max_align_t);
}
void operator delete(void *pointer) noexcept
{
    if (!pointer)
        return;
    auto *block = reinterpret_cast<std::size_t *>(static_cast<char *>(pointer) - sizeof(std::max_align_t));
    liveBytes.fetch_sub((long long)*block);
    std::free(block);
}
void operator delete(void *pointer, std::size_t) noexcept
{
    operator delete(pointer);
}
// simdjson makes its parser with the nothrow form: it must carry the size too, or the delete above
// reads a size that is not there (the sanitizers' own nothrow form otherwise takes the call).
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
void operator delete(void *pointer, const std::nothrow_t &) noexcept
{
    operator delete(pointer);
}

namespace {

// An album as Jellyfin 10.9 lists it for the albums page (capitalised keys, 7-digit fractions,
// image tags, user data, and members the client does not read).
std::string albumJSON(int i)
{
    const std::string n = std::to_string(i);
    char id[33];
    std::snprintf(id, sizeof id, "%08x%08x%08x%08x", i * 2654435761u, i * 40503u + 7, i ^ 0x5bd1e995, i * 97u);
    const std::string artist = "Artist " + std::to_string(i % 2000);
    return std::string(R"({"Name":"Album )") + n +
           R"( – Édition","ServerId":"6b1f2c0e9d8a4e3fa1b2c3d4e5f60718","Id":")" + id + R"(","SortName":"album )" + n +
           R"(","DateCreated":"2023-0)" + std::to_string(1 + i % 9) + R"(-1)" + std::to_string(i % 10) + R"(T09:15:4)" +
           std::to_string(i % 10) + R"(.1234567Z","PremiereDate":"2019-05-03T00:00:00.0000000Z","ProductionYear":)" +
           std::to_string(1960 + i % 60) + R"(,"ChildCount":)" + std::to_string(8 + i % 12) +
           R"(,"IsFolder":true,"Type":"MusicAlbum","Genres":["Rock","Alternative"],"Artists":[")" + artist +
           R"("],"ArtistItems":[{"Name":")" + artist + R"(","Id":")" + id + R"("}],"AlbumArtist":")" + artist +
           R"(","AlbumArtists":[{"Name":")" + artist + R"(","Id":")" + id +
           R"("}],"ImageTags":{"Primary":"3f2e1d0c9b8a7f6e5d4c3b2a1f0e9d8c"},"BackdropImageTags":[],"ImageBlurHashes":{"Primary":{"3f2e1d0c9b8a7f6e5d4c3b2a1f0e9d8c":"eQG8~9of00ay~qof00ay%Mj[9Fj[M{fQ%M"}},"LocationType":"FileSystem","UserData":{"PlaybackPositionTicks":0,"PlayCount":)" +
           std::to_string(i % 7) + R"(,"IsFavorite":)" + (i % 13 == 0 ? "true" : "false") +
           R"(,"Played":false,"Key":")" + id + R"("}})";
}

QByteArray generatedAnswer(int albums)
{
    std::string body = R"({"Items":[)";
    for (int i = 0; i < albums; ++i) {
        if (i > 0)
            body += ',';
        body += albumJSON(i);
    }
    body += R"(],"TotalRecordCount":)" + std::to_string(albums) + R"(,"StartIndex":0})";
    return QByteArray::fromStdString(body);
}

std::vector<ostrel::Album> readAlbums(const QByteArray &body)
{
    std::vector<ostrel::Album> albums;
    ostrel::Wire::forEachItem(body, [&](ostrel::Wire::Item &&item) {
        if (auto album = ostrel::makeAlbum(item))
            albums.push_back(std::move(*album));
    });
    return albums;
}

void decodeAndMap20000Albums(benchmark::State &state)
{
    const QByteArray body = generatedAnswer(20000);
    long long peakOverBody = 0;
    size_t count = 0;
    for (auto _ : state) {
        const long long before = liveBytes.load();
        peakBytes = before;
        std::vector<ostrel::Album> albums = readAlbums(body);
        count = albums.size();
        benchmark::DoNotOptimize(albums.data());
        peakOverBody = std::max(peakOverBody, peakBytes.load() - before);
    }
    if (count != 20000)
        state.SkipWithError("not every album was read");
    state.counters["bodyMB"] = double(body.size()) / 1e6;
    state.counters["peakExtraMB"] = double(peakOverBody) / 1e6;
    state.counters["peakOverBody"] = double(body.size() + peakOverBody) / double(body.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
}

} // namespace

BENCHMARK(decodeAndMap20000Albums)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

// Reading generated answers of the Jellyfin server, with the peak of heap memory allocated on top of
// the answer's body while reading ("peakOverBody": (body + peak) / body):
// - a 20 000-album answer read into albums as an album list read does it (simdjson on-demand into
//   each Wire::Item, converted at once), the list given room for every album before the first is
//   read (arg 1, what the client does), or growing as albums arrive (arg 0, as it did before);
// - the album page and search run whole through JellyfinServer, against a loader that answers every
//   request with the same page of tracks (a server that ignores what it was asked, as a hostile one
//   may): 20 000 realistic tracks, and 200 000 tracks of an id and a name only. The body is shared
//   between the answers, so it counts once; every value, record and parser buffer counts.
// - the 200 000 bare tracks on the worker stage by stage: read, converted, kept (bareTrackStages).
// The first run in a process meets memory the system has not handed out before; run one iteration
// in fresh processes (--benchmark_min_time=0.001) for the time a person meets on opening the page.
#include "OstrelJellyfin/JellyfinClient.h"
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/WireDecode.h"
#include "OstrelJellyfin/WireMapping.h"
#include "OstrelPlatform/system/FreshMemory.h"
#include "tests/support/AwaitBlocking.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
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

std::vector<ostrel::Album> readAlbums(const QByteArray &body, bool roomFirst)
{
    auto keep = [](std::vector<ostrel::Album> &albums, ostrel::Wire::Item &&item) {
        if (auto album = ostrel::makeAlbum(item))
            albums.push_back(std::move(*album));
    };
    return ostrel::jellyfin::readItems<std::vector<ostrel::Album>>(body, keep, roomFirst);
}

// A track as Jellyfin 10.9 lists it for an album page.
std::string trackJSON(int i)
{
    const std::string n = std::to_string(i);
    char id[33];
    std::snprintf(id, sizeof id, "%08x%08x%08x%08x", i * 2654435761u, i * 40503u + 7, i ^ 0x5bd1e995, i * 97u);
    return std::string(R"({"Name":"Track )") + n + R"( – Live","ServerId":"6b1f2c0e9d8a4e3fa1b2c3d4e5f60718","Id":")" +
           id + R"(","DateCreated":"2023-04-11T09:15:41.1234567Z","SortName":"track )" + n +
           R"(","PremiereDate":"2019-05-03T00:00:00.0000000Z","MediaSources":[{"Protocol":"File","Id":")" + id +
           R"(","Path":"/music/Artist/Album/)" + n +
           R"(.flac","Type":"Default","Container":"flac","Size":31457280,"Name":"track","IsRemote":false,"RunTimeTicks":2450000000,"Bitrate":975612,"MediaStreams":[{"Codec":"flac","Type":"Audio","BitRate":975612,"BitDepth":16,"SampleRate":44100,"Channels":2}]}],"RunTimeTicks":2450000000,"ProductionYear":2019,"IndexNumber":)" +
           std::to_string(1 + i % 14) +
           R"(,"ParentIndexNumber":1,"IsFolder":false,"Type":"Audio","Genres":["Rock"],"UserData":{"PlaybackPositionTicks":0,"PlayCount":3,"IsFavorite":false,"Played":true,"Key":"k"},"Artists":["Artist"],"ArtistItems":[{"Name":"Artist","Id":")" +
           id + R"("}],"Album":"Album","AlbumId":")" + id +
           R"(","AlbumPrimaryImageTag":"3f2e1d0c9b8a7f6e5d4c3b2a1f0e9d8c","AlbumArtist":"Artist","AlbumArtists":[{"Name":"Artist","Id":")" +
           id + R"("}],"ImageTags":{},"LocationType":"FileSystem","MediaType":"Audio","NormalizationGain":-7.25})";
}

// A track of an id and a name only.
std::string bareTrackJSON(int i)
{
    char id[33];
    std::snprintf(id, sizeof id, "%032x", i);
    return std::string(R"({"Id":")") + id + R"(","Name":"t)" + std::to_string(i % 1000) + R"("})";
}

QByteArray page(int count, std::string (*item)(int))
{
    std::string body = R"({"Items":[)";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            body += ',';
        body += item(i);
    }
    body += R"(],"TotalRecordCount":)" + std::to_string(count) + "}";
    return QByteArray::fromStdString(body);
}

// Answers every request with one page.
class PageLoader final : public ostrel::HttpLoading {
public:
    explicit PageLoader(QByteArray body) : m_body(std::move(body)) {}
    QCoro::Task<ostrel::HttpResponse> send(ostrel::HttpRequest, ostrel::CancelToken) override
    {
        co_return ostrel::HttpResponse{200, {}, m_body};
    }
    std::unique_ptr<ostrel::HttpStream> open(ostrel::HttpRequest, ostrel::CancelToken) override { return nullptr; }

private:
    QByteArray m_body;
};

// Runs operation on a server whose every answer is body; the counters of its peak.
template <typename Operation>
void runThroughServer(benchmark::State &state, const QByteArray &body, Operation operation)
{
    auto loader = std::make_shared<PageLoader>(body);
    ostrel::JellyfinServer server({.serverURL = QUrl("http://127.0.0.1:8096"),
                                   .token = "tok",
                                   .userID = "0f1e2d3c4b5a49687766554433221100",
                                   .deviceID = "bench",
                                   .deviceName = "bench",
                                   .appVersion = "1",
                                   .loaders = {loader, loader, loader, loader}});
    long long peakOverBody = 0;
    size_t count = 0;
    for (auto _ : state) {
        const long long before = liveBytes.load();
        peakBytes = before;
        count = ostrel::test::awaitBlocking(operation(server));
        peakOverBody = std::max(peakOverBody, peakBytes.load() - before);
    }
    state.counters["bodyMB"] = double(body.size()) / 1e6;
    state.counters["peakExtraMB"] = double(peakOverBody) / 1e6;
    state.counters["peakOverBody"] = double(body.size() + peakOverBody) / double(body.size());
    state.counters["values"] = double(count);
}

QCoro::Task<size_t> albumPage(ostrel::JellyfinServer &server)
{
    const ostrel::AlbumDetail detail = co_await server.albumDetail(ostrel::ItemID::jellyfin("a"));
    co_return detail.tracks.size() + 1;
}

QCoro::Task<size_t> searchPage(ostrel::JellyfinServer &server)
{
    const ostrel::SearchResults results = co_await server.search("track", 12);
    co_return results.artists.size() + results.albums.size() + results.tracks.size() + results.playlists.size();
}

void albumPageOf20000Tracks(benchmark::State &state)
{
    runThroughServer(state, page(20000, trackJSON), albumPage);
}

void albumPageOf200000BareTracks(benchmark::State &state)
{
    runThroughServer(state, page(200000, bareTrackJSON), albumPage);
}

void searchAnsweredWith20000Tracks(benchmark::State &state)
{
    runThroughServer(state, page(20000, trackJSON), searchPage);
}

void searchAnsweredWith200000BareTracks(benchmark::State &state)
{
    runThroughServer(state, page(200000, bareTrackJSON), searchPage);
}

void decodeAndMap20000Albums(benchmark::State &state)
{
    const QByteArray body = generatedAnswer(20000);
    long long peakOverBody = 0;
    size_t count = 0;
    for (auto _ : state) {
        const long long before = liveBytes.load();
        peakBytes = before;
        std::vector<ostrel::Album> albums = readAlbums(body, state.range(0) == 1);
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
    state.SetLabel(state.range(0) == 1 ? "room made first" : "grown as read (before)");
}

// The album page's 200 000 bare tracks on the worker, stage by stage (no event loop, no peak
// counted): the items read (arg 0), read and converted to tracks (1), kept in a list given room for
// every track first, that room mapped at once as the client does it (2), or mapped page by page as
// the tracks first touch it (3, as before).
void bareTrackStages(benchmark::State &state)
{
    const QByteArray body = page(200000, bareTrackJSON);
    const auto stage = state.range(0);
    for (auto _ : state) {
        std::size_t count = 0;
        if (stage == 0) {
            ostrel::Wire::forEachItem(body, [&](ostrel::Wire::Item &&item) { count += item.id.empty() ? 0 : 1; });
        } else if (stage == 1) {
            ostrel::Wire::forEachItem(body,
                                      [&](ostrel::Wire::Item &&item) { count += ostrel::makeTrack(item) ? 1 : 0; });
        } else {
            std::vector<ostrel::Track> tracks;
            ostrel::Wire::forEachItem(
                body,
                [&](ostrel::Wire::Item &&item) {
                    if (auto track = ostrel::makeTrack(item))
                        tracks.push_back(std::move(*track));
                },
                [&](std::size_t items) {
                    if (stage == 2)
                        ostrel::reserveMapped(tracks, items);
                    else
                        tracks.reserve(items);
                });
            count = tracks.size();
        }
        if (count != 200000)
            state.SkipWithError("not every track was read");
    }
    static const char *const labels[] = {"read", "read and converted", "kept, room mapped at once",
                                         "kept, room mapped page by page (before)"};
    state.SetLabel(labels[stage]);
}
BENCHMARK(bareTrackStages)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK(decodeAndMap20000Albums)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(albumPageOf20000Tracks)->Unit(benchmark::kMillisecond);
BENCHMARK(albumPageOf200000BareTracks)->Unit(benchmark::kMillisecond);
BENCHMARK(searchAnsweredWith20000Tracks)->Unit(benchmark::kMillisecond);
BENCHMARK(searchAnsweredWith200000BareTracks)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the operations resume on an event loop
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

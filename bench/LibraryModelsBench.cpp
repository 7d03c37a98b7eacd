// The library's list models at a large library's size, from recorded-like server answers read once by
// the Jellyfin client's decoder (target: under 50 ms each on one core):
// - the albums page filled from a 20 000-album answer: the answer kept, compilations (one in forty)
//   pinned first, the rows reset, and the jump bar's letters;
// - the same albums as downloaded music, sorted by name, artist, year and date added in the localized
//   order, with the letters;
// - the artists page filled from a 5 000-artist answer, with its letters, and the same artists as
//   downloaded music sorted by name.
// - the albums page (every album, compilations pinned first, with the compilation list) filled through
//   the Jellyfin client from a loader that answers every album list with the 20 000 albums at once:
//   "requests" and "answerMB" count the album lists it asked for and the bytes they brought.
// Run it on one core: taskset -c 2 build/bin/libraryModelsBench
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelJellyfin/WireDecode.h"
#include "OstrelJellyfin/WireMapping.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/albums/AlbumsModel.h"
#include "OstrelScreens/library/artists/ArtistsModel.h"
#include "tests/screens/library/FakeLibraryDownloads.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/ScriptedMusicServer.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace ostrel;

constexpr int albumCount = 20000;
constexpr int artistCount = 5000;

const char *const words[] = {"Blue",  "Éclair", "night", "Straße", "Björk", "Café",  "Symphony",
                             "No.",   "Ελένη",  "坂本",  "Live",   "the",   "Zoë",   "Dvořák",
                             "Tango", "9",      "10",    "love",   "Sale",  "Ólafur"};
constexpr int wordCount = sizeof words / sizeof words[0];

std::string phrase(int seed, int length)
{
    std::string text;
    for (int w = 0; w < length; ++w)
        text += (w ? " " : "") + std::string(words[(seed * 7 + w * 13) % wordCount]);
    return text;
}

std::string hexID(int i)
{
    char id[33];
    std::snprintf(id, sizeof id, "%08x%08x%08x%08x", i * 2654435761u, i * 40503u + 7, i ^ 0x5bd1e995, i * 97u);
    return id;
}

// An album as Jellyfin 10.9 lists it for the albums page; one in forty is by "Various Artists".
std::string albumJSON(int i)
{
    const std::string id = hexID(i);
    const std::string title = phrase(i, 1 + i % 4) + " " + std::to_string(i);
    const std::string artist = i % 40 == 0 ? "Various Artists" : "Artist " + phrase(i / 10, 2);
    return R"({"Name":")" + title + R"(","ServerId":"6b1f2c0e9d8a4e3fa1b2c3d4e5f60718","Id":")" + id +
           R"(","SortName":")" + title + R"(","DateCreated":"2023-0)" + std::to_string(1 + i % 9) + R"(-1)" +
           std::to_string(i % 10) + R"(T09:15:41.1234567Z","ProductionYear":)" + std::to_string(1960 + i % 60) +
           R"(,"ChildCount":12,"IsFolder":true,"Type":"MusicAlbum","Genres":["Rock"],"AlbumArtist":")" + artist +
           R"(","AlbumArtists":[{"Name":")" + artist + R"(","Id":")" + hexID(i / 10 + 1) +
           R"("}],"ImageTags":{"Primary":"3f2e1d0c9b8a7f6e5d4c3b2a1f0e9d8c"},"UserData":{"PlayCount":0,"IsFavorite":false,"Played":false}})";
}

std::string artistJSON(int i)
{
    const std::string name = phrase(i, 1 + i % 3) + " " + std::to_string(i);
    return R"({"Name":")" + name + R"(","Id":")" + hexID(i) + R"(","SortName":")" + name +
           R"(","Genres":["Jazz"],"AlbumCount":3,"Type":"MusicArtist","ImageTags":{"Primary":"9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b"},"UserData":{"IsFavorite":false,"PlayCount":0}})";
}

template <typename Make>
QByteArray answer(int count, Make make)
{
    std::string body = R"({"Items":[)";
    for (int i = 0; i < count; ++i)
        body += (i ? "," : "") + make(i);
    body += R"(],"TotalRecordCount":)" + std::to_string(count) + R"(,"StartIndex":0})";
    return QByteArray::fromStdString(body);
}

const std::vector<Album> &recordedAlbums()
{
    static const std::vector<Album> albums = [] {
        std::vector<Album> read;
        Wire::forEachItem(answer(albumCount, albumJSON), [&](Wire::Item &&item) {
            if (auto album = makeAlbum(item))
                read.push_back(std::move(*album));
        });
        return read;
    }();
    return albums;
}

const std::vector<Artist> &recordedArtists()
{
    static const std::vector<Artist> artists = [] {
        std::vector<Artist> read;
        Wire::forEachItem(answer(artistCount, artistJSON), [&](Wire::Item &&item) {
            if (auto artist = makeArtist(item))
                read.push_back(std::move(*artist));
        });
        return read;
    }();
    return artists;
}

struct Library {
    Library()
    {
        std::vector<Album> compilations;
        for (const Album &album : recordedAlbums())
            if (album.artist == "Various Artists")
                compilations.push_back(album);
        server->answer("albums name compilations", compilations);
        server->answer("albums name", recordedAlbums());
        server->answer("albumArtists", recordedArtists());
        downloads->listedAlbums = recordedAlbums();
        downloads->listedArtists = recordedArtists();
    }

    std::shared_ptr<test::ScriptedMusicServer> server = std::make_shared<test::ScriptedMusicServer>();
    std::shared_ptr<test::FakeLibraryDownloads> downloads = std::make_shared<test::FakeLibraryDownloads>();
    LibraryContext context = LibraryContext::make(
        {.server = server, .player = nullptr, .downloads = downloads, .watch = nullptr, .onServerError = {}});
};

void albumsPageFilledFromTheServer(benchmark::State &state)
{
    Library library;
    for (auto _ : state) {
        DownloadedOnly downloadedOnly;
        CompilationList compilations(library.context);
        AlbumsModel model(library.context, {std::nullopt, true, &compilations, &downloadedOnly});
        test::awaitBlocking(model.load());
        const auto index = model.index();
        benchmark::DoNotOptimize(index);
        if (model.rows()->rowCount() != albumCount)
            state.SkipWithError("the albums page does not show every album");
    }
}
BENCHMARK(albumsPageFilledFromTheServer)->Unit(benchmark::kMillisecond);

// Answers every request with one body on a later turn of the event loop, as a network reply comes,
// counting the requests.
class CountingLoader final : public HttpLoading {
public:
    explicit CountingLoader(QByteArray body) : m_body(std::move(body)) {}
    QCoro::Task<HttpResponse> send(HttpRequest, CancelToken) override
    {
        ++requests;
        bytes += m_body.size();
        QTimer reply;
        reply.setSingleShot(true);
        reply.start(0);
        co_await reply;
        co_return HttpResponse{200, {}, m_body};
    }
    std::unique_ptr<HttpStream> open(HttpRequest, CancelToken) override { return nullptr; }

    int64_t requests = 0;
    int64_t bytes = 0;

private:
    QByteArray m_body;
};

void albumsPageThroughTheClient(benchmark::State &state)
{
    auto loader = std::make_shared<CountingLoader>(answer(albumCount, albumJSON));
    auto server = std::make_shared<JellyfinServer>(JellyfinServerOptions{.serverURL = QUrl("http://127.0.0.1:8096"),
                                                                         .token = "tok",
                                                                         .userID = "0f1e2d3c4b5a49687766554433221100",
                                                                         .deviceID = "bench",
                                                                         .deviceName = "bench",
                                                                         .appVersion = "1",
                                                                         .loaders = {loader, loader, loader, loader}});
    const LibraryContext context = LibraryContext::make(
        {.server = server, .player = nullptr, .downloads = nullptr, .watch = nullptr, .onServerError = {}});
    for (auto _ : state) {
        DownloadedOnly downloadedOnly;
        CompilationList compilations(context);
        AlbumsModel model(context, {std::nullopt, true, &compilations, &downloadedOnly});
        test::awaitBlocking(model.load());
        if (model.rows()->rowCount() != albumCount || compilations.albums().size() != albumCount / 40)
            state.SkipWithError("the albums page does not show every album");
    }
    state.counters["requests"] = double(loader->requests) / double(state.iterations());
    state.counters["answerMB"] = double(loader->bytes) / 1e6 / double(state.iterations());
}
BENCHMARK(albumsPageThroughTheClient)->Unit(benchmark::kMillisecond);

void downloadedAlbumsSorted(benchmark::State &state)
{
    Library library;
    DownloadedOnly downloadedOnly;
    downloadedOnly.setOn(true);
    AlbumsModel model(library.context, {std::nullopt, true, nullptr, &downloadedOnly});
    model.setSort(static_cast<AlbumSort>(state.range(0)));
    for (auto _ : state) {
        const std::vector<Album> shown = model.albums();
        const auto index = model.index();
        benchmark::DoNotOptimize(index);
        if (shown.size() != static_cast<std::size_t>(albumCount))
            state.SkipWithError("the downloaded albums are not all shown");
    }
    state.SetLabel(std::string(rawValue(model.sort())));
}
BENCHMARK(downloadedAlbumsSorted)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void artistsPageFilledFromTheServer(benchmark::State &state)
{
    Library library;
    for (auto _ : state) {
        DownloadedOnly downloadedOnly;
        ArtistsModel model(library.context, &downloadedOnly);
        test::awaitBlocking(model.load());
        const auto index = model.index();
        benchmark::DoNotOptimize(index);
        if (model.rows()->rowCount() != artistCount)
            state.SkipWithError("the artists page does not show every artist");
    }
}
BENCHMARK(artistsPageFilledFromTheServer)->Unit(benchmark::kMillisecond);

void downloadedArtistsSorted(benchmark::State &state)
{
    Library library;
    DownloadedOnly downloadedOnly;
    downloadedOnly.setOn(true);
    ArtistsModel model(library.context, &downloadedOnly);
    for (auto _ : state) {
        const auto index = model.index(); // sorts the downloaded artists, then walks them
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(downloadedArtistsSorted)->Unit(benchmark::kMillisecond);

} // namespace

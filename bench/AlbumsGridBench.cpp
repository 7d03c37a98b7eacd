// The albums grid (AlbumsGrid.qml over an AlbumsModel) at 20 000 albums in an 1100 × 760 window:
// - the first frame after the server's answer: the held answer released, the model's rows reset and
//   the window rendered once (target: under 16 ms);
// - a jump to the end of the grid and back, one frame rendered per jump (target: under 16 ms);
// - the memory in use after scrolling the whole grid, a screenful at a time, with every cover drawn
//   (a loader that paints each cover at the asked size, as a decoded cover takes memory, and keeps
//   it in a memory cache with the session's limits, `coverCacheMB`; goal: under 250 MB resident).
//
// The timed first frame starts when the server's answer is released: the fake server hands over an
// answer it copied before (a real one hands over the list it decoded), so the time is the model's and
// the grid's alone.
//
// Counters: the delegates the grid holds at the end (`delegates`), the slowest of the run's first
// frames (`slowestMs`: the goal holds for every frame, not only the typical one), the process's very
// first showing, untimed (`coldMs`: the first cells of their kind made), and, of the first
// frame's time, the part until the rows are reset (`modelMs`: the answer kept, the shown list, its
// letters, and the cells the reset makes). Between frames the bench does what the application's event
// loop does, deleting the delegates the grid released.
//
// Run on the offscreen platform with the software renderer unless QT_QPA_PLATFORM and
// QT_QUICK_BACKEND say otherwise; build in Release for real figures.
#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelPlatform/async/RunOnWorker.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/artwork/ArtworkMemoryCache.h"
#include "OstrelScreens/library/albums/AlbumsModel.h"
#include "OstrelScreens/library/albums/CompilationList.h"
#include "OstrelScreens/library/context/DownloadedOnly.h"
#include "OstrelUI/artwork/ArtworkLoader.h"
#include "OstrelUI/environment/OstrelEnvironment.h"
#include "bench/BenchOnce.h"
#include "bench/InProcess.h"
#include "tests/screens/library/FakeLibraryDownloads.h"
#include "tests/support/ScriptedMusicServer.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Ostrel_UIPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_ScreensPlugin)

namespace {

using namespace ostrel;
using ostrel::bench::residentMegabytes;

constexpr int albumCount = 20000;

const std::vector<Album> &libraryAlbums()
{
    static const std::vector<Album> albums = [] {
        static const char *const words[] = {"Blue", "Éclair", "Night", "Straße", "Björk", "Café", "Symphony",
                                            "No.",  "Ελένη",  "坂本",  "Live",   "the",   "Zoë",  "Dvořák"};
        constexpr int wordCount = sizeof words / sizeof words[0];
        std::vector<Album> list;
        list.reserve(albumCount);
        for (int i = 0; i < albumCount; ++i) {
            Album album;
            album.id = ItemID::jellyfin("album-" + std::to_string(i));
            album.title = std::string(words[(i * 7) % wordCount]) + " " + words[(i * 13 + 3) % wordCount] + " " +
                          std::to_string(i);
            album.artist = std::string("Artist ") + words[(i / 10) % wordCount];
            album.year = 1960 + i % 60;
            album.setArtwork(Artwork{album.id, "tag-" + std::to_string(i)});
            list.push_back(std::move(album));
        }
        return list;
    }();
    return albums;
}

std::string hexID(int i)
{
    char id[33];
    std::snprintf(id, sizeof id, "%08x%08x%08x%08x", i * 2654435761u, i * 40503u + 7, i ^ 0x5bd1e995, i * 97u);
    return id;
}

// The library's albums as Jellyfin 10.9 answers the albums page's list (its sort name, album artists,
// genres, image tags and user data among members the client does not read); one in forty is by
// "Various Artists".
QByteArray serverAnswer()
{
    std::string body = R"({"Items":[)";
    for (int i = 0; i < albumCount; ++i) {
        const Album &album = libraryAlbums()[std::size_t(i)];
        const std::string artist = i % 40 == 0 ? "Various Artists" : *album.artist;
        body +=
            (i ? "," : "") + std::string(R"({"Name":")") + album.title +
            R"(","ServerId":"6b1f2c0e9d8a4e3fa1b2c3d4e5f60718","Id":")" + hexID(i) + R"(","SortName":")" + album.title +
            R"(","DateCreated":"2023-0)" + std::to_string(1 + i % 9) + R"(-1)" + std::to_string(i % 10) +
            R"(T09:15:41.1234567Z","PremiereDate":"2019-05-03T00:00:00.0000000Z",)" + R"("ProductionYear":)" +
            std::to_string(*album.year) +
            R"(,"ChildCount":12,"IsFolder":true,"Type":"MusicAlbum","Genres":["Rock","Alternative"],"Artists":[")" +
            artist + R"("],"AlbumArtist":")" + artist + R"(","AlbumArtists":[{"Name":")" + artist + R"(","Id":")" +
            hexID(i / 10 + 1) +
            R"("}],"ImageTags":{"Primary":"3f2e1d0c9b8a7f6e5d4c3b2a1f0e9d8c"},"BackdropImageTags":[],)" +
            R"("LocationType":"FileSystem","UserData":{"PlaybackPositionTicks":0,"PlayCount":0,"IsFavorite":false,"Played":false}})";
    }
    body += R"(],"TotalRecordCount":)" + std::to_string(albumCount) + R"(,"StartIndex":0})";
    return QByteArray::fromStdString(body);
}

// Answers every album list with the whole library on a later turn of the event loop, as a network
// reply comes, noting when it handed the answer over (the client's own work starts there).
class AnsweringLoader final : public HttpLoading {
public:
    QCoro::Task<HttpResponse> send(HttpRequest, CancelToken) override
    {
        QTimer reply;
        reply.setSingleShot(true);
        reply.start(0);
        co_await reply;
        answeredAt = std::chrono::steady_clock::now();
        co_return HttpResponse{200, {}, m_body};
    }
    std::unique_ptr<HttpStream> open(HttpRequest, CancelToken) override { return nullptr; }

    std::chrono::steady_clock::time_point answeredAt;

private:
    QByteArray m_body = serverAnswer();
};

// Holds the albums' answer until released, then hands over a list made ready before, as a server hands
// over the list it decoded (the scripted server copies its answer at each call).
class HandingServer final : public test::ScriptedMusicServer {
public:
    // The next answer to "albums name", copied outside the timed part.
    void prepare(const std::vector<Album> &albums) { *m_prepared = std::make_shared<const std::vector<Album>>(albums); }

    QCoro::Task<AlbumList> albums(AlbumSort sort, std::optional<AlbumFilter> filter, CancelToken token = {}) override
    {
        if (filter || sort != AlbumSort::name || !*m_prepared)
            return ScriptedMusicServer::albums(sort, filter, std::move(token));
        // The scripted answer is empty: the call waits for the release and copies nothing.
        return handOver(ScriptedMusicServer::albums(sort, std::nullopt, token), m_prepared);
    }

private:
    using Prepared = std::shared_ptr<AlbumList>;

    // Owns what it touches after the wait (the held call and the prepared list), not the server.
    static QCoro::Task<AlbumList> handOver(QCoro::Task<AlbumList> held, Prepared prepared)
    {
        co_await std::move(held);
        AlbumList answer = *prepared ? std::move(*prepared) : std::make_shared<const std::vector<Album>>();
        prepared->reset();
        co_return answer;
    }

    Prepared m_prepared = std::make_shared<AlbumList>();
};

// Paints every cover at the asked size on the worker pool, as the session's loader decodes a cover
// there, so that a decoded cover takes memory; what it painted it keeps in a memory cache with the
// session's limits and hands over at once, as the session's artwork images do.
class PaintedCovers final : public ArtworkLoader {
public:
    using ArtworkLoader::ArtworkLoader;
    QCoro::Task<std::optional<QImage>> load(Artwork artwork, int pixelSize, CancelToken token) override
    {
        const QString key =
            QString::number(pixelSize) + QLatin1Char('|') + QString::fromStdString(artwork.item.rawValue);
        if (auto kept = memory.find(key))
            co_return kept;
        const auto hue = int(std::hash<std::string>{}(artwork.item.rawValue) % 360);
        auto paint = [pixelSize, hue] {
            QImage image(pixelSize, pixelSize, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(hue, 120, 200));
            return image;
        };
        QImage image = co_await runOnWorker(std::move(paint), token);
        memory.insert(key, image);
        co_return image;
    }
    ArtworkMemoryCache memory{ArtworkMemoryCache::sessionLimits};
};

// What the application's event loop does between frames, the deletion of released delegates included
// (processEvents() outside exec() leaves deleteLater() undone).
void settle(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The window with an albums grid over a model whose server holds its answer until released.
struct GridWindow {
    std::shared_ptr<HandingServer> server = std::make_shared<HandingServer>();
    LibraryContext context =
        LibraryContext::make({.server = server, .downloads = std::make_shared<test::FakeLibraryDownloads>()});
    CompilationList compilations{context};
    DownloadedOnly downloadedOnly;
    std::shared_ptr<AnsweringLoader> loader = std::make_shared<AnsweringLoader>();
    LibraryContext clientContext = LibraryContext::make(
        {.server = std::make_shared<JellyfinServer>(JellyfinServerOptions{.serverURL = QUrl("http://127.0.0.1:8096"),
                                                                          .token = "tok",
                                                                          .userID = "0f1e2d3c4b5a49687766554433221100",
                                                                          .deviceID = "bench",
                                                                          .deviceName = "bench",
                                                                          .appVersion = "1",
                                                                          .loaders = {loader, loader, loader, loader}}),
         .player = nullptr,
         .downloads = std::make_shared<test::FakeLibraryDownloads>(),
         .watch = nullptr,
         .onServerError = {}});
    std::unique_ptr<CompilationList> clientCompilations;
    std::unique_ptr<AlbumsModel> model;
    PaintedCovers covers;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> grid;

    GridWindow()
    {
        server->answer("albums name compilations", std::vector<Album>{});
        engine.addImportPath(QStringLiteral("qrc:/"));
        window.resize(1100, 760);
        // The window's environment exists once the engine has imported the module that registers it.
        QQmlComponent imports(&engine);
        imports.setData("import QtQml\nimport Ostrel.UI\nimport Ostrel.Screens\nQtObject {}\n",
                        QUrl(QStringLiteral("bench:/imports.qml")));
        delete imports.create();
        auto *environment = qobject_cast<OstrelEnvironment *>(
            qmlAttachedPropertiesObject<OstrelEnvironment>(window.contentItem(), true));
        if (!environment)
            qFatal("the window has no environment: %s", qPrintable(imports.errorString()));
        environment->setArtworkLoader(&covers);
        window.show();
    }

    // A new model and grid; the grid's load waits for the held answer.
    void open()
    {
        grid.reset();
        model.reset();
        settle();
        server->answer("albums name", std::vector<Album>{});
        server->prepare(libraryAlbums());
        server->hold("albums name");
        makeGrid(context, compilations);
    }

    // A new model and grid over the Jellyfin client, with a compilation list of their own: the grid's
    // load asks for the albums at once and the loader answers on the next turn of the event loop.
    void openThroughClient()
    {
        grid.reset();
        model.reset();
        clientCompilations.reset();
        settle();
        clientCompilations = std::make_unique<CompilationList>(clientContext);
        makeGrid(clientContext, *clientCompilations);
    }

    void makeGrid(const LibraryContext &from, CompilationList &compilationList)
    {
        model = std::make_unique<AlbumsModel>(from, AlbumsModel::Setup{.filter = std::nullopt,
                                                                       .listsCompilationsFirst = true,
                                                                       .compilationList = &compilationList,
                                                                       .downloadedOnly = &downloadedOnly});
        QQmlComponent component(&engine);
        component.setData(R"(import QtQuick
import Ostrel.Screens
AlbumsGrid { width: 1100; height: 760 })",
                          QUrl(QStringLiteral("bench:/albums.qml")));
        grid.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model.get())}})));
        if (!grid)
            qFatal("cannot make the albums grid: %s", qPrintable(component.errorString()));
        grid->setParentItem(window.contentItem());
        window.grabWindow();
    }

    int delegates() const
    {
        QQuickItem *grid = view();
        auto *content = grid ? grid->property("contentItem").value<QQuickItem *>() : nullptr;
        return content ? int(content->childItems().size()) : 0;
    }

    QQuickItem *view() const
    {
        auto *browse = grid->findChild<QQuickItem *>(QStringLiteral("browseGrid"));
        return browse ? browse->property("grid").value<QQuickItem *>() : nullptr;
    }
};

// Made at first use and dropped before the application object goes (main()).
std::unique_ptr<GridWindow> &gridWindowHolder()
{
    static std::unique_ptr<GridWindow> window;
    return window;
}

GridWindow &gridWindow()
{
    if (!gridWindowHolder())
        gridWindowHolder() = std::make_unique<GridWindow>();
    return *gridWindowHolder();
}

// One showing of the albums: the held answer released, the rows reset and the window rendered once.
struct Showing {
    double frameMs = 0;
    double resetAtMs = 0; // when the rows' reset began
    double rowsAtMs = 0;  // when every row was there (the reset and the cells it makes done)
};

// Opens the grid again (untimed) and times one showing from the answer's release.
Showing showOnce(GridWindow &w, benchmark::State *state)
{
    if (state)
        state->PauseTiming();
    w.open();
    QElapsedTimer timer;
    Showing showing;
    QObject::connect(w.model->rows(), &QAbstractItemModel::modelAboutToBeReset, w.model.get(),
                     [&] { showing.resetAtMs = double(timer.nsecsElapsed()) / 1e6; });
    if (state)
        state->ResumeTiming();
    timer.start();
    w.server->release("albums name");
    while (w.model->rows()->rowCount() < albumCount && timer.elapsed() < 10000)
        QCoreApplication::processEvents();
    showing.rowsAtMs = double(timer.nsecsElapsed()) / 1e6;
    const QImage frame = w.window.grabWindow();
    benchmark::DoNotOptimize(frame.constBits());
    showing.frameMs = double(timer.nsecsElapsed()) / 1e6;
    return showing;
}

void BM_firstFrameAfterAnswer(benchmark::State &state)
{
    GridWindow &w = gridWindow();
    // The process's first showing makes the first cells of their kind (types, fonts, the first
    // textures) and is reported apart (`coldMs`): in the application the pages shown before the
    // albums have paid most of that.
    static const double coldMs = showOnce(w, nullptr).frameMs;
    double rowsMs = 0;
    double resetMs = 0;
    double slowestMs = 0;
    for (auto _ : state) {
        const Showing showing = showOnce(w, &state);
        rowsMs += showing.rowsAtMs;
        resetMs += showing.resetAtMs;
        slowestMs = std::max(slowestMs, showing.frameMs);
    }
    state.counters["coldMs"] = coldMs;
    state.counters["slowestMs"] = slowestMs;
    state.counters["listMs"] = resetMs / double(state.iterations());
    state.counters["rows"] = w.model->rows()->rowCount();
    state.counters["delegates"] = w.delegates();
    state.counters["modelMs"] = rowsMs / double(state.iterations());
}

double processCPUMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// From the server's answer handed to the client to the first frame of the grid, through the Jellyfin
// client, in stages (the mean of the runs, ms): `decodeMs` the answer read and converted to albums on
// the worker pool and handed back to the main thread, `listMs` the shown list with its pinned
// compilations and letters, `rowsMs` the rows' reset and the cells it makes, `frameMs` the frame drawn;
// `cpuMs` the process's CPU time over the whole of it, every thread counted (the client's time).
void BM_answerToFirstFrameThroughClient(benchmark::State &state)
{
    GridWindow &w = gridWindow();
    double decodeMs = 0, listMs = 0, rowsMs = 0, frameMs = 0, cpuMs = 0;
    for (auto _ : state) {
        w.openThroughClient();
        const auto before = w.loader->answeredAt;
        using Clock = std::chrono::steady_clock;
        Clock::time_point kept, reset;
        QObject::connect(w.model.get(), &AlbumsModel::byOrderChanged, w.model.get(), [&] { kept = Clock::now(); });
        QObject::connect(w.model->rows(), &QAbstractItemModel::modelAboutToBeReset, w.model.get(),
                         [&] { reset = Clock::now(); });
        // Waiting sleeps until the next event, so that the main thread's CPU time is its work alone.
        while (w.loader->answeredAt == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double cpuAtAnswer = processCPUMs();
        while (w.model->rows()->rowCount() < albumCount)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const Clock::time_point rows = Clock::now();
        const QImage frame = w.window.grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
        const Clock::time_point drawn = Clock::now();
        cpuMs += processCPUMs() - cpuAtAnswer;
        auto ms = [](Clock::time_point from, Clock::time_point to) {
            return std::chrono::duration<double, std::milli>(to - from).count();
        };
        const Clock::time_point answered = w.loader->answeredAt;
        decodeMs += ms(answered, kept);
        listMs += ms(kept, reset);
        rowsMs += ms(reset, rows);
        frameMs += ms(rows, drawn);
        state.SetIterationTime(ms(answered, drawn) / 1000);
    }
    const auto runs = double(state.iterations());
    state.counters["decodeMs"] = decodeMs / runs;
    state.counters["listMs"] = listMs / runs;
    state.counters["rowsMs"] = rowsMs / runs;
    state.counters["frameMs"] = frameMs / runs;
    state.counters["cpuMs"] = cpuMs / runs;
    state.counters["rows"] = w.model->rows()->rowCount();
}

void BM_jumpToEnd(benchmark::State &state)
{
    GridWindow &w = gridWindow();
    w.open();
    w.server->release("albums name");
    while (w.model->rows()->rowCount() < albumCount)
        QCoreApplication::processEvents();
    QQuickItem *view = w.view();
    bool atEnd = false;
    for (auto _ : state) {
        atEnd = !atEnd;
        QMetaObject::invokeMethod(view, atEnd ? "positionViewAtEnd" : "positionViewAtBeginning");
        const QImage frame = w.window.grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["delegates"] = w.delegates();
}

void BM_scrollTheWholeGridWithCovers(benchmark::State &state)
{
    GridWindow &w = gridWindow();
    for (auto _ : state) {
        w.open();
        w.server->release("albums name");
        while (w.model->rows()->rowCount() < albumCount)
            QCoreApplication::processEvents();
        QQuickItem *view = w.view();
        const double end = view->property("contentHeight").toDouble();
        for (double y = 0; y < end; y += 700) {
            view->setProperty("contentY", y);
            settle(2);
            w.window.grabWindow();
        }
    }
    settle(20);
    state.counters["delegates"] = w.delegates();
    state.counters["coverCacheMB"] = double(w.covers.memory.totalCost()) / (1024.0 * 1024.0);
    state.counters["residentMB"] = residentMegabytes();
}

BENCHMARK(BM_firstFrameAfterAnswer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(ostrel::bench::runs(20));
BENCHMARK(BM_answerToFirstFrameThroughClient)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(ostrel::bench::runs(10));
BENCHMARK(BM_jumpToEnd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_scrollTheWholeGridWithCovers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return ostrel::bench::runScreenBenchmarks(argc, argv, [] { gridWindowHolder().reset(); });
}

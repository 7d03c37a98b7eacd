// The album page of a large album (5 000 tracks, two discs) in an 1100 × 760 window: from the server's
// answer to the first frame that shows the album's rows (target: under a second), everything the main
// thread does on the way: the page's track list, the track table's rows, disc headings and column
// widths, the page's texts, the first rows made and a frame drawn. Then the cost of a change of the
// favourite marks (the rows read them again; nothing is rebuilt).
//
// Run on the offscreen platform with the software renderer unless QT_QPA_PLATFORM and
// QT_QUICK_BACKEND say otherwise.
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/album/AlbumPage.h"
#include "OstrelScreens/library/context/LibraryActions.h"
#include "OstrelUI/table/TrackTableModel.h"
#include "bench/BenchOnce.h"
#include "bench/InProcess.h"
#include "tests/screens/library/FakeLibraryDownloads.h"
#include "tests/support/ScriptedMusicServer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <memory>

// The QML modules are linked in as static plugins; without these imports the engine could not
// resolve Ostrel.Screens at run time.
Q_IMPORT_QML_PLUGIN(Ostrel_UIPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_ScreensPlugin)

namespace {

using namespace ostrel;
using ostrel::bench::waitFor;

const char *const words[] = {"Blue", "Éclair", "Night", "Straße", "Björk", "Café",   "Symphony",
                             "No.",  "Ελένη",  "坂本",  "Live",   "Zoë",   "Dvořák", "Tango"};
// The element count, 14 here; it keeps the indexes in largeAlbum within the array when words are
// added.
constexpr int wordCount = sizeof words / sizeof words[0];

// Needs an even count: half of it is both the disc boundary and the divisor of the numbering, so a
// count of 1 would divide by zero. Of 5000 tracks, index 2499 is disc 1 number 2500 and index 2500
// is disc 2 number 1. Index 3 is titled "Straße No. 3" and lasts 171 seconds.
AlbumDetail largeAlbum(int tracks)
{
    Album album;
    album.id = ItemID::jellyfin("large-album");
    album.title = "The Complete Recordings";
    album.artist = "Various";
    AlbumDetail detail{album, {}};
    for (int i = 0; i < tracks; ++i) {
        Track track;
        track.setID(ItemID::jellyfin("track-" + std::to_string(i)));
        track.setTitle(std::string(words[i % wordCount]) + " " + words[(i * 7) % wordCount] + " " + std::to_string(i));
        track.setArtist(std::string("Artist ") + words[(i / 10) % wordCount]);
        track.setAlbumTitle(album.title);
        track.setAlbumID(album.id);
        track.setDuration(60 + (i * 37) % 600);
        track.setDiscNumber(i < tracks / 2 ? 1 : 2);
        track.setIndexNumber(i % (tracks / 2) + 1);
        track.setPlayCount(i % 9);
        detail.tracks.push_back(std::move(track));
    }
    return detail;
}

// Member order matters: the context is built from the server and downloads, the actions from the
// context, the component from the engine. Pages and screens from open() point into this object, so
// they must be destroyed before it.
struct AlbumWindow {
    std::shared_ptr<test::ScriptedMusicServer> server = std::make_shared<test::ScriptedMusicServer>();
    std::shared_ptr<test::FakeLibraryDownloads> downloads = std::make_shared<test::FakeLibraryDownloads>();
    LibraryContext context = LibraryContext::make(
        {.server = server, .player = nullptr, .downloads = downloads, .watch = nullptr, .onServerError = {}});
    LibraryActions actions{context};
    QQmlEngine engine;
    QQmlComponent component{&engine};
    QQuickWindow window;

    explicit AlbumWindow(int tracks)
    {
        // The key ends in the album's id, so it must match the id in largeAlbum and in the seed
        // that open() makes.
        server->answer("albumDetail large-album", largeAlbum(tracks));
        engine.addImportPath(QStringLiteral("qrc:/"));
        component.setData(R"(import QtQuick
import Ostrel.Screens
AlbumScreen { width: 1100; height: 760 })",
                          QUrl(QStringLiteral("bench:/album.qml")));
        // A QML error also ends the loading, so it passes here and is reported by open(), where
        // creation gives null.
        waitFor([&] { return !component.isLoading(); }, 10000);
        window.resize(1100, 760);
        window.show();
    }

    // A new page, its screen shown; the server's answer held.
    std::pair<std::unique_ptr<AlbumPage>, std::unique_ptr<QQuickItem>> open()
    {
        // Held before the page exists, so its request cannot be answered before the caller starts
        // its timer.
        server->hold("albumDetail large-album");
        Album seed;
        seed.id = ItemID::jellyfin("large-album");
        seed.title = "The Complete Recordings";
        auto page = std::make_unique<AlbumPage>(seed, context);
        // The page and actions go in as plain pointers and stay owned by C++. As initial
        // properties they are set before creation completes, so the screen's bindings do not first
        // run without them.
        std::unique_ptr<QQuickItem> screen(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("page"), QVariant::fromValue(page.get())},
                                                   {QStringLiteral("actions"), QVariant::fromValue(&actions)}})));
        if (!screen)
            qFatal("cannot make the album page: %s", qPrintable(component.errorString()));
        // Only places the screen in the window's visual tree; the unique_ptr still owns it.
        screen->setParentItem(window.contentItem());
        waitFor([&] { return server->waitingCount("albumDetail large-album") > 0; });
        // A pair destroys its second member first, so the screen goes before the page it points
        // to.
        return {std::move(page), std::move(screen)};
    }

    // Goes from the albumTracks item through its table property to the model, giving null when a
    // step is absent, so callers can poll it while the screen is still being built.
    static TrackTableModel *tableModel(QQuickItem *screen)
    {
        auto *table = screen->findChild<QQuickItem *>(QStringLiteral("albumTracks"));
        QObject *inner = table ? table->property("table").value<QObject *>() : nullptr;
        return inner ? inner->property("trackTableModel").value<TrackTableModel *>() : nullptr;
    }
};

void BM_albumPageFirstRows(benchmark::State &state)
{
    const auto tracks = int(state.range(0));
    AlbumWindow album(tracks);
    for (auto _ : state) {
        auto [page, screen] = album.open();
        QElapsedTimer timer;
        timer.start();
        album.server->release("albumDetail large-album");
        const bool shown = waitFor([&] {
            TrackTableModel *model = AlbumWindow::tableModel(screen.get());
            return model && model->count() >= tracks;
        });
        // Renders and reads back a frame before returning, so drawing it counts in the time taken
        // on the next line.
        const QImage frame = album.window.grabWindow();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(frame.constBits());
        if (!shown) {
            state.SkipWithError("the album's rows never showed");
            return;
        }
        // Only the span from the release to the drawn frame is reported; making the page and
        // tearing it down stay out.
        state.SetIterationTime(seconds);
        // The screen must go before the page it points to. Events the teardown leaves are then
        // processed here, not in the next timed span.
        screen.reset();
        page.reset();
        QCoreApplication::processEvents();
    }
}

void BM_favouriteMarkChange(benchmark::State &state)
{
    const auto tracks = int(state.range(0));
    AlbumWindow album(tracks);
    auto [page, screen] = album.open();
    album.server->release("albumDetail large-album");
    // Opening the page and filling its rows happen before the loop, so they are not measured.
    waitFor([&] {
        TrackTableModel *model = AlbumWindow::tableModel(screen.get());
        return model && model->count() >= tracks;
    });
    for (auto _ : state) {
        album.actions.downloadsChanged(); // the marks' revision moves
        // The time of an iteration includes drawing this whole frame, not just the marks being
        // read again.
        const QImage frame = album.window.grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
    }
}

// Manual time is what makes SetIterationTime count; the benchmark below uses the library's own
// clock instead.
BENCHMARK(BM_albumPageFirstRows)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(ostrel::bench::runs(3));
BENCHMARK(BM_favouriteMarkChange)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Needs no beforeExit: each AlbumWindow is local to its benchmark, so its window is gone
    // before the application object.
    return ostrel::bench::runScreenBenchmarks(argc, argv);
}

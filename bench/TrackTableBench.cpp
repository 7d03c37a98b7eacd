// The track table at 20 000 rows: building and sorting the rows on each column (target: under 50 ms
// each, sort keys included), a type-to-select match over all rows, and the frame time of an
// 1100 × 760 window showing the table, scrolled by 28 and by 1 000 points, one frame rendered
// synchronously per iteration (target: under 8 ms), with the delegates made and the memory in use.
//
// Run on the offscreen platform with the software renderer unless QT_QPA_PLATFORM and
// QT_QUICK_BACKEND say otherwise.
#include "OstrelCore/library/TypeSelectBuffer.h"
#include "OstrelUI/table/TrackTableModel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "bench/InProcess.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <unistd.h>

// Refers to the statically linked plugin, so that the linker keeps it and the engine can resolve
// "import Ostrel.UI". The macro has to stand outside any namespace.
Q_IMPORT_QML_PLUGIN(Ostrel_UIPlugin)

namespace {

using namespace ostrel;
using ostrel::bench::residentMegabytes;

constexpr std::size_t trackCount = 20000;

// Tracks shaped like a large library's: accented and non-Latin titles, shared artists and albums,
// some fields missing.
const std::vector<Track> &libraryTracks()
{
    static const std::vector<Track> tracks = [] {
        static const char *const words[] = {"Blue",  "Éclair", "Night", "Straße", "Björk",      "Café",  "Symphony",
                                            "No.",   "Ελένη",  "坂本",  "Live",   "Remastered", "Zoë",   "Dvořák",
                                            "Tango", "9",      "10",    "Love",   "Sale",       "Ólafur"};
        constexpr std::size_t wordCount = sizeof words / sizeof words[0];
        // The fixed seed makes the library identical on every run. Each draw advances this one
        // state, so adding, removing or moving a call to next() changes all the values drawn after
        // it.
        uint64_t state = 0x9E3779B97F4A7C15ull;
        const auto next = [&state] {
            // Overflow wraps at 2^64 by design. Only the upper 31 bits are returned, because the
            // low ones repeat in short cycles and the small remainders below depend on them.
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<uint32_t>(state >> 33);
        };
        // Joins the words with single blanks; the first gets none before it.
        const auto phrase = [&](uint32_t length) {
            std::string text;
            for (uint32_t w = 0; w < length; ++w)
                text += (w ? " " : "") + std::string(words[next() % wordCount]);
            return text;
        };
        std::vector<Track> list;
        list.reserve(trackCount);
        // About a tenth of the tracks have no album title, a fifth no year and a third no
        // last-played date, so sorting on those columns also meets absent values.
        for (std::size_t i = 0; i < trackCount; ++i) {
            Track track;
            track.setID(ItemID::jellyfin("track-" + std::to_string(i)));
            track.setTitle(phrase(1 + next() % 4));
            track.setArtist("Artist " + phrase(1 + next() % 2));
            if (next() % 10 != 0)
                track.setAlbumTitle(phrase(1 + next() % 3));
            // Years run from 1950 to 2024.
            if (next() % 5 != 0)
                track.setYear(1950 + next() % 75);
            track.setGenres(std::vector<std::string>{next() % 2 ? "Jazz" : "Électronique"});
            track.setDuration(60 + next() % 600);
            track.setPlayCount(next() % 40);
            if (next() % 3 != 0)
                track.setLastPlayed(Date{double(next() % 100000000)});
            track.setFormat(AudioFormat{.codec = next() % 2 ? "flac" : "aac",
                                        .bitDepth = 16,
                                        .sampleRate = 44100,
                                        .bitrate = 256000,
                                        .isLossless = false});
            track.setIsFavourite(next() % 7 == 0);
            track.setIndexNumber(int64_t(i % 12 + 1));
            list.push_back(std::move(track));
        }
        return list;
    }();
    return tracks;
}

// Both are empty, so the rows are built from the plain track list, without disc groups or blocks.
const std::optional<std::vector<DiscGroup>> noSections;
const std::optional<std::vector<TrackTableBlock>> noBlocks;

void BM_buildAndSortRows(benchmark::State &state)
{
    // The argument is the column's number, which the registration below runs from 0 to the last
    // column.
    const auto column = TrackColumn(state.range(0));
    const std::vector<Track> &tracks = libraryTracks();
    for (auto _ : state) {
        // The keys object is made afresh in each iteration; keeping one across iterations could
        // hide the cost of making the keys.
        TrackSortKeys keys(tracks);
        TrackRows rows = TrackRows::build({tracks, noSections, noBlocks, {column, true}}, keys);
        benchmark::DoNotOptimize(rows.items.data());
    }
    state.SetLabel(std::string(rawValue(column)));
}

void BM_typeSelectMatch(benchmark::State &state)
{
    TrackTableModel model;
    // A copy, because the shared library is constant and used by the other benchmarks.
    std::vector<Track> tracks = libraryTracks();
    tracks.back().setTitle("Zzyzx Road"); // the only match, in the last row
    model.setTracks(std::move(tracks));
    model.applyNow();
    for (auto _ : state) {
        // No generated title begins with "zzy", as the only word with a Z is "Zoë". The search
        // therefore starts at row 0 and has to ask for the key of every row before it succeeds,
        // which is the longest case.
        const std::optional<int64_t> row = TypeSelectBuffer::firstMatch(
            "zzy", 0, model.typeSelectCount(), [&](int64_t r) { return model.typeSelectKey(r); });
        benchmark::DoNotOptimize(row);
    }
}

// The window with the table, made once.
struct TableWindow {
    // Members are destroyed in reverse order, so the table goes first, then the window, and the
    // engine that made the table last. Keep the engine at the top.
    QQmlEngine engine;
    QQuickWindow window;
    // Owns the table: setParentItem below only places it in the window's scene and passes no
    // ownership.
    std::unique_ptr<QQuickItem> table;
    // This and the list are borrowed from the table's properties and are valid only as long as the
    // table is.
    TrackTableModel *model = nullptr;
    QQuickItem *list = nullptr;

    TableWindow()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(R"(import QtQuick
import Ostrel.UI
OstrelTrackTable {
    width: 1100; height: 760
    defaultColumns: ["number", "title", "artist", "album", "year", "time", "plays", "favourite"]
})",
                          QUrl(QStringLiteral("bench:/table.qml")));
        QElapsedTimer waited;
        waited.start();
        // Loading may finish asynchronously, so events are processed until it does, for ten
        // seconds at most. If the component is still not ready, create() gives null and the run
        // stops with its error text.
        while (component.isLoading() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        table.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!table)
            qFatal("cannot make the table: %s", qPrintable(component.errorString()));
        model = table->property("trackTableModel").value<TrackTableModel *>();
        list = table->property("list").value<QQuickItem *>();
        // The tracks are set and applied before the window is shown, so the first frame already
        // has rows to draw.
        model->setTracks(libraryTracks());
        model->applyNow();
        window.resize(1100, 760);
        table->setParentItem(window.contentItem());
        window.show();
        // Renders one frame now, which keeps the costs of a first frame out of the measured loop.
        window.grabWindow();
    }
    int delegates() const
    {
        // The view's row items are children of its contentItem; any other child there is counted
        // too.
        auto *content = list->property("contentItem").value<QQuickItem *>();
        return content ? int(content->childItems().size()) : 0;
    }
};

// Made on first use and gone before the application object (a window outliving it fails at exit).
std::unique_ptr<TableWindow> &tableWindowSlot()
{
    // Returned by reference so that main can empty the slot, which a static held inside
    // tableWindow() would not allow.
    static std::unique_ptr<TableWindow> slot;
    return slot;
}

TableWindow &tableWindow()
{
    std::unique_ptr<TableWindow> &slot = tableWindowSlot();
    if (!slot)
        slot = std::make_unique<TableWindow>();
    return *slot;
}

void BM_frameAfterScroll(benchmark::State &state)
{
    TableWindow &w = tableWindow();
    const double step = double(state.range(0));
    // The largest contentY at which the rows still fill the 760-point viewport. Once a step passes
    // it, scrolling starts again at the top, so any number of iterations shows real rows.
    const double limit = w.model->contentHeight() - 760;
    double y = 0;
    for (auto _ : state) {
        y += step;
        if (y > limit)
            y = 0;
        // Set directly, without a flick or animation, so every iteration moves by exactly one
        // step.
        w.list->setProperty("contentY", y);
        // Changing contentY by itself only schedules a repaint; the grab renders the frame and
        // reads it back before returning, which puts all of it inside the iteration.
        const QImage frame = w.window.grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
    }
    // Read once after the loop, so both counters show the state after the last scroll and cost the
    // frames nothing.
    state.counters["delegates"] = w.delegates();
    state.counters["residentMB"] = residentMegabytes();
}

// DenseRange includes its upper end, hence the minus one.
BENCHMARK(BM_buildAndSortRows)->DenseRange(0, int(trackColumns::count) - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_typeSelectMatch)->Unit(benchmark::kMillisecond);
// Wall-clock time, so that rendering done off the main thread counts towards the frame.
BENCHMARK(BM_frameAfterScroll)->Arg(28)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The callback destroys the window while the application object still exists. If a filter left
    // the frame benchmark out, the slot is empty and the reset does nothing.
    return ostrel::bench::runScreenBenchmarks(argc, argv, [] { tableWindowSlot().reset(); });
}

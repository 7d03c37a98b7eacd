// The playlist editor of a 5 000-entry playlist in an 1100 × 760 window, over the playlist's page:
// - from "Edit Playlist…" to the first frame of the editor with its rows (target: under a second), with
//   the resident memory on the page and in the editor (target: under 100 MB more than the page);
// - one removal: from the call to the next frame, the rows it touches gone (the others stay);
// - one move of a row ten places down, the same way.
//
// Run on the offscreen platform with the software renderer unless QT_QPA_PLATFORM and
// QT_QUICK_BACKEND say otherwise.
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/playlist/PlaylistModel.h"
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

// Builds a playlist page in a real window over a scripted server, then times what happens between
// a call on its model and the next rendered frame. PlaylistWindow holds the server, QML engine,
// window, model and page, and its constructor returns only once the entries are loaded and
// editable. The benchmarks drive the PlaylistModel directly, find the editor's rows through the
// QML tree and force a frame with grabWindow. Server answers must be scripted before the call that
// asks for them. The two plugin imports link the QML modules that the page's import lines name.
Q_IMPORT_QML_PLUGIN(Ostrel_UIPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_ScreensPlugin)

namespace {

using namespace ostrel;
using ostrel::bench::residentMegabytes;
using ostrel::bench::waitFor;

// Accented Latin, Greek and Japanese words make the text layout deal with more than plain ASCII.
const char *const words[] = {"Blue", "Éclair", "Night", "Straße", "Björk", "Café",   "Symphony",
                             "No.",  "Ελένη",  "坂本",  "Live",   "Zoë",   "Dvořák", "Tango"};
constexpr int wordCount = sizeof words / sizeof words[0];

// Entries "e0" … holding tracks of forty albums, some tracks standing in the list more than once.
std::vector<PlaylistEntry> longPlaylist(int count)
{
    std::vector<PlaylistEntry> entries;
    for (int i = 0; i < count; ++i) {
        // The tail of the list repeats tracks from its start: with 5000 entries the modulus is
        // 4501, so entries 4501 to 4999 hold tracks 0 to 498 again. The entry ids stay unique,
        // which is what removals and moves go by.
        const int number = i % (count * 9 / 10 + 1);
        Track track;
        track.setID(ItemID::jellyfin("track-" + std::to_string(number)));
        track.setTitle(std::string(words[number % wordCount]) + " " + words[(number * 7) % wordCount] + " " +
                       std::to_string(number));
        track.setArtist(std::string("Artist ") + words[(number / 10) % wordCount]);
        track.setAlbumTitle(std::string("Album ") + std::to_string(number % 40));
        track.setAlbumID(ItemID::jellyfin("album-" + std::to_string(number % 40)));
        // Spreads the durations from 60 to 659; track 20 gets 60 + 740 % 600 = 200.
        track.setDuration(60 + (number * 37) % 600);
        entries.push_back(PlaylistEntry{"e" + std::to_string(i), std::move(track)});
    }
    return entries;
}

// The playlist's page in its window (the sidebar's shell, as on the desktop), loaded.
struct PlaylistWindow {
    std::shared_ptr<test::ScriptedMusicServer> server = std::make_shared<test::ScriptedMusicServer>();
    std::shared_ptr<test::FakeLibraryDownloads> downloads = std::make_shared<test::FakeLibraryDownloads>();
    // Built from server and downloads, so it must stay declared after them: members are
    // initialised in declaration order.
    LibraryContext context = LibraryContext::make(
        {.server = server, .player = nullptr, .downloads = downloads, .watch = nullptr, .onServerError = {}});
    std::vector<PlaylistEntry> entries;
    QQmlEngine engine;
    QQmlComponent component{&engine};
    QQuickWindow window;
    std::unique_ptr<PlaylistModel> model;
    std::unique_ptr<QQuickItem> screen;

    explicit PlaylistWindow(int count) : entries(longPlaylist(count))
    {
        // Has to be scripted before the model exists, since the wait below depends on these
        // entries arriving.
        server->answer("playlistEntries p", entries);
        engine.addImportPath(QStringLiteral("qrc:/"));
        component.setData(R"(import QtQuick
import Ostrel.UI
import Ostrel.Screens
PlaylistScreen {
    width: 1100; height: 760
    OstrelEnvironment.shell: OstrelShell.sidebar
})",
                          QUrl(QStringLiteral("bench:/playlist.qml")));
        waitFor([&] { return !component.isLoading(); }, 10000);
        window.resize(1100, 760);
        window.show();
        Playlist seed;
        seed.id = ItemID::jellyfin("p");
        seed.name = "Long Drive Home";
        model = std::make_unique<PlaylistModel>(seed, context);
        // The model goes in as an initial property so that the page's bindings find it when they
        // are first evaluated.
        screen.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model.get())}})));
        if (!screen)
            qFatal("cannot make the playlist page: %s", qPrintable(component.errorString()));
        // Sets only the visual parent; the unique_ptr still owns the page.
        screen->setParentItem(window.contentItem());
        if (!waitFor([&] { return model->entryCount() == count && model->canEditEntries(); }))
            qFatal("the playlist's page never loaded");
        // Draws the page once here, so its first frame is not charged to the first timed run.
        window.grabWindow();
    }
    // The page goes before the model it shows, and both before the window and engine, which are
    // still alive while the queued events run.
    ~PlaylistWindow()
    {
        screen.reset();
        model.reset();
        QCoreApplication::processEvents();
    }

    // Returns null until the editor's table exists, so callers poll it and look it up afresh each
    // time.
    TrackTableModel *editorRows() const
    {
        auto *table = screen->findChild<QQuickItem *>(QStringLiteral("editTable"));
        return table ? table->property("trackTableModel").value<TrackTableModel *>() : nullptr;
    }
    // Waits until the model's changes have landed.
    bool settled() const
    {
        // False when the wait runs out with a change still pending.
        return waitFor([&] { return !model->isChanging(); });
    }
};

void BM_playlistEditorFirstRows(benchmark::State &state)
{
    const auto count = int(state.range(0));
    PlaylistWindow playlist(count);
    double page = 0;
    double editor = 0;
    for (auto _ : state) {
        page = residentMegabytes();
        QElapsedTimer timer;
        timer.start();
        playlist.model->startEditing();
        const bool shown = waitFor([&] {
            TrackTableModel *rows = playlist.editorRows();
            return rows && rows->count() == count;
        });
        // Renders the new rows before the clock is read, so the time covers drawing them and not
        // just filling the table model.
        const QImage frame = playlist.window.grabWindow();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(frame.constBits());
        if (!shown) {
            state.SkipWithError("the editor's rows never showed");
            return;
        }
        state.SetIterationTime(seconds);
        editor = residentMegabytes();
        // Closing the editor and drawing the page again happen after the time is taken, and bring
        // the next run back to the page for its memory baseline.
        playlist.model->stopEditing();
        waitFor([&] { return !playlist.model->isEditing(); });
        playlist.window.grabWindow();
    }
    // The counters hold the last run's readings, not a mean.
    state.counters["pageMB"] = page;
    state.counters["editorMB"] = editor;
    state.counters["addedMB"] = editor - page;
}

// One change in the open editor, from the call to the next frame; the server's answers come at once.
void editorChange(benchmark::State &state, bool removes)
{
    const auto count = int(state.range(0));
    PlaylistWindow playlist(count);
    playlist.model->startEditing();
    waitFor([&] {
        TrackTableModel *rows = playlist.editorRows();
        return rows && rows->count() == count;
    });
    playlist.window.grabWindow();
    // Follows the server's list from one iteration to the next, so the ids scripted below match
    // the rows in the editor.
    std::vector<PlaylistEntry> now = playlist.entries;
    int resets = 0;
    // Connected after the editor has filled, so only resets caused by the changes count.
    QObject::connect(playlist.editorRows(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    for (auto _ : state) {
        state.PauseTiming();
        // Works in the middle of the list. A move needs at + 11 to stay within it, so at least 21
        // entries.
        const int at = int(now.size()) / 2;
        std::vector<PlaylistEntry> after = now;
        if (removes) {
            playlist.server->succeed("removeFromPlaylist p " + now[std::size_t(at)].id);
            after.erase(after.begin() + at);
        } else {
            playlist.server->succeed("movePlaylistEntry p " + now[std::size_t(at)].id + " " + std::to_string(at + 10));
            // Shifts ten entries up by one and puts the moved one after them. With at = 2500,
            // entries 2501 to 2510 land on 2500 to 2509 and the moved one on 2510, the index
            // scripted above. moveRows gets 2511, the gap to insert before, counted while the row
            // is still in its old place.
            std::rotate(after.begin() + at, after.begin() + at + 1, after.begin() + at + 11);
        }
        playlist.server->answer("playlistEntries p", after);
        state.ResumeTiming();
        if (removes)
            playlist.model->removeRows({at});
        else
            playlist.model->moveRows({at}, at + 11);
        benchmark::DoNotOptimize(playlist.window.grabWindow().constBits());
        state.PauseTiming();
        // Waiting for the change to finish is untimed, but the next iteration must start from a
        // settled list.
        if (!playlist.settled() || playlist.model->entryCount() != int(after.size())) {
            state.SkipWithError("the change did not land");
            return;
        }
        now = std::move(after);
        state.ResumeTiming();
    }
    // A total over all iterations; zero means no change reset the whole table model.
    state.counters["resets"] = resets;
}

void BM_playlistEditorRemoval(benchmark::State &state)
{
    editorChange(state, true);
}

void BM_playlistEditorMove(benchmark::State &state)
{
    editorChange(state, false);
}

BENCHMARK(BM_playlistEditorFirstRows)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(ostrel::bench::runs(3));
// Each removal shortens the list by one, so the fixed iteration count also fixes how far it
// shrinks.
BENCHMARK(BM_playlistEditorRemoval)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(ostrel::bench::runs(20));
BENCHMARK(BM_playlistEditorMove)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(ostrel::bench::runs(20));

} // namespace

int main(int argc, char **argv)
{
    return ostrel::bench::runScreenBenchmarks(argc, argv);
}

// The playlist editor of a 5 000-entry playlist in an 1100 × 760 window: from "Edit Playlist…" (the
// model's edit mode) to the first frame that shows the editor's rows (target: under a second), with the
// rows made and the memory in use beside the playlist page's own (target: under 100 MB more); then one
// move (an entry from near the end to the top) and one removal, each to the next frame drawn (the rows
// move or go; nothing is rebuilt), the server's answers given at once.
//
// Run on the offscreen platform with the software renderer unless QT_QPA_PLATFORM and
// QT_QUICK_BACKEND say otherwise.
#include "OstrelCore/library/PlaylistReorder.h"
#include "OstrelPlayback/Player.h"
#include "OstrelScreens/library/playlist/PlaylistModel.h"
#include "OstrelUI/table/TrackTableModel.h"
#include "bench/BenchOnce.h"
#include "tests/screens/library/FakeLibraryDownloads.h"
#include "tests/support/ScriptedMusicServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Ostrel_UIPlugin)
Q_IMPORT_QML_PLUGIN(Ostrel_ScreensPlugin)

namespace {

using namespace ostrel;

constexpr int entryCount = 5000;

const char *const words[] = {"Blue", "Éclair", "Night", "Straße", "Björk", "Café",   "Symphony",
                             "No.",  "Ελένη",  "坂本",  "Live",   "Zoë",   "Dvořák", "Tango"};
constexpr int wordCount = sizeof words / sizeof words[0];

std::vector<PlaylistEntry> longPlaylist(int count)
{
    std::vector<PlaylistEntry> entries;
    entries.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        Track track;
        track.setID(ItemID::jellyfin("track-" + std::to_string(i)));
        track.setTitle(std::string(words[i % wordCount]) + " " + words[(i * 7) % wordCount] + " " + std::to_string(i));
        track.setArtist(std::string("Artist ") + words[(i / 10) % wordCount]);
        track.setAlbumTitle(std::string("Album ") + words[(i / 12) % wordCount]);
        track.setAlbumID(ItemID::jellyfin("album-" + std::to_string(i / 12)));
        track.setDuration(60 + (i * 37) % 600);
        track.setPlayCount(i % 9);
        entries.push_back(PlaylistEntry{"entry-" + std::to_string(i), std::move(track)});
    }
    return entries;
}

bool waitFor(const std::function<bool()> &done, int milliseconds = 60000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// The playlist page of the long playlist, loaded and drawn.
struct PlaylistWindow {
    std::shared_ptr<test::ScriptedMusicServer> server = std::make_shared<test::ScriptedMusicServer>();
    std::shared_ptr<test::FakeLibraryDownloads> downloads = std::make_shared<test::FakeLibraryDownloads>();
    LibraryContext context = LibraryContext::make(
        {.server = server, .player = nullptr, .downloads = downloads, .watch = nullptr, .onServerError = {}});
    QQmlEngine engine;
    QQmlComponent component{&engine};
    QQuickWindow window;
    std::unique_ptr<PlaylistModel> model;
    std::unique_ptr<QQuickItem> screen;

    PlaylistWindow()
    {
        server->answer("playlistEntries long", longPlaylist(entryCount));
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
        seed.id = ItemID::jellyfin("long");
        seed.name = "Everything";
        model = std::make_unique<PlaylistModel>(seed, context);
        screen.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model.get())}})));
        if (!screen)
            qFatal("cannot make the playlist page: %s", qPrintable(component.errorString()));
        screen->setParentItem(window.contentItem());
        if (!waitFor([&] { return model->entryCount() == entryCount && table("playlistTable"); }))
            qFatal("the playlist's entries never showed");
        window.grabWindow();
    }

    // The track table model of the table named `name` on the page, when it is there.
    TrackTableModel *table(const char *name) const
    {
        auto *item = screen->findChild<QQuickItem *>(QString::fromUtf8(name));
        if (!item)
            return nullptr;
        if (auto *model = item->property("trackTableModel").value<TrackTableModel *>())
            return model;
        QObject *inner = item->property("table").value<QObject *>();
        return inner ? inner->property("trackTableModel").value<TrackTableModel *>() : nullptr;
    }
    // The row delegates the editor's table has made.
    int editorRows() const
    {
        auto *item = screen->findChild<QQuickItem *>(QStringLiteral("editTable"));
        auto *list = item ? item->property("list").value<QQuickItem *>() : nullptr;
        auto *content = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
        return content ? int(content->childItems().size()) : 0;
    }
    bool editorShows() const
    {
        TrackTableModel *editor = table("editTable");
        return editor && editor->count() == model->entryCount() && editorRows() > 0;
    }
    void openEditor()
    {
        model->startEditing();
        if (!waitFor([&] { return editorShows(); }))
            qFatal("the editor's rows never showed");
        window.grabWindow();
    }
    void closeEditor()
    {
        server->answer("playlistEntries long", model->fetched());
        model->stopEditing();
        waitFor([&] { return !model->isEditing() && !model->isChanging(); });
        QCoreApplication::processEvents();
    }
};

// The one window the benchmarks share, made at first use and gone before the application object (its
// items read the application's fonts as they go).
std::unique_ptr<PlaylistWindow> sharedWindow;

PlaylistWindow &playlistWindow()
{
    if (!sharedWindow)
        sharedWindow = std::make_unique<PlaylistWindow>();
    return *sharedWindow;
}

void BM_editorFirstRows(benchmark::State &state)
{
    PlaylistWindow &w = playlistWindow();
    const double pageMegabytes = residentMegabytes();
    double editorMegabytes = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        w.model->startEditing();
        const bool shown = waitFor([&] { return w.editorShows(); });
        const QImage frame = w.window.grabWindow();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(frame.constBits());
        if (!shown) {
            state.SkipWithError("the editor's rows never showed");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["rowsMade"] = w.editorRows();
        editorMegabytes = std::max(editorMegabytes, residentMegabytes());
        w.closeEditor();
    }
    state.counters["pageMB"] = pageMegabytes;
    state.counters["editorMB"] = editorMegabytes;
    state.counters["moreThanPageMB"] = editorMegabytes - pageMegabytes;
}

// One entry change in the open editor, to the next frame. The server takes it at once, and its
// entries afterwards are the list the change shows (scripted beforehand: the change is sent and its
// entries fetched before it returns).
struct Change {
    std::vector<std::string> keys;    // the requests it sends
    std::vector<PlaylistEntry> after; // the list it shows
    std::function<void(PlaylistModel &)> run;
};

void editorChange(benchmark::State &state, const std::function<Change(const PlaylistModel &)> &next)
{
    PlaylistWindow &w = playlistWindow();
    w.openEditor();
    for (auto _ : state) {
        Change change = next(*w.model);
        for (const std::string &key : change.keys)
            w.server->succeed(key);
        w.server->answer("playlistEntries long", change.after);
        QElapsedTimer timer;
        timer.start();
        change.run(*w.model);
        const QImage frame = w.window.grabWindow();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(frame.constBits());
        state.SetIterationTime(seconds);
        waitFor([&] { return !w.model->isChanging(); });
    }
    state.counters["rowsMade"] = w.editorRows();
    state.counters["residentMB"] = residentMegabytes();
    w.closeEditor();
}

void BM_editorMove(benchmark::State &state)
{
    editorChange(state, [](const PlaylistModel &model) {
        const int64_t from = int64_t(model.fetched().size()) - 10;
        PlaylistReorder reorder(model.fetched(), {from}, 0);
        Change change{{}, std::move(reorder.order), [from](PlaylistModel &m) { m.move({from}, 0); }};
        for (const PlaylistMove &move : reorder.moves)
            change.keys.push_back("movePlaylistEntry long " + move.entry + " " + std::to_string(move.index));
        return change;
    });
}

void BM_editorRemove(benchmark::State &state)
{
    editorChange(state, [](const PlaylistModel &model) {
        std::vector<PlaylistEntry> after = model.fetched();
        const std::string removed = after[100].id;
        after.erase(after.begin() + 100);
        return Change{
            {"removeFromPlaylist long " + removed}, std::move(after), [](PlaylistModel &m) { m.remove({100}); }};
    });
}

BENCHMARK(BM_editorFirstRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(ostrel::bench::runs(3));
BENCHMARK(BM_editorMove)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(ostrel::bench::runs(20));
BENCHMARK(BM_editorRemove)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(ostrel::bench::runs(20));

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sharedWindow.reset();
    return 0;
}

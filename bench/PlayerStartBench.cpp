// The client side of starting playback: from play() of a 5 000-track queue to the engine's load, with
// the server's answer already given (a scripted server, a fake engine, fake stores).
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelPlayback/Player.h"
#include "tests/playback/PlayerFakes.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/FakeAudioEngine.h"
#include "tests/support/ScriptedMusicServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace ostrel;

namespace {

void playToLoad(benchmark::State &state)
{
    const int count = int(state.range(0));
    QTemporaryDir folder;
    auto engine = std::make_shared<test::FakeAudioEngine>();
    auto server = std::make_shared<test::ScriptedMusicServer>();
    std::vector<Track> tracks;
    for (int i = 0; i < count; ++i)
        tracks.push_back(test::track(i + 1));
    server->answer("playbackPlan t1", test::plan(tracks.front()));
    // What the Player asks once the first entry plays (outside the figure): the lyrics of the first
    // track and the plans of the two after it, which the planning pass hands to the engine.
    server->answer("lyrics t1", std::optional<Lyrics>());
    server->answer("playbackPlan t2", test::plan(tracks[1]));
    server->answer("playbackPlan t3", test::plan(tracks[2]));

    Player::Services services;
    services.engine = engine;
    services.server = server;
    services.downloads = std::make_shared<test::FakeDownloads>(folder.path());
    services.streamCache = std::make_shared<test::FakeStreamCache>(folder.path());
    services.outbox = std::make_shared<test::FakeOutbox>();
    services.history = std::make_shared<test::FakeHistory>();
    services.network = std::make_shared<test::FakeNetwork>();
    services.defaults = std::make_shared<MemorySettingsStore>();
    services.tickClock = std::make_shared<ManualClock>();
    auto player = std::make_unique<Player>(std::move(services));

    for (auto _ : state) {
        state.PauseTiming();
        engine->clearCommands();
        std::vector<Track> given = tracks; // the caller's list, handed over
        state.ResumeTiming();
        test::awaitBlocking(player->play(std::move(given), 0, false, PlayContext{"Album"}, false));
        if (engine->commands().empty() || !engine->commands().front().starts_with("load "))
            state.SkipWithError("the engine was not loaded");
        state.PauseTiming();
        QCoreApplication::processEvents(); // the planning pass that follows is not part of the figure
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    player.reset();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(); // its loops end on the next turns
}
BENCHMARK(playToLoad)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

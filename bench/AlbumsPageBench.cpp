// The Albums page of a large library as a person meets it, on the real application against the fake
// Jellyfin on 127.0.0.1 with 20 000 albums: signed in, the home page shown (its loads still running),
// from the click on "Albums" in the sidebar to the page's first albums shown (`clickToFirstAlbum`).
// A second figure clicks once the home page's loads have ended (`clickToFirstAlbumSettled`).
//
// The fake answers as a server that keeps a library in memory: the album list is written once and sent
// as is, each cover is one JPEG of 600 × 600. "Shown" is when the album's cell appears in the
// accessibility tree, looked for every 50 ms. It needs an X display, a session bus with the AT-SPI bus
// and a Secret Service on it: bench/with-desktop gives it a private one. OSTREL_BENCH_APP names another
// build of the application to measure (an earlier one, for figures side by side). With
// OSTREL_BENCH_TRACE set, each run prints every request the fake received (milliseconds from the click,
// the time the fake took to answer it, the path and query) to standard error.
#include "bench/AppBenchSupport.h"
#include "bench/BenchOnce.h"
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace ostrel::test;
using namespace ostrel::bench;

namespace {

const Control homeHeading = Control::named("heading", "Music");
const Control firstAlbums = Control::matching("push button", "^Album 2\\b");

constexpr int libraryAlbumCount = 20000;

const bool tracing = std::getenv("OSTREL_BENCH_TRACE") != nullptr;

// Signs in to the big library and clicks "Albums" once the home page shows (after `settle` more);
// the time is from the click to the first albums shown.
void clickToAlbums(benchmark::State &state, std::chrono::milliseconds settle, const char *title)
{
    SignInServer server;
    auto trace = tracing ? std::make_shared<RequestTrace>() : nullptr;
    serveLibrary(server, libraryAlbumCount, AlbumFields::withArtistsAndGenres, trace);
    ScreenDriver screen;
    if (!startDriver(state, screen))
        return;
    for (auto _ : state) {
        if (!step(state, forgetStoredAccount()))
            break;
        AppOnDisplay app(appBinary());
        if (!launchAndSignIn(state, app, screen, server, homeHeading))
            break;
        std::this_thread::sleep_for(settle);
        if (trace)
            trace->restart();
        const Clock::time_point start = Clock::now();
        if (!step(state, screen.click(Control::button("Albums"))) || !step(state, screen.find(firstAlbums)))
            break;
        state.SetIterationTime(secondsSince(start));
        if (trace)
            trace->print(title);
        if (!step(state, app.quit()))
            break;
    }
    step(state, forgetStoredAccount());
}

void clickToFirstAlbum(benchmark::State &state)
{
    clickToAlbums(state, std::chrono::milliseconds(0), "clickToFirstAlbum");
}
BENCHMARK(clickToFirstAlbum)->UseManualTime()->Iterations(runs(5))->Unit(benchmark::kMillisecond);

void clickToFirstAlbumSettled(benchmark::State &state)
{
    clickToAlbums(state, std::chrono::seconds(8), "clickToFirstAlbumSettled");
}
BENCHMARK(clickToFirstAlbumSettled)->UseManualTime()->Iterations(runs(3))->Unit(benchmark::kMillisecond);

} // namespace

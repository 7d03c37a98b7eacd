#pragma once
// What the benchmarks of the real application share: the application to launch (OSTREL_BENCH_APP names
// another build, for figures side by side), the steps that stop a run with their reason, and a fake
// Jellyfin library of many albums on 127.0.0.1.
//
//     SignInServer server;
//     serveLibrary(server, 20000, AlbumFields::withArtistsAndGenres);
//     ScreenDriver screen;
//     if (!startDriver(state, screen))
//         return;
//     AppOnDisplay app(appBinary());
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ostrel::bench {

using Clock = std::chrono::steady_clock;

QString appBinary();
double secondsSince(Clock::time_point start);

// Stops the benchmark with the reason when a step fails; true when it succeeded.
bool step(benchmark::State &state, const ::testing::AssertionResult &result);
// Starts the accessibility driver, looking every 50 ms.
bool startDriver(benchmark::State &state, test::ScreenDriver &screen);
// Launches the application, signs in to `server` by password and waits until `shown` shows; false (the
// run stopped with the reason) when a step fails.
bool launchAndSignIn(benchmark::State &state, test::AppOnDisplay &app, test::ScreenDriver &screen,
                     const test::SignInServer &server, const test::Control &shown);

// What each album of the fake library carries beside its id, names, year, date added and cover tag.
enum class AlbumFields {
    plain,
    withArtistsAndGenres, // its sort name, album artists and genres too, as the albums page asks for
};

// The library's albums in one answer, the first `shown` of `count`, newest first: the first two are
// "Low Tide" and "Night Drive", the rest "Album N".
std::string albumList(int count, int shown, AlbumFields fields);

// What the fake received, from a moment on: arrival, time to answer and target of each request.
class RequestTrace {
public:
    void restart();
    void add(Clock::time_point arrived, const std::string &target);
    void print(const char *title);

private:
    std::mutex m_lock;
    Clock::time_point m_start = Clock::now();
    std::vector<std::string> m_lines;
};

// The fake server with a library of `albumCount` albums: every album list asked gets them all, or the
// first `limit` of them as Jellyfin gives them; a count asked gets the count; every image a cover (a
// JPEG of 600 × 600); anything else an empty list. With a trace, each request is added to it.
void serveLibrary(test::SignInServer &server, int albumCount, AlbumFields fields,
                  std::shared_ptr<RequestTrace> trace = nullptr);

} // namespace ostrel::bench

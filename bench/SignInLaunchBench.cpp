// The waits a person sees first, on the real application against the fake Jellyfin on 127.0.0.1: signed
// out, from launch to the window (`windowMs`) and to the sign-in screen shown; from pressing "Sign In" to
// the session's home page shown; signed in, from launch to the window (`windowMs`) and to the home
// page's newest albums shown from what the last launch stored, with the server up and with it gone. The
// time is the launches' mean; the counters are their medians (`windowMs`, `signInMs`, `homeMs`). And the
// memory the application holds with the Albums page of 20 000 albums shown (`residentMB`, with every
// cover on the first screen drawn; `anonymousMB` its anonymous part, and `softwareGLLibrariesMB` what
// the virtual display's software OpenGL libraries take of it).
// "Shown" is when the control appears in the accessibility tree, looked for every 50 ms, so each figure
// includes up to one such step (looking more often slows the application: each look asks it for its
// tree). It needs what the end-to-end tests need: an X display, a session bus with the AT-SPI bus and a
// Secret Service on it; bench/with-desktop gives it a private one. It removes the application's stored
// account before each run. OSTREL_BENCH_APP names another build of the application to measure (an
// earlier one, for figures side by side).
#include "bench/AppBenchSupport.h"
#include "bench/BenchOnce.h"
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"

#include <QFile>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace ostrel::test;
using namespace ostrel::bench;

namespace {

const Control addressTitle = Control::label("Find your Jellyfin server");
const Control homeHeading = Control::named("heading", "Music");
// The first of the newest albums on the home page.
const Control newestAlbum = Control::button("Low Tide");

constexpr int libraryAlbumCount = 20000;

// The median of the launches' times, in ms (the machine is shared: one slow launch moves a mean).
double medianMs(std::vector<double> seconds)
{
    if (seconds.empty())
        return 0;
    std::sort(seconds.begin(), seconds.end());
    const size_t middle = seconds.size() / 2;
    return 1000 * (seconds.size() % 2 ? seconds[middle] : (seconds[middle - 1] + seconds[middle]) / 2);
}

// The resident memory of a process, in MB (0 when it cannot be read): all of it, its anonymous part
// (heaps, thread arenas, the renderer's buffers) and the part in the software OpenGL rasteriser's own
// libraries (LLVM and the Mesa driver, which a display with a graphics card does not load).
struct Resident {
    double totalMB = 0;
    double anonymousMB = 0;
    double softwareGLLibrariesMB = 0;
};

Resident residentMegabytes(qint64 processId)
{
    Resident resident;
    QFile status(QStringLiteral("/proc/%1/status").arg(processId));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                resident.totalMB = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
            else if (line.startsWith("RssAnon:"))
                resident.anonymousMB = line.mid(8).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    QFile maps(QStringLiteral("/proc/%1/smaps").arg(processId));
    if (maps.open(QIODevice::ReadOnly)) {
        bool inRasteriser = false;
        for (const QByteArray &line : maps.readAll().split('\n')) {
            if (!line.isEmpty() && !line.endsWith(" kB") && line.contains('-'))
                inRasteriser = line.contains("/libLLVM") || line.contains("_dri.so");
            else if (inRasteriser && line.startsWith("Rss:"))
                resident.softwareGLLibrariesMB += line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return resident;
}

void launchToSignInScreen(benchmark::State &state)
{
    SignInServer server;
    ScreenDriver screen;
    if (!startDriver(state, screen))
        return;
    std::vector<double> window, shown;
    for (auto _ : state) {
        if (!step(state, forgetStoredAccount()))
            break;
        AppOnDisplay app(appBinary()); // a home of its own: a first launch
        const Clock::time_point start = Clock::now();
        if (!step(state, app.launch()) || !step(state, screen.attach(app.processId())))
            break;
        window.push_back(secondsSince(start));
        if (!step(state, screen.find(addressTitle)))
            break;
        shown.push_back(secondsSince(start));
        state.SetIterationTime(shown.back());
        if (!step(state, app.quit()))
            break;
    }
    state.counters["windowMs"] = medianMs(window);
    state.counters["signInMs"] = medianMs(shown);
}
BENCHMARK(launchToSignInScreen)->UseManualTime()->Iterations(runs(9))->Unit(benchmark::kMillisecond);

void signInToSessionRoot(benchmark::State &state)
{
    SignInServer server;
    ScreenDriver screen;
    if (!startDriver(state, screen))
        return;
    for (auto _ : state) {
        if (!step(state, forgetStoredAccount()))
            break;
        AppOnDisplay app(appBinary());
        const bool onPasswordPage =
            step(state, app.launch()) && step(state, screen.attach(app.processId())) &&
            step(state, screen.find(addressTitle)) &&
            step(state, screen.typeInto(Control::ofRole("text"), server.address().toStdString())) &&
            step(state, screen.click(Control::button("Continue"))) &&
            step(state, screen.click(Control::button("Use password instead"))) &&
            step(state, screen.typeInto(Control::field("Username"), SignInServer::userName)) &&
            step(state, screen.typeInto(Control::passwordField("Password"), SignInServer::password));
        if (!onPasswordPage)
            break;
        const Clock::time_point start = Clock::now();
        if (!step(state, screen.click(Control::button("Sign In"))) || !step(state, screen.find(homeHeading)))
            break;
        state.SetIterationTime(secondsSince(start));
        if (!step(state, app.quit()))
            break;
    }
    step(state, forgetStoredAccount());
}
BENCHMARK(signInToSessionRoot)->UseManualTime()->Iterations(runs(5))->Unit(benchmark::kMillisecond);

// Signed in (a first launch signs in and leaves the home page stored), each launch to the window and to
// the newest albums of the home page shown. Offline (the argument is 1): the server is gone before the
// launches, so the home page shows only what the last launch stored.
void signedInLaunchToHome(benchmark::State &state)
{
    const bool offline = state.range(0) != 0;
    auto server = std::make_unique<SignInServer>();
    serveLibrary(*server, 40, AlbumFields::plain);
    ScreenDriver screen;
    if (!startDriver(state, screen) || !step(state, forgetStoredAccount()))
        return;
    AppOnDisplay app(appBinary());
    const bool signedIn = launchAndSignIn(state, app, screen, *server, newestAlbum);
    // What the home page keeps is stored as its loads end.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    if (!signedIn || !step(state, app.quit()))
        return;
    if (offline)
        server.reset();
    std::vector<double> window, home;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!step(state, app.launch()) || !step(state, screen.attach(app.processId())))
            break;
        window.push_back(secondsSince(start));
        if (!step(state, screen.find(newestAlbum)))
            break;
        home.push_back(secondsSince(start));
        state.SetIterationTime(home.back());
        if (!step(state, app.quit()))
            break;
    }
    state.counters["windowMs"] = medianMs(window);
    state.counters["homeMs"] = medianMs(home);
    step(state, forgetStoredAccount());
}
BENCHMARK(signedInLaunchToHome)->Arg(0)->Arg(1)->UseManualTime()->Iterations(runs(9))->Unit(benchmark::kMillisecond);

// Signed in to a library of 20 000 albums, the Albums page shown: the application's resident memory once
// the page has settled. The time is from the click to the page's first album shown.
void albumsPageMemory(benchmark::State &state)
{
    SignInServer server;
    serveLibrary(server, libraryAlbumCount, AlbumFields::plain);
    ScreenDriver screen;
    if (!startDriver(state, screen))
        return;
    Resident resident;
    for (auto _ : state) {
        if (!step(state, forgetStoredAccount()))
            break;
        AppOnDisplay app(appBinary());
        if (!launchAndSignIn(state, app, screen, server, homeHeading))
            break;
        const Clock::time_point start = Clock::now();
        if (!step(state, screen.click(Control::button("Albums"))) ||
            !step(state, screen.find(Control::matching("push button", "^Album 2\\b"))))
            break;
        state.SetIterationTime(secondsSince(start));
        // The covers on screen load and the home page's loads end.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const Resident now = residentMegabytes(app.processId());
        resident.totalMB += now.totalMB;
        resident.anonymousMB += now.anonymousMB;
        resident.softwareGLLibrariesMB += now.softwareGLLibrariesMB;
        if (!step(state, app.quit()))
            break;
    }
    const double runs = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["residentMB"] = resident.totalMB / runs;
    state.counters["anonymousMB"] = resident.anonymousMB / runs;
    state.counters["softwareGLLibrariesMB"] = resident.softwareGLLibrariesMB / runs;
    step(state, forgetStoredAccount());
}
BENCHMARK(albumsPageMemory)->UseManualTime()->Iterations(runs(3))->Unit(benchmark::kMillisecond);

} // namespace

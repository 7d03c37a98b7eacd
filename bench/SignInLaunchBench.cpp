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
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace ostrel::test;

namespace {

using Clock = std::chrono::steady_clock;
using Response = FakeJellyfin::Response;

const Control addressTitle = Control::label("Find your Jellyfin server");
const Control homeHeading = Control::named("heading", "Music");
// The first of the newest albums on the home page.
const Control newestAlbum = Control::button("Low Tide");

constexpr int libraryAlbumCount = 20000;

QString appBinary()
{
    const QString chosen = qEnvironmentVariable("OSTREL_BENCH_APP");
    return chosen.isEmpty() ? QStringLiteral(OSTREL_APP_BINARY) : chosen;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The median of the launches' times, in ms (the machine is shared: one slow launch moves a mean).
double medianMs(std::vector<double> seconds)
{
    if (seconds.empty())
        return 0;
    std::sort(seconds.begin(), seconds.end());
    const size_t middle = seconds.size() / 2;
    return 1000 * (seconds.size() % 2 ? seconds[middle] : (seconds[middle - 1] + seconds[middle]) / 2);
}

// Stops the benchmark with the reason when a step fails; true when it succeeded.
bool step(benchmark::State &state, const ::testing::AssertionResult &result)
{
    if (!result)
        state.SkipWithError(result.message());
    return bool(result);
}

bool startDriver(benchmark::State &state, ScreenDriver &screen)
{
    return step(state, screen.start()) && step(state, screen.setPollInterval(std::chrono::milliseconds(50)));
}

std::string albumID(int index)
{
    char id[33];
    std::snprintf(id, sizeof id, "%032x", index + 1);
    return id;
}

// The library's albums, newest first: the first two are the home page's "Low Tide" and "Night Drive".
std::string albumList(int count, int shown)
{
    std::string list = R"({"Items":[)";
    for (int i = 0; i < shown; ++i) {
        const std::string name = i == 0 ? "Low Tide" : i == 1 ? "Night Drive" : "Album " + std::to_string(i);
        if (i)
            list += ',';
        list.append(R"({"Id":")").append(albumID(i));
        list.append(R"(","Name":")").append(name);
        list.append(R"(","Type":"MusicAlbum","AlbumArtist":"Artist )").append(std::to_string(i / 10));
        list.append(R"(","ProductionYear":)").append(std::to_string(1960 + i % 60));
        list.append(R"(,"DateCreated":"2024-01-01T00:00:00.0000000Z","ImageTags":{"Primary":"t)");
        list.append(std::to_string(i)).append(R"("}})");
    }
    list.append(R"(],"TotalRecordCount":)").append(std::to_string(count)).append(R"(,"StartIndex":0})");
    return list;
}

// A cover as the server sends it: a JPEG of 600 × 600.
std::string coverBytes()
{
    QImage image(600, 600, QImage::Format_RGB32);
    image.fill(QColor(90, 120, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes.toStdString();
}

// The fake server with a library of `albumCount` albums (every album list asked gets them all, or the
// first `limit` of them as Jellyfin gives them, a count asked gets the count) and a cover for every
// image asked.
void serveLibrary(SignInServer &server, int albumCount)
{
    auto list = std::make_shared<const std::string>(albumList(albumCount, albumCount));
    auto cover = std::make_shared<const std::string>(coverBytes());
    server.fake().setFallback([list, cover, albumCount](const FakeJellyfin::Request &request) {
        if (request.method != "GET")
            return Response::withStatus(204);
        if (request.path.find("/Images/") != std::string::npos) {
            Response image;
            image.body = *cover;
            image.contentType = "image/jpeg";
            return image;
        }
        const bool listsAlbums = request.path == "/Items" && request.queryValue("includeItemTypes") == "MusicAlbum" &&
                                 !request.queryValue("albumArtistIds") && !request.queryValue("genreIds") &&
                                 !request.queryValue("searchTerm") && !request.queryValue("isFavorite") &&
                                 !request.queryValue("ids");
        // Jellyfin's own type: the exact "application/json" has the fake's HTTP library compress each answer
        // with Brotli at its highest quality, seconds for the whole library (AlbumsPageBench.cpp).
        const auto json = [](std::string body) {
            Response response = Response::json(std::move(body));
            response.contentType = "application/json; charset=utf-8";
            return response;
        };
        if (listsAlbums && request.queryValue("limit") == "0")
            return json(R"({"Items":[],"TotalRecordCount":)" + std::to_string(albumCount) + R"(,"StartIndex":0})");
        const int limit = std::atoi(request.queryValue("limit").value_or("0").c_str());
        if (listsAlbums && limit > 0 && limit < albumCount)
            return json(albumList(albumCount, limit));
        if (listsAlbums)
            return json(*list);
        return json(R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})");
    });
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
BENCHMARK(launchToSignInScreen)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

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
            step(state, screen.click(Control::button("Use password instead \u203a"))) &&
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
BENCHMARK(signInToSessionRoot)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Signed in (a first launch signs in and leaves the home page stored), each launch to the window and to
// the newest albums of the home page shown. Offline (the argument is 1): the server is gone before the
// launches, so the home page shows only what the last launch stored.
void signedInLaunchToHome(benchmark::State &state)
{
    const bool offline = state.range(0) != 0;
    auto server = std::make_unique<SignInServer>();
    serveLibrary(*server, 40);
    ScreenDriver screen;
    if (!startDriver(state, screen) || !step(state, forgetStoredAccount()))
        return;
    AppOnDisplay app(appBinary());
    const bool signedIn = step(state, app.launch()) && step(state, screen.attach(app.processId())) &&
                          step(state, screen.signInByPassword(server->address().toStdString(), SignInServer::userName,
                                                              SignInServer::password)) &&
                          step(state, screen.find(newestAlbum));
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
BENCHMARK(signedInLaunchToHome)->Arg(0)->Arg(1)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// Signed in to a library of 20 000 albums, the Albums page shown: the application's resident memory once
// the page has settled. The time is from the click to the page's first album shown.
void albumsPageMemory(benchmark::State &state)
{
    SignInServer server;
    serveLibrary(server, libraryAlbumCount);
    ScreenDriver screen;
    if (!startDriver(state, screen))
        return;
    Resident resident;
    for (auto _ : state) {
        if (!step(state, forgetStoredAccount()))
            break;
        AppOnDisplay app(appBinary());
        const bool onHome = step(state, app.launch()) && step(state, screen.attach(app.processId())) &&
                            step(state, screen.signInByPassword(server.address().toStdString(), SignInServer::userName,
                                                                SignInServer::password)) &&
                            step(state, screen.find(homeHeading));
        if (!onHome)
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
BENCHMARK(albumsPageMemory)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

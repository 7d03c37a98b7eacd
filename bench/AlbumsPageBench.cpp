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
#include "tests/e2e/AppOnDisplay.h"
#include "tests/e2e/ScreenDriver.h"
#include "tests/e2e/SignInServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace ostrel::test;

namespace {

using Clock = std::chrono::steady_clock;
using Response = FakeJellyfin::Response;

const Control homeHeading = Control::named("heading", "Music");
const Control firstAlbums = Control::matching("push button", "^Album 2\\b");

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

bool step(benchmark::State &state, const ::testing::AssertionResult &result)
{
    if (!result)
        state.SkipWithError(result.message());
    return bool(result);
}

std::string albumID(int index)
{
    char id[33];
    std::snprintf(id, sizeof id, "%032x", index + 1);
    return id;
}

// The library's albums in one answer, as Jellyfin writes them with the fields the client asks for.
std::string albumList(int count, int shown)
{
    std::string list = R"({"Items":[)";
    for (int i = 0; i < shown; ++i) {
        const std::string name = i == 0 ? "Low Tide" : i == 1 ? "Night Drive" : "Album " + std::to_string(i);
        if (i)
            list += ',';
        list.append(R"({"Id":")").append(albumID(i));
        list.append(R"(","Name":")").append(name);
        list.append(R"(","SortName":")").append(name);
        list.append(R"(","Type":"MusicAlbum","AlbumArtist":"Artist )").append(std::to_string(i / 10));
        list.append(R"(","AlbumArtists":[{"Name":"Artist )").append(std::to_string(i / 10));
        list.append(R"(","Id":")").append(albumID(100000 + i / 10)).append(R"("}])");
        list.append(R"(,"Genres":[")").append(i % 3 ? "Rock" : "Jazz").append(R"("])");
        list.append(R"(,"ProductionYear":)").append(std::to_string(1960 + i % 60));
        list.append(R"(,"DateCreated":"2024-01-01T00:00:00.0000000Z","ImageTags":{"Primary":"t)");
        list.append(std::to_string(i)).append(R"("}})");
    }
    list.append(R"(],"TotalRecordCount":)").append(std::to_string(count)).append(R"(,"StartIndex":0})");
    return list;
}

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

// What the fake received, for OSTREL_BENCH_TRACE.
class Trace {
public:
    void restart()
    {
        std::lock_guard guard(m_lock);
        m_start = Clock::now();
        m_lines.clear();
    }
    void add(Clock::time_point arrived, const std::string &target)
    {
        const auto at = std::chrono::duration<double, std::milli>(arrived - m_start).count();
        const auto took = std::chrono::duration<double, std::milli>(Clock::now() - arrived).count();
        char head[64];
        std::snprintf(head, sizeof head, "%9.1f ms %7.1f ms  ", at, took);
        std::lock_guard guard(m_lock);
        m_lines.push_back(head + target.substr(0, 200));
    }
    void print(const char *title)
    {
        std::lock_guard guard(m_lock);
        std::fprintf(stderr, "-- %s: requests from the click (arrived, answered in, target)\n", title);
        for (const std::string &line : m_lines)
            std::fprintf(stderr, "%s\n", line.c_str());
    }

private:
    std::mutex m_lock;
    Clock::time_point m_start = Clock::now();
    std::vector<std::string> m_lines;
};

const bool tracing = std::getenv("OSTREL_BENCH_TRACE") != nullptr;

// A JSON answer as Jellyfin sends it. The exact type "application/json" would have the fake's HTTP library
// compress the answer with Brotli at its highest quality, which takes it seconds for a list of 20 000
// albums (Jellyfin compresses at its fastest level, if at all): far more than the server's own work.
Response jsonAnswer(std::string body)
{
    Response response = Response::json(std::move(body));
    response.contentType = "application/json; charset=utf-8";
    return response;
}

// Every album list asked gets the whole library (or the first `limit` albums), a count gets the count,
// every image the cover; anything else an empty list.
void serveLibrary(SignInServer &server, int albumCount, std::shared_ptr<Trace> trace)
{
    auto list = std::make_shared<const std::string>(albumList(albumCount, albumCount));
    auto cover = std::make_shared<const std::string>(coverBytes());
    server.fake().setFallback([list, cover, albumCount, trace](const FakeJellyfin::Request &request) {
        const Clock::time_point arrived = Clock::now();
        Response response;
        const bool listsAlbums = request.path == "/Items" && request.queryValue("includeItemTypes") == "MusicAlbum" &&
                                 !request.queryValue("albumArtistIds") && !request.queryValue("genreIds") &&
                                 !request.queryValue("searchTerm") && !request.queryValue("isFavorite") &&
                                 !request.queryValue("ids");
        const int limit = std::atoi(request.queryValue("limit").value_or("-1").c_str());
        if (request.method != "GET") {
            response = Response::withStatus(204);
        } else if (request.path.find("/Images/") != std::string::npos) {
            response.body = *cover;
            response.contentType = "image/jpeg";
        } else if (listsAlbums && limit == 0) {
            response =
                jsonAnswer(R"({"Items":[],"TotalRecordCount":)" + std::to_string(albumCount) + R"(,"StartIndex":0})");
        } else if (listsAlbums && limit > 0 && limit < albumCount) {
            response = jsonAnswer(albumList(albumCount, limit));
        } else if (listsAlbums) {
            response = jsonAnswer(*list);
        } else {
            response = jsonAnswer(R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})");
        }
        if (trace)
            trace->add(arrived, request.target);
        return response;
    });
}

// Signs in to the big library and clicks "Albums" once the home page shows (after `settle` more);
// the time is from the click to the first albums shown.
void clickToAlbums(benchmark::State &state, std::chrono::milliseconds settle, const char *title)
{
    SignInServer server;
    auto trace = tracing ? std::make_shared<Trace>() : nullptr;
    serveLibrary(server, libraryAlbumCount, trace);
    ScreenDriver screen;
    if (!step(state, screen.start()) || !step(state, screen.setPollInterval(std::chrono::milliseconds(50))))
        return;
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
BENCHMARK(clickToFirstAlbum)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void clickToFirstAlbumSettled(benchmark::State &state)
{
    clickToAlbums(state, std::chrono::seconds(8), "clickToFirstAlbumSettled");
}
BENCHMARK(clickToFirstAlbumSettled)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

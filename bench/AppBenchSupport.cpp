/*
 * Drives the real application through launch and sign-in as a chain of checked steps, and plays
 * the music server it talks to. A failed assertion becomes a skipped benchmark, and steps joined
 * with && end at the first failure, so the message reported is that step's own. On the server side
 * the full album list and the cover are built once, and a fallback handler then picks each answer
 * from the request's method, path and query. The handler and the benchmark share an optional
 * trace: one adds lines to it, the other restarts and prints it.
 */
#include "bench/AppBenchSupport.h"

#include <QBuffer>
#include <QImage>

#include <cstdio>
#include <cstdlib>

namespace ostrel::bench {

using test::FakeJellyfin;

QString appBinary()
{
    // An unset variable and an empty one both read as an empty string here, so either gives the
    // path compiled in.
    const QString chosen = qEnvironmentVariable("OSTREL_BENCH_APP");
    return chosen.isEmpty() ? QStringLiteral(OSTREL_APP_BINARY) : chosen;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool step(benchmark::State &state, const ::testing::AssertionResult &result)
{
    // SkipWithError only marks the run; it does not leave the caller's function. The caller has to
    // break or return on false.
    if (!result)
        state.SkipWithError(result.message());
    return bool(result);
}

bool startDriver(benchmark::State &state, test::ScreenDriver &screen)
{
    return step(state, screen.start()) && step(state, screen.setPollInterval(std::chrono::milliseconds(50)));
}

bool launchAndSignIn(benchmark::State &state, test::AppOnDisplay &app, test::ScreenDriver &screen,
                     const test::SignInServer &server, const test::Control &shown)
{
    // The order matters: the process must be running before its id can be attached to, and the
    // sign-in form is driven through that attachment.
    return step(state, app.launch()) && step(state, screen.attach(app.processId())) &&
           step(state, screen.signInByPassword(server.address().toStdString(), test::SignInServer::userName,
                                               test::SignInServer::password)) &&
           step(state, screen.find(shown));
}

namespace {

std::string albumID(int index)
{
    // Thirty-two hex digits and the closing null fill the 33 bytes. Because of the added one,
    // index 0 gives an id ending in 1 instead of all zeros, and index 255 gives one ending in 100.
    char id[33];
    std::snprintf(id, sizeof id, "%032x", index + 1);
    return id;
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

} // namespace

// Joins the JSON by hand without escaping, which holds only while names are plain letters, digits
// and spaces. `count` reaches nothing but TotalRecordCount; `shown` sets how many items are
// written.
std::string albumList(int count, int shown, AlbumFields fields)
{
    const bool full = fields == AlbumFields::withArtistsAndGenres;
    std::string list = R"({"Items":[)";
    for (int i = 0; i < shown; ++i) {
        const std::string name = i == 0 ? "Low Tide" : i == 1 ? "Night Drive" : "Album " + std::to_string(i);
        if (i)
            list += ',';
        list.append(R"({"Id":")").append(albumID(i));
        list.append(R"(","Name":")").append(name);
        if (full)
            list.append(R"(","SortName":")").append(name);
        list.append(R"(","Type":"MusicAlbum","AlbumArtist":"Artist )").append(std::to_string(i / 10));
        if (full) {
            // Ten albums in a row share an artist: album 25 is by "Artist 2", whose id is made
            // from index 100002. The offset keeps artist ids apart from album ids for lists of up
            // to 100000 albums.
            list.append(R"(","AlbumArtists":[{"Name":"Artist )").append(std::to_string(i / 10));
            list.append(R"(","Id":")").append(albumID(100000 + i / 10)).append(R"("}])");
            list.append(R"(,"Genres":[")").append(i % 3 ? "Rock" : "Jazz").append(R"("])");
            list.append(R"(,"ProductionYear":)");
        } else {
            // The AlbumArtist string is still open in this branch, so the piece starts with its
            // closing quote; in the other branch it was closed before the artists' array.
            list.append(R"(","ProductionYear":)");
        }
        list.append(std::to_string(1960 + i % 60));
        list.append(R"(,"DateCreated":"2024-01-01T00:00:00.0000000Z","ImageTags":{"Primary":"t)");
        list.append(std::to_string(i)).append(R"("}})");
    }
    list.append(R"(],"TotalRecordCount":)").append(std::to_string(count)).append(R"(,"StartIndex":0})");
    return list;
}

void RequestTrace::restart()
{
    std::lock_guard guard(m_lock);
    m_start = Clock::now();
    m_lines.clear();
}

// Called once the answer is ready, so the second figure is the time spent making it. A request
// that arrived 30 ms before a restart and is added after it shows as -30.0 ms.
void RequestTrace::add(Clock::time_point arrived, const std::string &target)
{
    const auto at = std::chrono::duration<double, std::milli>(arrived - m_start).count();
    const auto took = std::chrono::duration<double, std::milli>(Clock::now() - arrived).count();
    char head[64];
    std::snprintf(head, sizeof head, "%9.1f ms %7.1f ms  ", at, took);
    std::lock_guard guard(m_lock);
    m_lines.push_back(head + target.substr(0, 200));
}

void RequestTrace::print(const char *title)
{
    std::lock_guard guard(m_lock);
    std::fprintf(stderr, "-- %s: requests from the click (arrived, answered in, target)\n", title);
    for (const std::string &line : m_lines)
        std::fprintf(stderr, "%s\n", line.c_str());
}

void serveLibrary(test::SignInServer &server, int albumCount, AlbumFields fields, std::shared_ptr<RequestTrace> trace)
{
    using Response = FakeJellyfin::Response;
    // Held by shared pointers because the handler captures them and runs after this function has
    // returned.
    auto list = std::make_shared<const std::string>(albumList(albumCount, albumCount, fields));
    auto cover = std::make_shared<const std::string>(coverBytes());
    server.fake().setFallback([list, cover, albumCount, fields, trace](const FakeJellyfin::Request &request) {
        const Clock::time_point arrived = Clock::now();
        Response response;
        const bool listsAlbums = request.path == "/Items" && request.queryValue("includeItemTypes") == "MusicAlbum" &&
                                 !request.queryValue("albumArtistIds") && !request.queryValue("genreIds") &&
                                 !request.queryValue("searchTerm") && !request.queryValue("isFavorite") &&
                                 !request.queryValue("ids");
        // A missing limit reads as -1 and one that is no number as 0. With 20000 albums, 0 gets
        // the count alone, 100 gets a list of 100 written for that request, and -1 or 20000 gets
        // the stored list.
        const int limit = std::atoi(request.queryValue("limit").value_or("-1").c_str());
        // Answers are typed as Jellyfin types them (Response::json): the exact "application/json" has the
        // fake's HTTP library compress each with Brotli at its highest quality, seconds for the library.
        if (request.method != "GET") {
            response = Response::withStatus(204);
        } else if (request.path.find("/Images/") != std::string::npos) {
            response.body = *cover;
            response.contentType = "image/jpeg";
        } else if (listsAlbums && limit == 0) {
            response = Response::json(R"({"Items":[],"TotalRecordCount":)" + std::to_string(albumCount) +
                                      R"(,"StartIndex":0})");
        } else if (listsAlbums && limit > 0 && limit < albumCount) {
            response = Response::json(albumList(albumCount, limit, fields));
        } else if (listsAlbums) {
            response = Response::json(*list);
        } else {
            response = Response::json(R"({"Items":[],"TotalRecordCount":0,"StartIndex":0})");
        }
        if (trace)
            trace->add(arrived, request.target);
        return response;
    });
}

} // namespace ostrel::bench

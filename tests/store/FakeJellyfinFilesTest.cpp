// The fake Jellyfin's file behaviours that download tests rely on, seen through our own HTTP loader:
// ETag with If-Range, a server that ignores Range, throttled and held bodies, and bodies cut short.
#include "OstrelPlatform/http/HttpLoader.h"
#include "tests/support/FakeJellyfin.h"
#include "tests/support/RunEventsUntil.h"

#include <gtest/gtest.h>

#include <optional>

namespace ostrel::test {
namespace {

// The outcome of one load, filled in by fetchInto. Once done is true, exactly one of response and
// failure is set; while it is false, both are still empty.
struct Fetched {
    std::optional<HttpResponse> response;
    std::optional<HttpTransportError::Kind> failure;
    // Counts pieces as the loader hands them over, and keeps its count even when the load fails
    // later.
    int chunks = 0;
    bool done = false;
};

// Both pointers are used across suspensions, so the loader and the result must outlive the task.
// The request is taken by value and lives in the coroutine, so callers may pass a temporary.
QCoro::Task<void> fetchInto(HttpLoader *loader, HttpRequest request, Fetched *out)
{
    try {
        std::unique_ptr<HttpStream> stream = loader->open(std::move(request), {});
        const HttpResponseHead head = co_await stream->head();
        HttpResponse response{head.statusCode, head.headers, {}};
        while (std::optional<QByteArray> chunk = co_await stream->nextChunk()) {
            response.body += *chunk;
            ++out->chunks;
        }
        // Set only after the last chunk: a transport error midway skips this line, so the bytes
        // gathered so far are dropped and only failure is set.
        out->response = std::move(response);
    } catch (const HttpTransportError &error) {
        out->failure = error.kind();
    }
    // Comes last on both paths, because waiters poll this flag and then read the other fields.
    out->done = true;
}

// Runs the event loop until the load ends, so a test can use it like a plain call. The wait is an
// EXPECT because ASSERT needs a function returning void; if it fails, response may be empty, which
// callers check before reading it.
Fetched fetch(HttpLoader &loader, HttpRequest request)
{
    Fetched fetched;
    auto task = fetchInto(&loader, std::move(request), &fetched);
    EXPECT_TRUE(runEventsUntil([&] { return fetched.done; }));
    return fetched;
}

HttpRequest get(const FakeJellyfin &fake, std::string_view path, HttpHeaders headers = {})
{
    HttpRequest request;
    request.url = fake.url(path);
    request.headers = std::move(headers);
    return request;
}

// 1000 bytes, so the offsets 300, 400 and 990 used below all fall inside it.
const QByteArray body = QByteArray("0123456789").repeated(100);

TEST(FakeJellyfinFiles, rangesFollowIfRangeAndCanBeIgnored)
{
    FakeJellyfin fake;
    HttpLoader loader;
    fake.serveFile("/tagged", body);
    fake.setFileOptions("/tagged", {.etag = "v1", .ignoresRange = false, .pacing = {}});
    fake.serveFile("/plain", body);
    fake.setFileOptions("/plain", {.etag = std::nullopt, .ignoresRange = true, .pacing = {}});

    struct Case {
        const char *name;
        std::string path;
        HttpHeaders headers;
        int status;
        QByteArray expected;
    };
    // Range ends are inclusive: "bytes=990-" asks for bytes 990 to 999 and "bytes=0-9" for the
    // first ten, so both partial answers hold ten bytes. The validators carry the quotes of the
    // ETag header, while the etag option is given without them.
    const std::vector<Case> cases = {
        {"a matching validator resumes",
         "/tagged",
         {{"Range", "bytes=990-"}, {"If-Range", "\"v1\""}},
         206,
         body.mid(990)},
        {"a stale validator gets the whole file",
         "/tagged",
         {{"Range", "bytes=990-"}, {"If-Range", "\"v0\""}},
         200,
         body},
        {"a range without a validator", "/tagged", {{"Range", "bytes=0-9"}}, 206, body.left(10)},
        {"a server that ignores Range", "/plain", {{"Range", "bytes=990-"}}, 200, body},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Fetched fetched = fetch(loader, get(fake, c.path, c.headers));
        ASSERT_TRUE(fetched.response.has_value());
        EXPECT_EQ(fetched.response->statusCode, c.status);
        // Compared inside EXPECT_TRUE so that a mismatch does not print both bodies.
        EXPECT_TRUE(fetched.response->body == c.expected);
        if (c.path == "/tagged") {
            EXPECT_EQ(fetched.response->header("ETag"), std::optional<QByteArray>("\"v1\""));
        } else {
            EXPECT_EQ(fetched.response->header("Accept-Ranges"), std::nullopt);
        }
    }
}

TEST(FakeJellyfinFiles, bodiesArePacedHeldAndCutShort)
{
    FakeJellyfin fake;
    HttpLoader loader;
    fake.serveFile("/paced", body);
    // 1000 bytes in pieces of 100 make ten pieces. The network may join some of them, so the check
    // below asks for more than one chunk, not for ten.
    fake.setFileOptions("/paced", {.etag = std::nullopt,
                                   .ignoresRange = false,
                                   .pacing = {.pieceBytes = 100,
                                              .pause = std::chrono::milliseconds(25),
                                              .cutAfter = std::nullopt,
                                              .holdAfter = std::nullopt}});
    // Pauses long enough that a busy machine still reads the pieces apart.
    const Fetched paced = fetch(loader, get(fake, "/paced"));
    ASSERT_TRUE(paced.response.has_value());
    EXPECT_TRUE(paced.response->body == body);
    EXPECT_GT(paced.chunks, 1) << "the body arrived in pieces";

    fake.serveFile("/held", body);
    fake.setFileOptions("/held",
                        {.etag = std::nullopt,
                         .ignoresRange = false,
                         .pacing = {.pieceBytes = 0, .pause = {}, .cutAfter = std::nullopt, .holdAfter = 300}});
    Fetched held;
    // Started directly, since fetch would wait for an end that cannot come before the release
    // below.
    auto task = fetchInto(&loader, get(fake, "/held"), &held);
    // Waiting until the server holds the body gives the check of done its meaning: the load has
    // begun and is stuck, not merely unstarted.
    ASSERT_TRUE(runEventsUntil([&] { return fake.heldBodyCount() == 1; }));
    EXPECT_FALSE(held.done);
    fake.releaseHeldBodies();
    ASSERT_TRUE(runEventsUntil([&] { return held.done; }));
    ASSERT_TRUE(held.response.has_value());
    EXPECT_TRUE(held.response->body == body);

    fake.serveFile("/cut", body);
    fake.setFileOptions("/cut", {.etag = std::nullopt,
                                 .ignoresRange = false,
                                 .pacing = {.pieceBytes = 0, .pause = {}, .cutAfter = 400, .holdAfter = std::nullopt}});
    const Fetched cut = fetch(loader, get(fake, "/cut"));
    // The cut comes after 400 of 1000 bytes. Either a transport error or a shorter body passes; a
    // response of full length does not.
    const bool fewerBytes = cut.response && cut.response->body.size() < body.size();
    EXPECT_TRUE(cut.failure.has_value() || fewerBytes) << "a cut body never looks whole";
}

} // namespace
} // namespace ostrel::test

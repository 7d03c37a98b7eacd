// The Jellyfin audio sources: range reads and the length probe against the fake Jellyfin server
// (206, 200, 416, wrong partial answers, a 65 537-byte item read in two ranges), the probe's header
// rules through a recording loader, cancellation, and the transcoded stream.
#include "OstrelJellyfin/JellyfinClient.h"
#include "OstrelJellyfin/JellyfinStaticSource.h"
#include "OstrelJellyfin/JellyfinTranscodeSource.h"
#include "OstrelPlatform/http/HttpLoader.h"
#include "tests/jellyfin/JellyfinTestSupport.h"
#include "tests/support/FakeJellyfin.h"
#include "tests/support/HostileServer.h"
#include "tests/support/RecordingHttpLoader.h"
#include "tests/support/RunEventsUntil.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ostrel;
using test::failureOf;
using test::FakeJellyfin;
using test::patternBytes;
using test::run;
using Response = FakeJellyfin::Response;

namespace {

// Composes a request by hand with a fixed token, so it carries the HttpRequest defaults and none
// of the limits that JellyfinClient::makeRequest would set. The path may hold a query, as the
// transcode test uses.
HttpRequest requestFor(const FakeJellyfin &fake, const std::string &path)
{
    HttpRequest request;
    request.url = fake.url(path);
    request.headers.emplace_back("Authorization", "MediaBrowser Token=\"t\"");
    return request;
}

// One fake server holding a 1000-byte file, with a real HttpLoader to reach it. Tests that loop
// over cases build a fresh one per case, so the recorded requests start empty and an exact
// comparison of the ranges holds.
struct Served {
    FakeJellyfin fake;
    std::shared_ptr<HttpLoader> loader = std::make_shared<HttpLoader>();
    QByteArray file = patternBytes(1000);

    Served() { fake.serveFile("/Audio/t1/universal", file); }

    // The length is what the source believes about the file; nothing here checks it against what
    // the path serves. A test that registers another file must pass that file's size too, because
    // reads are clamped to this value.
    std::shared_ptr<JellyfinStaticSource> source(int64_t length = 1000, const std::string &path = "/Audio/t1/universal")
    {
        return std::make_shared<JellyfinStaticSource>(requestFor(fake, path), length, "flac", loader);
    }
    std::vector<std::string> rangesAsked(const std::string &path = "/Audio/t1/universal") const
    {
        std::vector<std::string> ranges;
        for (const auto &request : fake.requests("GET", path))
            ranges.push_back(request.header("Range").value_or("<none>"));
        return ranges;
    }
};

// The case of the ServerError a stream ended with; none for no error or another one.
std::optional<ServerError::Kind> serverErrorKind(const std::exception_ptr &error)
{
    // std::rethrow_exception must not be given a null pointer, so a stream that ended normally is
    // answered here first.
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const ServerError &failure) {
        // Other exception types fall into the catch-all below and give nullopt, so a wrong failure
        // shows up as a mismatch in the caller's EXPECT_EQ instead of escaping from the test.
        return failure.kind();
    } catch (...) {
    }
    return std::nullopt;
}

// Collects a stream's chunks; the failure it ended with, if any, goes to error.
QCoro::Task<std::vector<QByteArray>> collect(QCoro::AsyncGenerator<QByteArray> generator, std::exception_ptr *error)
{
    // Declared outside the try block so that chunks received before a failure are still returned
    // along with the error.
    std::vector<QByteArray> chunks;
    try {
        // The generator runs while begin() or the increment is awaited, so a failure inside it
        // surfaces at one of these two awaits. Both must stay inside the try block. The generator
        // is a by-value parameter and therefore lives in this coroutine's frame until the loop is
        // over.
        auto it = co_await generator.begin();
        while (it != generator.end()) {
            chunks.push_back(*it);
            co_await ++it;
        }
    } catch (...) {
        *error = std::current_exception();
    }
    // The error pointer is written on failure alone and never reset, so a test that reuses one
    // variable for several streams must put the failing stream last or clear it in between.
    co_return chunks;
}

} // namespace

// Reads take a half-open interval while the HTTP header names its last byte, so 0..100 becomes
// bytes=0-99. Bounds are first clamped to the file: 900..2000 of 1000 bytes asks for 900-999, and
// -50..10 asks for 0-9. An interval that is empty or reversed after that, such as 1000..1200 or
// 300..200, gives no bytes and sends no request.
TEST(JellyfinStaticSource, readsTheRangeAskedFromTheServedFile)
{
    struct Case {
        int64_t lower, upper;
        const char *range; // nullptr: nothing is sent
        // The slice of the served file that the read must return; a count of 0 stands for an empty
        // result, not a failure.
        int64_t first, count;
    } cases[] = {
        {0, 100, "bytes=0-99", 0, 100}, {900, 2000, "bytes=900-999", 900, 100},
        {-50, 10, "bytes=0-9", 0, 10},  {999, 1000, "bytes=999-999", 999, 1},
        {1000, 1200, nullptr, 0, 0},    {1500, 1600, nullptr, 0, 0},
        {300, 300, nullptr, 0, 0},      {300, 200, nullptr, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.lower) + ".." + std::to_string(c.upper));
        Served served;
        const QByteArray bytes = run(served.source()->read(c.lower, c.upper, {}));
        EXPECT_EQ(bytes, served.file.mid(c.first, c.count));
        if (c.range)
            EXPECT_EQ(served.rangesAsked(), std::vector<std::string>{c.range});
        else
            EXPECT_TRUE(served.rangesAsked().empty());
    }
}

// The file is one byte longer than 65536, so the second read covers a single byte at the very end.
// Its header has equal bounds, 65536-65536, where an off-by-one in the upper bound would ask for
// nothing or for a byte past the end.
TEST(JellyfinStaticSource, anItemOf65537BytesReadsAs65536BytesAndOne)
{
    Served served;
    const QByteArray file = patternBytes(65537);
    served.fake.serveFile("/Audio/big/universal", file);
    auto source = served.source(65537, "/Audio/big/universal");
    const QByteArray head = run(source->read(0, 65536, {}));
    const QByteArray tail = run(source->read(65536, 65537, {}));
    EXPECT_EQ(head.size(), 65536);
    EXPECT_EQ(tail.size(), 1);
    // Joining both parts catches a byte lost or repeated at the boundary, which the two size
    // checks alone would miss.
    EXPECT_EQ(head + tail, file);
    EXPECT_EQ(served.rangesAsked("/Audio/big/universal"),
              (std::vector<std::string>{"bytes=0-65535", "bytes=65536-65536"}));
}

// Runs the same read, 100..200 of a 1000-byte file, against canned answers. A 200 is taken as the
// whole file and cut locally; a 206 must match the request, by its Content-Range if it has one and
// by its size. A 206 that fails this is reported as unreachable, the same kind as a 503, whereas a
// 416 counts as an empty read.
TEST(JellyfinStaticSource, judgesTheServersAnswer)
{
    const QByteArray file = patternBytes(1000);
    struct Case {
        const char *name;
        Response response;
        // A case sets either bytes or error. The loop dereferences bytes whenever error is unset,
        // so a new case that leaves out both would read an empty optional.
        std::optional<QByteArray> bytes; // the read of 100..<200, or
        std::optional<ServerError::Kind> error;
        // Expected for both 200 answers, including the 150-byte one that yields no data: the flag
        // records that the range was ignored, not that the read succeeded. Partial answers and
        // error statuses leave it false.
        bool answeredWholeFile = false; // the server ignored the range
    } cases[] = {
        {"200 with the whole file is sliced",
         Response{200, {}, file.toStdString(), "audio/flac"},
         file.mid(100, 100),
         {},
         true},
        {"200 shorter than the range end is empty",
         Response{200, {}, file.left(150).toStdString(), "audio/flac"},
         QByteArray(),
         {},
         true},
        {"206 naming the range asked",
         Response{206, {{"Content-Range", "bytes 100-199/1000"}}, file.mid(100, 100).toStdString(), "audio/flac"},
         file.mid(100, 100),
         {}},
        {"206 without Content-Range but of the right size",
         Response{206, {}, file.mid(100, 100).toStdString(), "audio/flac"},
         file.mid(100, 100),
         {}},
        {"206 for another range",
         Response{206, {{"Content-Range", "bytes 0-99/1000"}}, file.left(100).toStdString(), "audio/flac"},
         {},
         ServerError::Kind::unreachable},
        {"206 of the wrong size",
         Response{206, {}, file.mid(100, 99).toStdString(), "audio/flac"},
         {},
         ServerError::Kind::unreachable},
        {"206 with an unreadable Content-Range",
         Response{206, {{"Content-Range", "bytes 100-x/1000"}}, file.mid(100, 100).toStdString(), "audio/flac"},
         {},
         ServerError::Kind::unreachable},
        {"416 is empty", Response{416, {{"Content-Range", "bytes */1000"}}, "", "text/plain"}, QByteArray(), {}},
        {"401 is unauthorized", Response::withStatus(401), {}, ServerError::Kind::unauthorized},
        {"404 is notFound", Response::withStatus(404), {}, ServerError::Kind::notFound},
        {"503 is unreachable", Response::withStatus(503), {}, ServerError::Kind::unreachable},
        {"204 is other", Response::withStatus(204), {}, ServerError::Kind::other},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Served served;
        // The canned response is returned whatever range is asked, which is how a server that
        // answers wrongly is imitated. A separate path keeps it apart from the file that Served
        // registers.
        served.fake.route("GET", "/Audio/t2/universal", c.response);
        auto source = served.source(1000, "/Audio/t2/universal");
        if (c.error) {
            EXPECT_EQ(failureOf(source->read(100, 200, {})), c.error);
        } else {
            EXPECT_EQ(run(source->read(100, 200, {})), *c.bytes);
        }
        // Checked after failures as well: even a 503 or a mismatched 206 leads to exactly one
        // request, so the source does not retry by itself.
        EXPECT_EQ(served.rangesAsked("/Audio/t2/universal"), std::vector<std::string>{"bytes=100-199"});
        EXPECT_EQ(source->answeredWholeFile(), c.answeredWholeFile);
    }
}

// The probe asks for a single byte, yet must return the size of the whole file and not the size of
// the answer.
TEST(JellyfinStaticSource, probesTheLengthOfTheServedFile)
{
    Served served;
    EXPECT_EQ(run(JellyfinStaticSource::probeLength(requestFor(served.fake, "/Audio/t1/universal"), served.loader)),
              1000);
    EXPECT_EQ(served.rangesAsked(), std::vector<std::string>{"bytes=0-0"});
}

// On a 206 the length is the number after the slash in Content-Range; on a 200 it is
// Content-Length. A 206 carrying just Content-Length: 1 is refused, since that number describes
// the part sent. Missing, negative, unknown or overflowing totals end as other. The upper limit is
// inclusive: 17179869184 (16 GiB) passes and one byte more fails, which also stops 2^63-1 from
// being taken as a length.
TEST(JellyfinStaticSource, probeReadsTheTotalOrTheContentLength)
{
    struct Case {
        const char *name;
        int status;
        HttpHeaders headers;
        // Either length or error is set, never both; the loop dereferences length when error is
        // empty.
        std::optional<int64_t> length; // or
        std::optional<ServerError::Kind> error;
        bool answeredWholeFile = false; // the server ignored the range
    } cases[] = {
        {"206 total", 206, {{"Content-Range", "bytes 0-0/5000"}}, 5000, {}},
        {"200 Content-Length", 200, {{"Content-Length", "5000"}}, 5000, {}},
        {"200 Content-Length with a plus sign", 200, {{"Content-Length", "+5000"}}, 5000, {}},
        {"206 total written as an asterisk", 206, {{"Content-Range", "bytes 0-0/*"}}, {}, ServerError::Kind::other},
        {"206 without Content-Range", 206, {{"Content-Length", "1"}}, {}, ServerError::Kind::other},
        {"200 without Content-Length", 200, {}, {}, ServerError::Kind::other},
        {"200 negative Content-Length", 200, {{"Content-Length", "-5"}}, {}, ServerError::Kind::other},
        {"206 negative total", 206, {{"Content-Range", "bytes 0-0/-5"}}, {}, ServerError::Kind::other},
        {"200 Content-Length beyond 64 bits",
         200,
         {{"Content-Length", "99999999999999999999"}},
         {},
         ServerError::Kind::other},
        {"403", 403, {}, {}, ServerError::Kind::unauthorized},
        {"404", 404, {}, {}, ServerError::Kind::notFound},
        {"500", 500, {}, {}, ServerError::Kind::unreachable},
        {"302", 302, {}, {}, ServerError::Kind::other},
        {"206 total of the largest file believed",
         206,
         {{"Content-Range", "bytes 0-0/17179869184"}},
         JellyfinStaticSource::maximumFileBytes,
         {}},
        {"206 total one byte past the largest file believed",
         206,
         {{"Content-Range", "bytes 0-0/17179869185"}},
         {},
         ServerError::Kind::other},
        {"206 total of 2^63-1",
         206,
         {{"Content-Range", "bytes 0-0/9223372036854775807"}},
         {},
         ServerError::Kind::other},
        {"200 Content-Length of 2^63-1",
         200,
         {{"Content-Length", "9223372036854775807"}},
         {},
         ServerError::Kind::other},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto loader = std::make_shared<test::RecordingHttpLoader>();
        // The handler hands the header list straight to the probe, so malformed values such as
        // "-5" arrive exactly as written. The one-byte body stays the same throughout, which shows
        // that the result comes from the headers.
        loader->setHandler([&](const HttpRequest &) { return HttpResponse{c.status, c.headers, "x"}; });
        HttpRequest request;
        request.url = QUrl("http://127.0.0.1:9/Audio/t1/universal");
        if (c.error) {
            EXPECT_EQ(failureOf(JellyfinStaticSource::probeLength(request, loader)), c.error);
        } else {
            EXPECT_EQ(run(JellyfinStaticSource::probeLength(request, loader)), *c.length);
        }
        EXPECT_EQ(test::RecordingHttpLoader::headerOf(loader->lastRequest(), "Range"), "bytes=0-0");
    }
}

TEST(JellyfinStaticSource, aFailedTransferIsUnreachable)
{
    // No HTTP status exists here: the loader itself fails. Both the probe and a read must turn
    // that transport error into a ServerError, so callers have one error type to handle for a
    // server they cannot reach.
    auto loader = std::make_shared<test::RecordingHttpLoader>();
    loader->fail(HttpTransportError::Kind::connectionFailed);
    HttpRequest request;
    request.url = QUrl("http://127.0.0.1:9/Audio/t1/universal");
    EXPECT_EQ(failureOf(JellyfinStaticSource::probeLength(request, loader)), ServerError::Kind::unreachable);
    JellyfinStaticSource source(request, 1000, std::nullopt, loader);
    EXPECT_EQ(failureOf(source.read(0, 10, {})), ServerError::Kind::unreachable);
}

// A skip cancels the probe and reads of the item it leaves: they end as cancelled, never as an
// unreachable server (which the player would show as "Can't reach your Jellyfin server.").
TEST(JellyfinStaticSource, cancellationEndsProbesAndReadsAsCancelled)
{
    Served served;
    // A correct answer for both the probe and the one-byte read below. Without the cancellation
    // they would succeed after three seconds, so the tests cannot pass by mistaking some other
    // failure for a cancelled one.
    Response slow{206, {{"Content-Range", "bytes 0-0/1000"}}, "x", "audio/flac"};
    slow.delay = std::chrono::milliseconds(3000);
    served.fake.route("GET", "/Audio/slow/universal", slow);
    const HttpRequest request = requestFor(served.fake, "/Audio/slow/universal");

    {
        CancelSource cancel;
        // The timer fires while run waits for the slow answer, well before the 3000 ms delay is
        // over. The lambda holds a copy of the CancelSource, and cancelling that copy reaches the
        // token taken from the original, so copies share their state. It is mutable because
        // cancel() is called on the captured copy.
        QTimer::singleShot(50, [cancel]() mutable { cancel.cancel(); });
        EXPECT_THROW(run(JellyfinStaticSource::probeLength(request, served.loader, cancel.token())), CancellationError);
    }
    {
        CancelSource cancel;
        QTimer::singleShot(50, [cancel]() mutable { cancel.cancel(); });
        JellyfinStaticSource source(request, 1000, std::nullopt, served.loader);
        EXPECT_THROW(run(source.read(0, 1, cancel.token())), CancellationError);
    }
    {
        CancelSource cancel;
        // Cancelled before the read starts, so the source must notice the token before it contacts
        // the server.
        cancel.cancel();
        JellyfinStaticSource source(request, 1000, std::nullopt, served.loader);
        // The blocks above have already sent requests to this server, hence the comparison with an
        // earlier count instead of zero.
        const std::size_t before = served.fake.requestCount();
        EXPECT_THROW(run(source.read(0, 1, cancel.token())), CancellationError);
        EXPECT_EQ(served.fake.requestCount(), before);
    }
}

TEST(JellyfinStaticSource, refusesANegativeLengthAndDescribesItselfWithoutTheRequest)
{
    auto loader = std::make_shared<test::RecordingHttpLoader>();
    try {
        JellyfinStaticSource source(HttpRequest{}, -1, std::nullopt, loader);
        // FAIL returns from the test, so the checks below run only if the constructor threw.
        FAIL() << "a negative length was accepted";
    } catch (const ServerError &error) {
        EXPECT_EQ(error.kind(), ServerError::Kind::other);
    }
    // Zero is a valid length, unlike -1. Such a source knows that there is nothing to fetch: a
    // stream started past the end finishes without chunks or error, a read gives no bytes, and the
    // loader is never called.
    JellyfinStaticSource source(HttpRequest{}, 0, "flac", loader);
    // The request can hold a token in its headers, so the description must not show any part of
    // it.
    EXPECT_EQ(source.description(), "JellyfinStaticSource(<redacted>)");
    EXPECT_EQ(source.access(), AudioSourceAccess::byteRanges(0));
    EXPECT_EQ(source.containerHint(), "flac");
    std::exception_ptr error;
    EXPECT_TRUE(run(collect(source.stream(10, {}), &error)).empty());
    EXPECT_FALSE(error);
    EXPECT_EQ(run(source.read(0, 10, {})), QByteArray());
    EXPECT_TRUE(loader->requests().empty());
}

// A server that ignores the range and never stops sending costs at most the file's length in memory,
// and one that ignores the range of the probe is not read past its head.
TEST(JellyfinStaticSource, anAnswerLongerThanTheFileFailsAndTheProbeReadsOnlyTheHead)
{
    test::HostileServer hostile;
    hostile.endlessBody("/Audio/t1/universal", "audio/flac");
    HttpRequest request;
    request.url = hostile.url("/Audio/t1/universal");
    auto loader = std::make_shared<HttpLoader>();
    // The source is told the file has 1 << 20 bytes, 1048576. Although the read wants 4096, a
    // server that ignores the range may send the whole file, so the body is allowed to grow to the
    // file's length; the endless body passes that and the read fails as other.
    JellyfinStaticSource source(request, 1 << 20, "flac", loader);
    EXPECT_EQ(failureOf(source.read(0, 4096, {})), ServerError::Kind::other);
    // Waits for the server to see the connection close, which proves that the transfer was really
    // ended and not left running after the read had failed.
    ASSERT_TRUE(test::runEventsUntil([&] { return hostile.clientGone(); }));

    Served served;
    const QByteArray big = patternBytes(4 << 20);
    served.fake.route("GET", "/Audio/big/universal", Response{200, {}, big.toStdString(), "audio/flac"});
    EXPECT_EQ(run(JellyfinStaticSource::probeLength(requestFor(served.fake, "/Audio/big/universal"), served.loader)),
              big.size());

    // The constructor applies the same ceiling as the probe, so a length that comes from elsewhere
    // cannot get round it.
    EXPECT_THROW(JellyfinStaticSource(request, JellyfinStaticSource::maximumFileBytes + 1, "flac", loader),
                 ServerError);
}

// Every request the client composes carries the limits of its kind; the audio sources then adjust
// what their reads need (a range read's body to the file's length, a stream read at the listener's
// pace without a minimum rate).
TEST(JellyfinRequestLimits, eachKindOfRequestCarriesItsLimits)
{
    using namespace std::chrono_literals;
    JellyfinClient client;
    client.serverURL = QUrl("http://127.0.0.1:9/jf");
    client.token = "tok";
    struct Case {
        const char *name;
        QByteArray method;
        QByteArray path;
        std::optional<QByteArray> body;
        bool authorized;
        qint64 maximumBodyBytes;
        std::chrono::milliseconds deadline;
        int64_t minimumBytesPerSecond;
        bool sameServerOnly;
    };
    // In these cases the requests without authorization share one set of limits: 1 MiB, 30 seconds
    // and redirects to the same server only. The authorized ones differ by path: an item page may
    // take 512 MiB and ten minutes, a play report 4 MiB and one minute. The audio file has a
    // deadline of zero and is held to a minimum rate of 32768 bytes per second instead.
    const std::vector<Case> cases{
        {"address probe", "GET", "/System/Info/Public", {}, false, 1 << 20, 30s, 0, true},
        {"sign-in", "POST", "/Users/AuthenticateByName", QByteArray("{}"), false, 1 << 20, 30s, 0, true},
        {"Quick Connect poll", "GET", "/QuickConnect/Connect", {}, false, 1 << 20, 30s, 0, true},
        {"item page", "GET", "/Items", {}, true, qint64(512) << 20, 10min, 0, false},
        {"play report", "POST", "/Sessions/Playing", QByteArray("{}"), true, 4 << 20, 60s, 0, false},
        {"audio file",
         "GET",
         "/Audio/t1/universal",
         {},
         true,
         JellyfinStaticSource::maximumFileBytes,
         0ms,
         32 * 1024,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HttpRequest request = client.makeRequest(c.method, c.path, {}, c.body, c.authorized);
        EXPECT_EQ(request.maximumBodyBytes, c.maximumBodyBytes);
        EXPECT_EQ(request.deadline, c.deadline);
        EXPECT_EQ(request.minimumRate.bytesPerSecond, c.minimumBytesPerSecond);
        EXPECT_EQ(request.sameServerRedirectsOnly, c.sameServerOnly);
    }

    const HttpRequest audio = client.makeRequest("GET", "/Audio/t1/universal", {}, std::nullopt, true);
    auto loader = std::make_shared<test::RecordingHttpLoader>();
    // A 206 without Content-Range is accepted because its 100 bytes match the size of the read
    // below.
    loader->answer(206, QByteArray(100, 'a'));
    JellyfinStaticSource stored(audio, 5000, "flac", loader);
    EXPECT_EQ(run(stored.read(0, 100, {})).size(), 100);
    // The client allowed the audio request up to maximumFileBytes; the source lowers that to its
    // own file length of 5000, not to the 100 bytes asked, since a server may answer with the
    // whole file. The minimum rate passes through unchanged.
    EXPECT_EQ(loader->lastRequest().maximumBodyBytes, 5000);
    EXPECT_EQ(loader->lastRequest().minimumRate.bytesPerSecond, 32 * 1024);
    // Made from the same request, the transcode source drops the minimum rate. requestAt only
    // composes the request, so this can be checked without sending anything.
    EXPECT_EQ(JellyfinTranscodeSource(audio, loader).requestAt(0).minimumRate.bytesPerSecond, 0);
}

// Seconds become ticks at 10000000 per second, so 12.5 gives 125000000. Zero and negative times
// leave the URL as it was. The parameter depends on the time being positive, not on the tick
// count: 0.00000004 s is 0.4 ticks and still adds startTimeTicks=0.
TEST(JellyfinTranscodeSource, restartsAtATimeWithStartTimeTicks)
{
    HttpRequest base;
    base.url = QUrl("http://127.0.0.1:9/jf/Audio/t1/universal?userId=u1&audioCodec=aac");
    const JellyfinTranscodeSource source(base, std::make_shared<test::RecordingHttpLoader>());
    struct Case {
        double seconds;
        const char *url;
    } cases[] = {
        {0, "http://127.0.0.1:9/jf/Audio/t1/universal?userId=u1&audioCodec=aac"},
        {-4, "http://127.0.0.1:9/jf/Audio/t1/universal?userId=u1&audioCodec=aac"},
        {12.5, "http://127.0.0.1:9/jf/Audio/t1/universal?userId=u1&audioCodec=aac&startTimeTicks=125000000"},
        {0.00000004, "http://127.0.0.1:9/jf/Audio/t1/universal?userId=u1&audioCodec=aac&startTimeTicks=0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(source.requestAt(c.seconds).url.toString(QUrl::FullyEncoded).toStdString(), c.url) << c.seconds;

    // A URL without a query must gain one with "?" where the cases above extend theirs with "&".
    // The null loader is enough because no request is sent.
    HttpRequest bare;
    bare.url = QUrl("http://127.0.0.1:9/Audio/t1/universal");
    EXPECT_EQ(JellyfinTranscodeSource(bare, nullptr).requestAt(1).url.toString().toStdString(),
              "http://127.0.0.1:9/Audio/t1/universal?startTimeTicks=10000000");
}

TEST(JellyfinTranscodeSource, streamsInChunksOf65536Bytes)
{
    FakeJellyfin fake;
    // Two full chunks and one byte, 131073 in all, so the last chunk must be delivered although it
    // is far from full.
    const QByteArray body = patternBytes(2 * 65536 + 1);
    fake.route("GET", "/Audio/t1/universal", Response{200, {}, body.toStdString(), "audio/mp4"});
    fake.route("GET", "/Audio/gone/universal", Response::withStatus(404));
    fake.route("GET", "/Audio/empty/universal", Response{200, {}, "", "audio/mp4"});
    auto loader = std::make_shared<HttpLoader>();

    JellyfinTranscodeSource source(requestFor(fake, "/Audio/t1/universal?userId=u1"), loader);
    // Known before any answer has arrived, and although this request names no container.
    EXPECT_EQ(source.containerHint(), "mp4");
    EXPECT_EQ(source.access(), AudioSourceAccess::restartAtTime());
    EXPECT_EQ(source.description(), "JellyfinTranscodeSource(<redacted>)");
    std::exception_ptr error;
    const std::vector<QByteArray> chunks = run(collect(source.stream(2.5, {}), &error));
    EXPECT_FALSE(error);
    // An ASSERT, because the lines below index into the vector and would read past its end if
    // there were fewer chunks.
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].size(), 65536);
    EXPECT_EQ(chunks[1].size(), 65536);
    EXPECT_EQ(chunks[0] + chunks[1] + chunks[2], body);
    ASSERT_EQ(fake.requests("GET", "/Audio/t1/universal").size(), 1u);
    // The start time given to stream reaches the server as ticks: 2.5 s is 25000000.
    EXPECT_EQ(fake.requests("GET", "/Audio/t1/universal")[0].queryValue("startTimeTicks"), "25000000");

    // A 200 with an empty body is a normal end, with neither chunks nor an error, unlike the 404
    // below, which has no chunks but does fail.
    JellyfinTranscodeSource empty(requestFor(fake, "/Audio/empty/universal"), loader);
    EXPECT_TRUE(run(collect(empty.stream(0, {}), &error)).empty());
    EXPECT_FALSE(error);

    JellyfinTranscodeSource gone(requestFor(fake, "/Audio/gone/universal"), loader);
    EXPECT_TRUE(run(collect(gone.stream(0, {}), &error)).empty());
    EXPECT_EQ(serverErrorKind(error), ServerError::Kind::notFound);
}

// The transcode asks for the whole stream; a part of something (206) is not what it asked for.
TEST(JellyfinTranscodeSource, aPartialAnswerToARequestWithoutRangeIsRefused)
{
    // The part is consistent in itself, 100 bytes for 0-99, so it is refused for its status alone,
    // and before any chunk is handed out. Accepting it would let a tenth of the item pass as a
    // complete stream.
    FakeJellyfin fake;
    fake.route("GET", "/Audio/t1/universal",
               Response{206, {{"Content-Range", "bytes 0-99/1000"}}, patternBytes(100).toStdString(), "audio/mp4"});
    JellyfinTranscodeSource source(requestFor(fake, "/Audio/t1/universal"), std::make_shared<HttpLoader>());
    std::exception_ptr error;
    EXPECT_TRUE(run(collect(source.stream(0, {}), &error)).empty());
    EXPECT_EQ(serverErrorKind(error), ServerError::Kind::other);
}

TEST(JellyfinTranscodeSource, aCancelledStreamEndsAsCancelledAndRangeReadsAreRefused)
{
    FakeJellyfin fake;
    Response slow{200, {}, "abc", "audio/mp4"};
    slow.delay = std::chrono::milliseconds(3000);
    fake.route("GET", "/Audio/slow/universal", slow);
    auto loader = std::make_shared<HttpLoader>();
    JellyfinTranscodeSource source(requestFor(fake, "/Audio/slow/universal"), loader);

    CancelSource cancel;
    QTimer::singleShot(50, [cancel]() mutable { cancel.cancel(); });
    std::exception_ptr error;
    run(collect(source.stream(0, cancel.token()), &error));
    // collect stores the exception instead of letting it through, so it is rethrown to check its
    // type. The ASSERT comes first because rethrowing a null pointer is not allowed.
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), CancellationError);

    const std::size_t before = fake.requestCount();
    // A transcode is restarted at a time and has no byte ranges to offer, so read fails as other
    // without asking the server, as the unchanged request count shows.
    EXPECT_EQ(failureOf(source.read(0, 10, {})), ServerError::Kind::other);
    EXPECT_EQ(fake.requestCount(), before);
}

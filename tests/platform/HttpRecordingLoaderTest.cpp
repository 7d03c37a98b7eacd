// The recording stand-in for HttpLoading that other areas' tests use.
#include "tests/platform/AsyncTestSupport.h"
#include "tests/support/RecordingHttpLoader.h"

#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::test;

namespace {

HttpRequest request(const char *method, const char *url)
{
    HttpRequest result;
    result.method = method;
    result.url = QUrl(QString::fromLatin1(url));
    return result;
}

QCoro::Task<QByteArray> readStream(std::shared_ptr<HttpStream> stream)
{
    QByteArray all;
    co_await stream->head();
    while (auto piece = co_await stream->nextChunk())
        all += *piece;
    co_return all;
}

} // namespace

TEST(RecordingHttpLoader, answersFromTheScriptAndRecordsRequests)
{
    RecordingHttpLoader http;
    http.answer("GET", "/System/Info", {200, {{"Content-Type", "application/json"}}, "{}"});
    http.fail("POST", "/Sessions/Playing", HttpTransportError::Kind::timedOut);
    http.setHandler([](const HttpRequest &r) { return HttpResponse{204, {}, r.url.path().toUtf8()}; });

    auto info = observe(http.send(request("GET", "http://server/System/Info?x=1"), {}));
    auto failed = observe(http.send(request("POST", "http://server/Sessions/Playing"), {}));
    auto other = observe(http.send(request("GET", "http://server/Other"), {}));
    ASSERT_TRUE(info->done && failed->done && other->done);
    EXPECT_EQ(info->value->header("content-type"), QByteArray("application/json"));
    EXPECT_THROW(failed->rethrow(), HttpTransportError);
    EXPECT_EQ(other->value->statusCode, 204);
    EXPECT_EQ(http.requests().size(), 3u);
    EXPECT_EQ(http.requests("POST", "/Sessions/Playing").size(), 1u);
}

TEST(RecordingHttpLoader, heldCallsWaitForReleaseOrCancellation)
{
    RecordingHttpLoader http;
    http.answer("GET", "/Items", {200, {}, "items"});
    http.hold("GET", "/Items");
    CancelSource source;
    auto cancelled = observe(http.send(request("GET", "http://server/Items"), source.token()));
    auto released = observe(http.send(request("GET", "http://server/Items"), {}));
    EXPECT_EQ(http.heldCount(), 2u);
    source.cancel();
    ASSERT_TRUE(finishes(cancelled));
    EXPECT_TRUE(cancelled->cancelled());
    EXPECT_FALSE(released->done);
    http.release("GET", "/Items");
    ASSERT_TRUE(finishes(released));
    EXPECT_EQ(released->value->body, QByteArray("items"));
}

TEST(RecordingHttpLoader, streamsHandOutTheBodyInPieces)
{
    RecordingHttpLoader http;
    http.answer("GET", "/Audio/a/stream", {200, {}, QByteArray("0123456789")});
    http.setChunkSize(4);
    std::shared_ptr<HttpStream> stream = http.open(request("GET", "http://server/Audio/a/stream"), {});
    EXPECT_EQ(QCoro::waitFor(stream->nextChunk()), std::optional<QByteArray>("0123"));
    auto rest = observe(readStream(stream));
    ASSERT_TRUE(finishes(rest));
    EXPECT_EQ(rest->value, QByteArray("456789"));
}

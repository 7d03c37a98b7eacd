// The session's artwork images against the fake Jellyfin, through a real Jellyfin client and a real
// artwork disk cache in a temporary folder: which size step a view gets, when the memory answers
// without the disk or the server, what a cancelled or failed load leaves behind, and a load that
// outlives its loader.
#include "OstrelScreens/artwork/ArtworkImages.h"

#include "OstrelJellyfin/JellyfinServer.h"
#include "OstrelStore/artwork/ArtworkDiskCache.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/FakeJellyfin.h"
#include "tests/support/RunEventsUntil.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

using test::awaitBlocking;
using test::FakeJellyfin;
using test::runEventsUntil;

// A real PNG of width × height pixels, as a server's body.
std::string png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(120, 40, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into `bytes`, which is declared before it and so outlives it.
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to take it from.
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// 800 × 800 is larger than the largest step, 600, so a picture of 480 or 600 pixels in a test was
// scaled by the decoder and did not arrive in that size.
FakeJellyfin::Response pictureResponse()
{
    FakeJellyfin::Response response;
    response.body = png(800, 800);
    response.contentType = "image/png";
    return response;
}

// The sizes decodes were asked for, from the worker pool.
struct DecodeLog {
    QMutex mutex;
    std::vector<int> sizes;

    // Returns a copy made under the lock, since a decode on a pool thread may append at the same
    // moment. The log is not emptied, so a later call returns the earlier sizes again.
    std::vector<int> taken()
    {
        QMutexLocker lock(&mutex);
        return sizes;
    }
};

// Shared between a test and the coroutine it started. An empty `image` alone is ambiguous:
// `cancelled` tells a cancelled load from one that ended with nothing.
struct Outcome {
    bool done = false;
    bool cancelled = false;
    std::optional<QImage> image;
};

// Lets a test watch a load while it goes on driving the event loop. Both parameters are taken by
// value: they live in the coroutine frame, so the outcome stays valid even if a failed assertion
// ends the test first. An exception other than CancellationError leaves `done` false, and the
// waiting test then fails.
QCoro::Task<void> capture(QCoro::Task<std::optional<QImage>> task, std::shared_ptr<Outcome> outcome)
{
    try {
        outcome->image = co_await task;
    } catch (const CancellationError &) {
        outcome->cancelled = true;
    }
    // Set last on both paths, so a test that sees `done` can read the other two fields.
    outcome->done = true;
}

TEST(ArtworkImageSteps, aWantedSizeUsesTheSmallestStepNotBelowItAnd600AboveThat)
{
    // The pairs sit on both sides of a boundary: 120 stays at 120, while 121 already needs 240. A
    // wanted size of 0 gets the smallest step, and 601 falls back to 600.
    const std::pair<int, int> cases[] = {{0, 120},   {100, 120}, {120, 120}, {121, 240},
                                         {479, 480}, {600, 600}, {601, 600}, {2000, 600}};
    for (const auto &[wanted, step] : cases)
        EXPECT_EQ(ArtworkImages::stepFor(wanted), step) << "wanted " << wanted;
}

// The order of the members matters. `jellyfin` takes its address from `server` while it is being
// built, and `images` holds a plain pointer to `disk`. As members are destroyed in reverse, the
// loader goes before the disk cache, and the cache before its folder.
class ArtworkImagesTest : public ::testing::Test {
protected:
    static constexpr const char *coverPath = "/Items/al1/Images/Primary";
    // The item's id is the one inside `coverPath`; if they differed, loads would miss the route.
    const Artwork cover{ItemID::jellyfin("al1"), "c1"};

    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(dir.isValid());
        server.route("GET", coverPath, pictureResponse());
        ArtworkDiskCache::Setup cache;
        cache.directory = dir.filePath("artwork");
        cache.pruneAtStart = false;
        disk = std::make_unique<ArtworkDiskCache>(std::move(cache));
        images = std::make_unique<ArtworkImages>(ArtworkImages::Setup{
            .server = jellyfin,
            .disk = disk.get(),
            .decoder =
                [log = decodes](const QByteArray &bytes, int pixelSize) {
                    {
                        // The inner block ends the lock before the decoding starts, so decodes on
                        // several threads do not wait for each other. The size is noted first,
                        // which means a decode that fails is counted too.
                        QMutexLocker lock(&log->mutex);
                        log->sizes.push_back(pixelSize);
                    }
                    return ImageDecoding::decodeThumbnail(bytes, pixelSize);
                },
        });
    }

    // The loader goes first, then the pool gets up to 20 seconds to finish while the disk cache
    // and the server still exist. The last step delivers events that the workers posted to this
    // thread. The reset does nothing if a test has already dropped the loader.
    void TearDown() override
    {
        images.reset();
        QThreadPool::globalInstance()->waitForDone(20000);
        QCoreApplication::processEvents();
    }

    // The empty token means this load is not cancelled from the test; tests of cancelling start
    // their own through `capture`.
    std::optional<QImage> load(int pixels) { return awaitBlocking(images->load(cover, pixels, {})); }
    std::size_t imageRequests() const { return server.requests("GET", coverPath).size(); }

    // The cover's body stops after a few bytes until the test releases it.
    void holdTheCover()
    {
        FakeJellyfin::Response held = pictureResponse();
        // 64 bytes are less than the whole PNG, so the download has begun but cannot finish. Call
        // this before the load, since it replaces the route set in SetUp.
        held.pacing.holdAfter = 64;
        server.route("GET", coverPath, held);
    }

    QTemporaryDir dir;
    FakeJellyfin server;
    std::shared_ptr<JellyfinServer> jellyfin = std::make_shared<JellyfinServer>(JellyfinServerOptions{
        .serverURL = server.url(""),
        .token = "token",
        .userID = "u1",
        .deviceID = "test-device",
        .deviceName = "test",
        .appVersion = "0",
    });
    // Shared with the decoder's lambda, so a decode that outlasts the wait in TearDown still has a
    // log to write to.
    std::shared_ptr<DecodeLog> decodes = std::make_shared<DecodeLog>();
    std::unique_ptr<ArtworkDiskCache> disk;
    std::unique_ptr<ArtworkImages> images;
};

TEST_F(ArtworkImagesTest, aCoverShownAt200AfterOneAt480MakesNoSecondImageRequest)
{
    const auto large = load(480);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->size(), QSize(480, 480));
    EXPECT_EQ(imageRequests(), 1u);
    // The server was asked for 600 pixels, whatever the view's size.
    EXPECT_EQ(server.requests("GET", coverPath).front().queryValue("maxWidth"), "600");

    // Neither the disk nor the server could answer now: only the memory can.
    ASSERT_TRUE(QDir(disk->directory()).removeRecursively());
    server.route("GET", coverPath, FakeJellyfin::Response::withStatus(500));
    const auto small = load(200);
    ASSERT_TRUE(small);
    // Equal cache keys mean that both are the same picture data, not two decodes that look alike.
    // A view of 200 would need step 240, and the 480 already in memory serves it.
    EXPECT_EQ(small->cacheKey(), large->cacheKey());
    EXPECT_EQ(imageRequests(), 1u);
    EXPECT_EQ(decodes->taken(), std::vector<int>{480});
}

TEST_F(ArtworkImagesTest, aLargerViewThanTheCachedStepDecodesItsOwnStepFromTheKeptFile)
{
    ASSERT_TRUE(load(480));
    // The 480 in memory is too small for 600 and is not scaled up: a second decode runs on the
    // stored file.
    const auto full = load(600);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), QSize(600, 600));
    EXPECT_EQ(imageRequests(), 1u); // the disk cache kept the file
    EXPECT_EQ(decodes->taken(), (std::vector<int>{480, 600}));
    // The new step is a second entry; it does not replace the smaller one.
    EXPECT_EQ(images->memory().count(), 2u);
}

TEST_F(ArtworkImagesTest, theCachedImageIsTheLargestStepInMemoryAndNeverLoads)
{
    EXPECT_FALSE(images->cachedImage(cover));
    EXPECT_EQ(server.requestCount(), 0u);

    ASSERT_TRUE(load(240));
    ASSERT_TRUE(load(600));
    const auto cached = images->cachedImage(cover);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->size(), QSize(600, 600));
    // The views ask the same through the loader.
    ASSERT_TRUE(images->hasCached());
    const auto viaLoader = awaitBlocking(images->cached(cover, {}));
    ASSERT_TRUE(viaLoader);
    EXPECT_EQ(viaLoader->cacheKey(), cached->cacheKey());
}

TEST_F(ArtworkImagesTest, anArtworkWithoutAnAddressGivesNothingFromBoth)
{
    const Artwork nowhere{ItemID::jellyfin(".."), "c1"};
    // Checks the premise: the client builds no request for this id. Without that, the empty
    // results below would prove nothing about a missing address.
    ASSERT_FALSE(jellyfin->artworkRequest(nowhere.item, nowhere.tag, ArtworkImages::requestWidth));
    EXPECT_FALSE(awaitBlocking(images->load(nowhere, 240, {})));
    EXPECT_FALSE(images->cachedImage(nowhere));
    // Counts requests to any path, not just to the cover's.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ArtworkImagesTest, aFailedDownloadOrBytesThatAreNoImageGiveNothingAndKeepNothing)
{
    FakeJellyfin::Response notAnImage = FakeJellyfin::Response::json("{}");
    // Labelled as a PNG, so that the bytes themselves are what fails.
    notAnImage.contentType = "image/png";
    const std::pair<const char *, FakeJellyfin::Response> failures[] = {
        {"server error", FakeJellyfin::Response::withStatus(500)},
        {"not an image", notAnImage},
    };
    for (const auto &[name, response] : failures) {
        server.route("GET", coverPath, response);
        EXPECT_FALSE(load(240)) << name;
        EXPECT_FALSE(images->cachedImage(cover)) << name;
        EXPECT_EQ(images->memory().count(), 0u) << name;
    }
    // One request for each case: the first failure was not retried, and it was not remembered as
    // an answer for the second load.
    EXPECT_EQ(imageRequests(), 2u);
}

TEST_F(ArtworkImagesTest, aRequestCancelledWhileTheBytesDownloadKeepsNothing)
{
    holdTheCover();
    CancelSource cancel;
    auto outcome = std::make_shared<Outcome>();
    auto running = capture(images->load(cover, 240, cancel.token()), outcome);
    // Waits until the body is held, so the cancel surely lands in the middle of the download.
    ASSERT_TRUE(runEventsUntil([&] { return server.heldBodyCount() == 1; }));

    cancel.cancel();
    ASSERT_TRUE(runEventsUntil([&] { return outcome->done; }));
    EXPECT_TRUE(outcome->cancelled);
    EXPECT_FALSE(outcome->image);

    // Whatever the download does once the body goes on, nothing reaches the memory.
    server.releaseHeldBodies();
    QThreadPool::globalInstance()->waitForDone(20000);
    // The condition is never true, so this runs events for the full 300 ms and gives a late result
    // time to show up.
    runEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(images->memory().count(), 0u);
    EXPECT_FALSE(images->cachedImage(cover));
    EXPECT_TRUE(decodes->taken().empty());
}

TEST_F(ArtworkImagesTest, aLoadWhoseLoaderWentAwayEndsCancelledWhenItsBytesArrive)
{
    holdTheCover();
    auto outcome = std::make_shared<Outcome>();
    auto running = capture(images->load(cover, 240, {}), outcome);
    ASSERT_TRUE(runEventsUntil([&] { return server.heldBodyCount() == 1; }));

    // The load is still suspended here and its token is empty, so the cancelled outcome can come
    // only from the loader's end.
    images.reset();
    server.releaseHeldBodies();
    ASSERT_TRUE(runEventsUntil([&] { return outcome->done; }));
    EXPECT_TRUE(outcome->cancelled);
    EXPECT_FALSE(outcome->image);
}

} // namespace
} // namespace ostrel

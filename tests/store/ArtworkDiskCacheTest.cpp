// The artwork disk cache against the fake Jellyfin on 127.0.0.1: one download per URL, files named by the
// URL's digest, palettes remembered, and covers that are not whole images of a sane size never cached.
#include "OstrelStore/artwork/ArtworkDiskCache.h"
#include "OstrelPlatform/async/TaskScope.h"
#include "OstrelPlatform/http/HttpLoader.h"
#include "OstrelStore/artwork/ArtworkError.h"
#include "tests/platform/AsyncTestSupport.h"
#include "tests/store/ImageFixtures.h"
#include "tests/support/FakeJellyfin.h"
#include "tests/support/RunEventsUntil.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace ostrel::test {
namespace {

// Hands back the outcome at once, with the task still running, so a test can have several
// operations in flight. The caller must then run the event loop itself until `done` is set before
// it looks at the value or the error.
template <typename T>
std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task)
{
    return observe(std::move(task));
}

// Drives the event loop until the task ends. The check is an EXPECT because googletest's ASSERT
// macros cannot be used in a function that returns a value. A task that does not finish is
// therefore reported here, but its outcome is still returned, and callers check the value before
// using it where a later step depends on it.
template <typename T>
std::shared_ptr<Outcome<T>> await(QCoro::Task<T> task)
{
    auto outcome = observe(std::move(task));
    EXPECT_TRUE(finishes(outcome));
    return outcome;
}

// An exception_ptr can only be inspected by throwing it again. An outcome without an error and one
// with some other exception both give nullopt, so nullopt alone does not prove that the operation
// succeeded.
template <typename T>
std::optional<ArtworkError::Kind> artworkErrorOf(const Outcome<T> &outcome)
{
    try {
        if (outcome.error)
            std::rethrow_exception(outcome.error);
    } catch (const ArtworkError &error) {
        return error.kind();
    } catch (...) {
    }
    return std::nullopt;
}

// Each test has its own folder, fake server and loader. The caches are locals of the tests, so
// they are destroyed before the members they work on, and the folder, declared first, is the last
// member to go.
class ArtworkDiskCacheTest : public ::testing::Test {
protected:
    // Caches made within one test share the folder and the loader but nothing they hold in memory.
    // A second call therefore shows what survives on disk alone.
    std::unique_ptr<ArtworkDiskCache> makeCache(int64_t maxDiskBytes = ArtworkDiskCache::defaultMaxDiskBytes)
    {
        ArtworkDiskCache::Setup setup;
        setup.directory = m_dir.filePath("OstrelArtwork");
        setup.loader = m_loader;
        setup.maxDiskBytes = maxDiskBytes;
        // The tests compare the folder's exact contents, so no pruning may run when a cache is
        // made. Pruning is tested by calling prune() directly.
        setup.pruneAtStart = false;
        return std::make_unique<ArtworkDiskCache>(std::move(setup));
    }
    // Sorted by name, so an image comes right before its own ".palette" file. A folder that does
    // not exist yet gives an empty list, as does one where nothing was cached.
    QStringList files() const { return QDir(m_dir.filePath("OstrelArtwork")).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir m_dir;
    FakeJellyfin m_fake;
    std::shared_ptr<HttpLoader> m_loader = std::make_shared<HttpLoader>();
};

TEST_F(ArtworkDiskCacheTest, concurrentCallersShareOneDownloadAndLaterCallsReadTheFile)
{
    const QByteArray png = pngImage(40, 20, Qt::red);
    m_fake.serveFile("/Items/a/Images/Primary", png, "image/png");
    FakeJellyfin::FileOptions options;
    // The body stops after 10 bytes, fewer than any whole PNG has, so the download is still
    // unfinished when the second caller joins it.
    options.pacing.holdAfter = 10;
    m_fake.setFileOptions("/Items/a/Images/Primary", options);
    auto cache = makeCache();
    const QUrl url = m_fake.url("/Items/a/Images/Primary?maxWidth=300");

    auto first = start(cache->imageData(url));
    auto second = start(cache->imageData(url));
    ASSERT_TRUE(runEventsUntil([&] { return m_fake.heldBodyCount() == 1; }));
    m_fake.releaseHeldBodies();
    ASSERT_TRUE(runEventsUntil([&] { return first->done.load() && second->done.load(); }));
    ASSERT_TRUE(first->value && second->value);
    // Compared inside EXPECT_TRUE so that a failure prints the three sizes and not the raw image
    // bytes.
    EXPECT_TRUE(*first->value == png && *second->value == png)
        << first->value->size() << " " << second->value->size() << " of " << png.size();
    EXPECT_EQ(m_fake.requestCount(), 1u);

    // The digest covers the whole URL string with its query, written as 64 lower-case hex digits.
    // With ".img" the name has 68 characters and no character from the URL that a file system
    // could reject.
    const QString expectedName =
        QString::fromLatin1(QCryptographicHash::hash(url.toString().toUtf8(), QCryptographicHash::Sha256).toHex()) +
        ".img";
    EXPECT_EQ(ArtworkDiskCache::fileName(url), expectedName);
    EXPECT_EQ(files(), QStringList{expectedName});

    // A new cache over the same folder needs no network at all.
    auto again = makeCache();
    // The route now answers with an empty body, so a cache that did ask the server would neither
    // get the PNG nor leave the request count at 1.
    m_fake.removeRoute("GET", "/Items/a/Images/Primary");
    m_fake.serveFile("/Items/a/Images/Primary", {}, "image/png");
    auto fromDisk = await(again->imageData(url));
    ASSERT_TRUE(fromDisk->value.has_value());
    EXPECT_TRUE(*fromDisk->value == png) << fromDisk->value->size() << " bytes";
    EXPECT_EQ(m_fake.requestCount(), 1u);

    // Another query string is another entry.
    const QUrl other = m_fake.url("/Items/a/Images/Primary?maxWidth=600");
    EXPECT_NE(ArtworkDiskCache::fileName(other), expectedName);
}

// Cancelling belongs to one caller, not to the shared download: only the first call is given the
// token.
TEST_F(ArtworkDiskCacheTest, aCancelledCallerLeavesWhileTheOtherGetsTheBytes)
{
    const QByteArray png = pngImage(10, 10, Qt::blue);
    m_fake.serveFile("/cover", png, "image/png");
    FakeJellyfin::FileOptions options;
    options.pacing.holdAfter = 10;
    m_fake.setFileOptions("/cover", options);
    auto cache = makeCache();
    CancelSource leaving;
    auto cancelled = start(cache->imageData(m_fake.url("/cover"), leaving.token()));
    auto staying = start(cache->imageData(m_fake.url("/cover")));
    // Waiting for the held body puts the cancel in the middle of the transfer, when both callers
    // depend on the same download.
    ASSERT_TRUE(runEventsUntil([&] { return m_fake.heldBodyCount() == 1; }));
    leaving.cancel();
    ASSERT_TRUE(runEventsUntil([&] { return cancelled->done.load(); }));
    EXPECT_FALSE(cancelled->value.has_value());
    // The body is released only after the cancelled caller has ended, which shows that leaving
    // does not wait for the download to finish.
    m_fake.releaseHeldBodies();
    ASSERT_TRUE(runEventsUntil([&] { return staying->done.load(); }));
    ASSERT_TRUE(staying->value.has_value());
    EXPECT_TRUE(*staying->value == png);
}

TEST_F(ArtworkDiskCacheTest, coversThatAreNotWholeSaneImagesAreNeverCached)
{
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        // With nullopt, imageData hands the bytes over as they came, and only the palette, which
        // has to decode them, reports an error.
        std::optional<ArtworkError::Kind> imageError; // of imageData; palette then fails with cannotDecodeContent
    };
    // Two thirds of the JPEG keep its beginning and lose its end, so a look at the first bytes
    // alone would take it for an image. The PNG case claims 400 million pixels, about 1.6 GB at
    // four bytes each, though only a header is sent.
    const QByteArray jpeg = jpegImage(64, 64, Qt::green);
    const std::vector<Case> cases = {
        {"not found", 404, "missing", ArtworkError::Kind::badServerResponse},
        {"not modified", 304, {}, ArtworkError::Kind::badServerResponse},
        {"text instead of an image", 200, "<html>sign in</html>", std::nullopt},
        {"a truncated JPEG", 200, jpeg.left(jpeg.size() * 2 / 3), std::nullopt},
        {"a 20000 by 20000 PNG header", 200, hugePngHeader(20000, 20000), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeJellyfin::Response response;
        response.status = c.status;
        response.body = c.body.toStdString();
        response.contentType = "image/jpeg";
        m_fake.route("GET", "/bad", response);
        // Every case uses the same URL, and a cache remembers a URL whose body was not an image. A
        // cache kept from the previous case could answer from that memory and not from the new
        // response.
        auto cache = makeCache();
        const QUrl url = m_fake.url("/bad");
        auto image = await(cache->imageData(url));
        EXPECT_EQ(artworkErrorOf(*image), c.imageError);
        // This needs a fresh cache too, since the one above may already know the URL as bad and
        // would not download it through the background path. The temporary cache lives until await
        // has returned.
        auto inBackground = await(makeCache()->imageData(url, {}, HttpRequest::Priority::background));
        EXPECT_EQ(artworkErrorOf(*inBackground), c.imageError);
        // The second attempt must fail with the same kind as the first, whether the failure is
        // remembered or the server is asked again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto palette = await(cache->palette(url));
            EXPECT_FALSE(palette->value.has_value());
            // A failed download keeps its own kind: the 404 gives badServerResponse here as well.
            // The three bodies that arrive but do not decode give cannotDecodeContent.
            EXPECT_EQ(artworkErrorOf(*palette), c.imageError.value_or(ArtworkError::Kind::cannotDecodeContent));
        }
        // Checked after each case, so a stray file is reported under the name of the case that
        // left it.
        EXPECT_TRUE(files().isEmpty()) << files().join(" ").toStdString();
    }
}

// A cover that is not an image reaches the first caller once; every later call, for its bytes or its
// palette, fails at once without asking the server again. A cover that failed for another reason is
// asked for again.
TEST_F(ArtworkDiskCacheTest, aCoverThatIsNotAnImageIsAskedForOnce)
{
    m_fake.serveFile("/text", QByteArray("<html>sign in</html>"), "image/jpeg");
    auto cache = makeCache();
    const QUrl url = m_fake.url("/text");
    auto first = await(cache->imageData(url));
    ASSERT_TRUE(first->value.has_value());
    EXPECT_EQ(*first->value, QByteArray("<html>sign in</html>"));
    for (int shown = 0; shown < 3; ++shown) {
        EXPECT_EQ(artworkErrorOf(*await(cache->imageData(url))), ArtworkError::Kind::cannotDecodeContent);
        EXPECT_EQ(artworkErrorOf(*await(cache->palette(url, {}, HttpRequest::Priority::background))),
                  ArtworkError::Kind::cannotDecodeContent);
    }
    // Seven calls, the first one and three rounds of two, made a single request.
    EXPECT_EQ(m_fake.requests("GET", "/text").size(), 1u);
    EXPECT_EQ(cache->operationCount(), 0u);

    for (int shown = 0; shown < 2; ++shown)
        EXPECT_EQ(artworkErrorOf(*await(cache->imageData(m_fake.url("/missing")))),
                  ArtworkError::Kind::badServerResponse);
    // A 404 is not remembered, so two calls make two requests.
    EXPECT_EQ(m_fake.requests("GET", "/missing").size(), 2u);
}

TEST_F(ArtworkDiskCacheTest, palettesAreStoredBesideTheImageAndRemembered)
{
    m_fake.serveFile("/red", pngImage(30, 30, Qt::red), "image/png");
    auto cache = makeCache();
    const QUrl url = m_fake.url("/red");
    auto palette = await(cache->palette(url));
    ASSERT_TRUE(palette->value.has_value());
    EXPECT_EQ(palette->value->colours.front(), (ArtworkPalette::Colour{1, 0, 0}));
    const QString stem = ArtworkDiskCache::fileName(url);
    EXPECT_EQ(files(), (QStringList{stem, stem + ".palette"}));

    // Remembered in memory, even with the files gone.
    for (const QString &name : files())
        QFile::remove(m_dir.filePath("OstrelArtwork/" + name));
    // The image and palette files were deleted just above and the request count stays at 1, so
    // this answer can only come from the cache's memory.
    EXPECT_EQ(*await(cache->palette(url))->value, *palette->value);
    EXPECT_EQ(m_fake.requestCount(), 1u);

    // A new cache reads the palette file; one that does not decode is sampled again and rewritten.
    auto fresh = makeCache();
    EXPECT_EQ(*await(fresh->palette(url))->value, *palette->value);
    // The JSON is cut off after its first key. It is closed before the next cache is made so that
    // the bytes are on disk when that cache reads them.
    QFile broken(m_dir.filePath("OstrelArtwork/" + stem + ".palette"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"colours\":");
    broken.close();
    // The two earlier caches hold the palette in memory and would not look at the broken file.
    auto third = makeCache();
    EXPECT_EQ(*await(third->palette(url))->value, *palette->value);
    EXPECT_EQ(files(), (QStringList{stem, stem + ".palette"}));
}

// A palette nobody waits on yet (a home card's) is downloaded through the loader's background queue: it
// waits while the loader's background requests are all out, a cover someone opened goes ahead of it,
// and it arrives, and is cached, once one of them ends.
TEST_F(ArtworkDiskCacheTest, aBackgroundPaletteWaitsItsTurnBehindOtherBackgroundLoads)
{
    FakeJellyfin::Response slow;
    slow.body = "held answer";
    slow.contentType = "text/plain";
    // The server sends one byte and then holds the rest, so each of these requests stays open and
    // keeps its background place until the bodies are released.
    slow.pacing.holdAfter = 1;
    m_fake.route("GET", "/slow", slow);
    m_fake.serveFile("/red", pngImage(30, 30, Qt::red), "image/png");
    m_fake.serveFile("/green", pngImage(30, 30, Qt::green), "image/png");
    std::vector<std::shared_ptr<Outcome<HttpResponse>>> loads;
    // The loads go straight to the loader that the cache also uses. They fill its background
    // places exactly, so the palette below is the first request over the limit.
    for (int i = 0; i < HttpLoader::backgroundLimit; ++i) {
        HttpRequest request;
        request.url = m_fake.url("/slow");
        request.priority = HttpRequest::Priority::background;
        loads.push_back(start(m_loader->send(request, {})));
    }
    ASSERT_TRUE(runEventsUntil([&] { return m_fake.heldBodyCount() == std::size_t(HttpLoader::backgroundLimit); }));

    auto cache = makeCache();
    const QUrl red = m_fake.url("/red");
    auto waiting = start(cache->palette(red, {}, HttpRequest::Priority::background));
    // This runs a whole download at the default priority. It also gives the red cover time to
    // start if it were not held back, which gives the next two checks their meaning.
    auto opened = await(cache->palette(m_fake.url("/green")));
    ASSERT_TRUE(opened->value.has_value());
    EXPECT_FALSE(waiting->done);
    EXPECT_TRUE(m_fake.requests("GET", "/red").empty());

    m_fake.releaseHeldBodies();
    ASSERT_TRUE(finishes(waiting));
    ASSERT_TRUE(waiting->value.has_value());
    EXPECT_EQ(waiting->value->colours.front(), (ArtworkPalette::Colour{1, 0, 0}));
    EXPECT_TRUE(files().contains(ArtworkDiskCache::fileName(red)));
    // The slow loads must end as well before the test leaves, so that none is still running while
    // the fixture is torn down.
    for (const auto &load : loads)
        EXPECT_TRUE(finishes(load));
}

// A background download past the size limit fails like a streamed one, and is not cached.
TEST_F(ArtworkDiskCacheTest, aBackgroundDownloadPastTheLimitIsABadAnswer)
{
    FakeJellyfin::Response huge;
    // One byte more than the limit, so a check that is off by one would let it through.
    huge.body.assign(std::size_t(ArtworkDiskCache::maxImageBytes) + 1, 'x');
    huge.contentType = "image/jpeg";
    m_fake.route("GET", "/huge", huge);
    auto cache = makeCache();
    auto image = await(cache->imageData(m_fake.url("/huge"), {}, HttpRequest::Priority::background));
    EXPECT_EQ(artworkErrorOf(*image), ArtworkError::Kind::badServerResponse);
    EXPECT_TRUE(files().isEmpty());
}

// Operations of ended fetches and palettes are forgotten, whatever way they ended; one that still has
// a caller stays.
TEST_F(ArtworkDiskCacheTest, endedOperationsAreForgotten)
{
    m_fake.serveFile("/good", pngImage(12, 12, Qt::green), "image/png");
    m_fake.serveFile("/text", QByteArray("not an image"), "text/plain");
    m_fake.serveFile("/held", pngImage(12, 12, Qt::blue), "image/png");
    FakeJellyfin::FileOptions held;
    held.pacing.holdAfter = 10;
    m_fake.setFileOptions("/held", held);
    auto cache = makeCache();

    EXPECT_TRUE(await(cache->imageData(m_fake.url("/good")))->value);
    EXPECT_TRUE(await(cache->palette(m_fake.url("/good")))->value);
    EXPECT_TRUE(await(cache->imageData(m_fake.url("/missing")))->error); // 404
    EXPECT_TRUE(await(cache->palette(m_fake.url("/text")))->error);      // cannot decode
    // Four operations have ended in four ways by now: fetched, sampled, refused by the server and
    // not decodable.
    EXPECT_EQ(cache->operationCount(), 0u);

    // Two callers of a held download: the first leaving keeps it, the second leaving ends it.
    CancelSource first;
    CancelSource second;
    auto leaving = start(cache->imageData(m_fake.url("/held"), first.token()));
    auto staying = start(cache->imageData(m_fake.url("/held"), second.token()));
    ASSERT_TRUE(runEventsUntil([&] { return m_fake.heldBodyCount() == 1; }));
    first.cancel();
    ASSERT_TRUE(runEventsUntil([&] { return leaving->done.load(); }));
    EXPECT_EQ(cache->operationCount(), 1u);
    second.cancel();
    ASSERT_TRUE(runEventsUntil([&] { return staying->done.load(); }));
    // The operation is gone as soon as its last caller leaves, although the server is still
    // holding the body.
    EXPECT_EQ(cache->operationCount(), 0u);
    m_fake.releaseHeldBodies();

    // A URL forgotten is fetched anew from its file, with no download.
    const std::size_t downloads = cache->downloadCount();
    // The first fetch of this cover left its file in the folder, so the download count must not
    // move.
    EXPECT_TRUE(await(cache->imageData(m_fake.url("/good")))->value);
    EXPECT_EQ(cache->downloadCount(), downloads);
    EXPECT_EQ(cache->operationCount(), 0u);
    // The cancelled download winds down at its next network event.
    EXPECT_TRUE(runEventsUntil([&] { return cache->fetchesRunning() == 0; }));
}

TEST_F(ArtworkDiskCacheTest, pruningDeletesTheOldestFilesBeyondTheCap)
{
    const QString folder = m_dir.filePath("OstrelArtwork");
    QDir().mkpath(folder);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // By age, newest first, the order is b, d, c, a. It differs from the order by name, so
    // deleting by name could not pass.
    const std::vector<std::pair<QString, int>> ages = {{"a.img", 4}, {"b.img", 1}, {"c.img.palette", 3}, {"d.img", 2}};
    for (const auto &[name, daysOld] : ages) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1000, 'x'));
        // The bytes must be written out before the time is set. A later write, on close, would
        // move the modification time back to now.
        file.flush();
        file.setFileTime(now.addDays(-daysOld), QFileDevice::FileModificationTime);
    }
    // Larger than either cap but not named like a cache file, so it must be neither counted nor
    // deleted.
    QFile other(folder + "/notes.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(QByteArray(5000, 'x'));
    other.close();

    // The four cache files hold exactly 4000 bytes, and a total equal to the cap is allowed.
    ArtworkDiskCache::prune(folder, 4000);
    EXPECT_EQ(files().size(), 5u) << "nothing goes while under the cap";
    // Of 4000 bytes, a.img goes first (3000 left), then c.img.palette (2000 left), which is under
    // 2500, so b.img and d.img stay. A palette file is aged and counted like an image.
    ArtworkDiskCache::prune(folder, 2500);
    EXPECT_EQ(files(), (QStringList{"b.img", "d.img", "notes.txt"}));
}

} // namespace
} // namespace ostrel::test

// Scaled image decoding off the main thread: the sizes a picture is decoded at, bytes that must give no
// picture (and no crash), and the artwork loader that decodes on the worker pool.
#include "OstrelUI/artwork/ImageDecoding.h"
#include "OstrelStore/artwork/ImageCheck.h"
#include "OstrelUI/artwork/DecodingArtworkLoader.h"
#include "OstrelUI/artwork/LoadedArtworkModel.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/RunEventsUntil.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace ostrel;

namespace {

// A failed write is reported against the running test but does not stop it; the caller then gets
// whatever bytes were written.
QByteArray encoded(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

QByteArray picture(int width, int height, const char *format = "jpeg", bool progressive = false)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    return encoded(image, format, progressive);
}

// Bitwise CRC-32 as PNG chunks use it, lowest bit first. 0 - (crc & 1) is all ones when the low
// bit is set and zero otherwise, so the polynomial is mixed in without a branch.
uint32_t crc32(const QByteArray &bytes)
{
    uint32_t crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// Overwrites width bytes in place, highest first, so the bytes must already exist. For 0x1234 and
// width 2 the shifts are 8 and 0, which store 0x12 and then 0x34.
void putBigEndian(QByteArray &bytes, qsizetype at, uint32_t value, int width)
{
    for (int index = 0; index < width; ++index)
        bytes[at + index] = char((value >> (8 * (width - 1 - index))) & 0xFF);
}

// A real 1-by-1 PNG whose header claims width × height (with a correct checksum).
QByteArray pngClaiming(uint32_t width, uint32_t height)
{
    QByteArray bytes = picture(1, 1, "png");
    // Points at the chunk's type, not its length. The 4 type bytes are followed by 13 data bytes
    // that begin with width and height, so these lie at +4 and +8 and the checksum at +17.
    const qsizetype chunk = bytes.indexOf("IHDR");
    putBigEndian(bytes, chunk + 4, width, 4);
    putBigEndian(bytes, chunk + 8, height, 4);
    // Must come after both sizes are written: the checksum covers the 17 bytes of type and data,
    // and a stale one would get the file refused for damage instead of for its size.
    putBigEndian(bytes, chunk + 17, crc32(bytes.mid(chunk, 17)), 4);
    return bytes;
}

// A real 8-by-8 JPEG whose frame header claims width × height.
QByteArray jpegClaiming(uint16_t width, uint16_t height)
{
    QByteArray bytes = picture(8, 8);
    // The baseline frame marker. Two marker bytes, two length bytes and one precision byte precede
    // the sizes, and JPEG stores height before width, hence +5 and +7.
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    putBigEndian(bytes, frame + 5, height, 2);
    putBigEndian(bytes, frame + 7, width, 2);
    return bytes;
}

// A progressive JPEG whose last scan is repeated until it has `scans` scans.
QByteArray jpegWithScans(int scans)
{
    QByteArray bytes = picture(64, 64, "jpeg", true);
    const qsizetype last = bytes.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype end = bytes.lastIndexOf(QByteArray("\xFF\xD9", 2));
    // One whole scan, from its start marker up to the end-of-image marker. Copies go in just
    // before that end marker, so the file stays well formed.
    const QByteArray scan = bytes.mid(last, end - last);
    const int present = int(bytes.count(QByteArray("\xFF\xDA", 2)));
    // Only the missing scans are added. Asking for fewer than the encoder wrote gives a count of 0
    // and leaves the file as it was.
    bytes.insert(end, scan.repeated(std::max(0, scans - present)));
    return bytes;
}

} // namespace

TEST(ImageDecoding, theShorterSideBecomesThePixelSizeWithoutEnlarging)
{
    // The shorter side is 2000, so size 300 scales by 300 / 2000 and 4000 becomes 600. Size 3000
    // is more than 2000, so the picture keeps its own size.
    const QByteArray wide = picture(4000, 2000);
    const struct {
        const char *what;
        const QByteArray &bytes;
        int pixelSize;
        QSize size;
    } cases[] = {
        {"large picture, small size", wide, 300, {600, 300}},
        {"large picture, larger than itself", wide, 3000, {4000, 2000}},
        {"large picture, size 0 still gives a pixel", wide, 0, {1, 1}},
    };
    for (const auto &c : cases) {
        const auto image = ImageDecoding::decodeThumbnail(c.bytes, c.pixelSize);
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(image->size(), c.size) << c.what;
    }
    // One pixel high: the longer side is kept whole (min(size × L, L) = L).
    const auto line = ImageDecoding::decodeThumbnail(picture(900, 1, "png"), 300);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->size(), QSize(900, 1));
}

TEST(ImageDecoding, bytesThatAreNoWholeSaneImageGiveNone)
{
    const QByteArray jpeg = picture(64, 64);
    QByteArray oversized = picture(16, 16, "png");
    // The PNG in front is a whole picture; the padding takes the total past maxBytes by the PNG's
    // own length.
    oversized.append(QByteArray(ImageDecoding::maxBytes, '\0'));
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"nothing", QByteArray()},
        {"text", QByteArray("<html>not found</html>")},
        {"a JPEG cut in half", jpeg.left(jpeg.size() / 2)},
        {"a PNG header claiming 30000 x 30000", pngClaiming(30000, 30000)},
        {"a PNG header claiming 2^31 x 1", pngClaiming(0x80000000u, 1)},
        {"a JPEG header claiming 65000 x 65000", jpegClaiming(65000, 65000)},
        {"a progressive JPEG of too many scans", jpegWithScans(ImageCheck::maxJpegScans + 100)},
        {"a PNG followed by more than the byte limit", oversized},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(ImageDecoding::decodeThumbnail(c.bytes, 120)) << c.what;
    // The same JPEG with an ordinary number of scans decodes.
    EXPECT_TRUE(ImageDecoding::decodeThumbnail(jpegWithScans(12), 120));
}

// The injected decoder notes the thread it runs on and then decodes as usual. It writes to a local
// by reference, which works because awaitBlocking keeps this frame alive until the result is
// there. A pointer still null afterwards means the decoder was not used.
TEST(ImageDecoding, decodedRunsOnTheWorkerPoolAndResumesOnTheCallersThread)
{
    QThread *decodedOn = nullptr;
    auto recording = [&decodedOn](const QByteArray &bytes, int pixelSize) {
        decodedOn = QThread::currentThread();
        return ImageDecoding::decodeThumbnail(bytes, pixelSize);
    };
    const auto image = test::awaitBlocking(ImageDecoding::decoded(picture(400, 200), 100, {}, recording));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(200, 100));
    ASSERT_NE(decodedOn, nullptr);
    EXPECT_NE(decodedOn, QCoreApplication::instance()->thread());
}

// Runs the real loader and decoder with a scripted byte source. Both callables capture this and
// use the members above the loader, so those must stay declared before it: they are then built
// earlier and destroyed later. The source reads bytes and sourceThrows at each call, so a test can
// change them between loads.
class DecodingLoader : public ::testing::Test {
protected:
    QByteArray bytes = picture(4000, 2000);
    bool sourceThrows = false;
    int sourceCalls = 0;
    QMutex mutex;
    std::vector<QThread *> decodeThreads;

    DecodingArtworkLoader loader{[this](Artwork, CancelToken) -> QCoro::Task<std::optional<QByteArray>> {
                                     // Counted before the throw, so a failing call counts too.
                                     ++sourceCalls;
                                     if (sourceThrows)
                                         throw std::runtime_error("server unreachable");
                                     co_return bytes;
                                 },
                                 [this](const QByteArray &data, int pixelSize) {
                                     {
                                         // Decodes run on pool threads, so the list needs the
                                         // lock. It is held for the push alone, not for the
                                         // decode.
                                         QMutexLocker lock(&mutex);
                                         decodeThreads.push_back(QThread::currentThread());
                                     }
                                     return ImageDecoding::decodeThumbnail(data, pixelSize);
                                 }};
    std::unique_ptr<LoadedArtworkModel> model = std::make_unique<LoadedArtworkModel>();

    void TearDown() override
    {
        // The model goes first, then the pool is drained, then events run.
        model.reset();
        // Let any decode still on the pool end before the members it records into go.
        QThreadPool::globalInstance()->waitForDone(20000);
        // Runs what was posted to this thread while the loader and the other members still exist.
        QCoreApplication::processEvents();
    }

    void show()
    {
        model->setLoader(&loader);
        model->setSide(100);
        model->setArtwork(Artwork{ItemID::jellyfin("album"), "tag"});
    }
};

TEST_F(DecodingLoader, aViewGetsThePictureAtItsBucketDecodedOffTheMainThread)
{
    show();
    ASSERT_TRUE(test::runEventsUntil([this] { return model->image().has_value(); }));
    EXPECT_EQ(model->image()->size(), QSize(240, 120)); // bucket 120: the shorter side is 120
    QMutexLocker lock(&mutex);
    ASSERT_EQ(decodeThreads.size(), 1u);
    EXPECT_NE(decodeThreads[0], QCoreApplication::instance()->thread());
}

// The throwing case carries a valid picture, so the exception alone accounts for the missing
// image. In the other case the source succeeds and the decoder finds no image. In both, load()
// must finish with none and let no exception out.
TEST_F(DecodingLoader, aFailingSourceOrBytesThatAreNoImageLeaveThePlaceholder)
{
    const struct {
        const char *what;
        bool throws;
        QByteArray bytes;
    } cases[] = {
        {"source throws", true, picture(10, 10)},
        {"not an image", false, QByteArray("<html>")},
    };
    for (const auto &c : cases) {
        sourceThrows = c.throws;
        bytes = c.bytes;
        const auto image = test::awaitBlocking(loader.load(Artwork{ItemID::jellyfin("x"), ""}, 120, {}));
        EXPECT_FALSE(image) << c.what;
    }
    // One source call for each load: a failure is not retried.
    EXPECT_EQ(sourceCalls, 2);
}

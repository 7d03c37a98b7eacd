// Kept covers in a temporary folder: names by artwork, thumbnails fitted to 300 pixels with their
// orientation applied, nothing written for bytes that are not an image, and pruning.
#include "OstrelStore/covers/KeptCovers.h"
#include "tests/store/ImageFixtures.h"
#include "tests/support/Fixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Takes KeptCovers through its whole cycle in a temporary folder: store() turns image bytes into a
// file, existingFile() finds it again by artwork, and prune() removes the files of artworks that
// are not listed. The file name, a digest of item and tag, is what ties a file to its artwork, so
// the tests give each cover its own id to keep the files apart. The images come from the in-memory
// fixtures, and results are judged by reading the folder and the stored files back.
Artwork artwork(const std::string &id, const std::string &tag)
{
    return Artwork{ItemID::jellyfin(id), tag};
}

TEST(KeptCovers, namesAreTheDigestOfTheItemAndTheTag)
{
    const QString expected =
        QString::fromLatin1(QCryptographicHash::hash("jellyfin:abc\ntag1", QCryptographicHash::Sha256).toHex()) +
        ".jpg";
    EXPECT_EQ(KeptCovers::fileName(artwork("abc", "tag1")), expected);
    EXPECT_NE(KeptCovers::fileName(artwork("abc", "tag2")), expected);
    EXPECT_EQ(KeptCovers::fileName(artwork("abc", "tag1")), KeptCovers::fileName(artwork("abc", "tag1")));
}

TEST(KeptCovers, storesAThumbnailFittedToThreeHundredPixelsWithItsOrientation)
{
    QTemporaryDir dir;
    // Neither folder of this path exists yet, so store() has to create them.
    const KeptCovers covers(dir.filePath("nested/Covers"));
    struct Case {
        const char *name;
        QByteArray image;
        QSize stored;
    };
    // The longer side is brought down to 300 and the other follows: 500 by 1000 is scaled by 0.3
    // to 150 by 300. The turned JPEG is 200 by 100 as coded and 100 by 200 as seen, small enough
    // to keep its size.
    const std::vector<Case> cases = {
        {"a wide PNG is shrunk", pngImage(600, 300, Qt::red), {300, 150}},
        {"a small JPEG is not enlarged", jpegImage(100, 50, Qt::blue), {100, 50}},
        {"a JPEG turned a quarter by its orientation",
         encodedImage(filled(200, 100, Qt::green), "jpeg", QImageIOHandler::TransformationRotate90),
         {100, 200}},
        {"a tall JPEG", jpegImage(500, 1000, Qt::gray), {150, 300}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Artwork cover = artwork(c.name, "t");
        covers.store(c.image, cover);
        const std::optional<QString> file = covers.existingFile(cover);
        ASSERT_TRUE(file.has_value());
        QImageReader reader(*file);
        reader.setAutoTransform(true);
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.read().size(), c.stored);
    }
}

TEST(KeptCovers, bytesThatAreNotAWholeSaneImageWriteNothing)
{
    QTemporaryDir dir;
    const KeptCovers covers(dir.path());
    const Artwork cover = artwork("a", "t");
    covers.store(pngImage(50, 50, Qt::red), cover);
    const QByteArray before = test::readFile(*covers.existingFile(cover));
    const QByteArray jpeg = jpegImage(64, 64, Qt::green);
    for (const QByteArray &bad :
         {QByteArray("not an image"), jpeg.left(jpeg.size() / 2), hugePngHeader(20000, 20000), QByteArray()}) {
        // Each bad input is tried twice: over an artwork that has a cover, which must stay byte
        // for byte, and for one that has none, which must not gain a file.
        covers.store(bad, cover);
        EXPECT_EQ(test::readFile(*covers.existingFile(cover)), before);
        covers.store(bad, artwork("b", "t"));
        EXPECT_FALSE(covers.existingFile(artwork("b", "t")).has_value());
    }
}

TEST(KeptCovers, pruningDeletesOnlyJpgFilesOfArtworksNotKept)
{
    QTemporaryDir dir;
    const KeptCovers covers(dir.path());
    const Artwork kept = artwork("a", "1");
    const Artwork dropped = artwork("b", "1");
    covers.store(pngImage(10, 10, Qt::red), kept);
    covers.store(pngImage(10, 10, Qt::red), dropped);
    // Only stray.jpg may go, since no kept artwork has that name. UPPER.JPG stays because the
    // suffix is matched with its case.
    for (const char *name : {"notes.txt", "UPPER.JPG", "stray.jpg"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    covers.prune({kept});
    EXPECT_TRUE(covers.existingFile(kept).has_value());
    EXPECT_FALSE(covers.existingFile(dropped).has_value());
    QStringList expected{"UPPER.JPG", KeptCovers::fileName(kept), "notes.txt"};
    // The digest can sort before or after the other names, so both lists are sorted before they
    // are compared.
    expected.sort();
    QStringList remaining = QDir(dir.path()).entryList(QDir::Files);
    remaining.sort();
    EXPECT_EQ(remaining, expected);

    covers.prune({});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), (QStringList{"UPPER.JPG", "notes.txt"}));
}

} // namespace
} // namespace ostrel::test

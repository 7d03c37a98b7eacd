// The application-icon previews: every choice's image name draws a picture of its own, with round
// corners; other names draw nothing.
#include "OstrelUI/controls/buttons/IconPreviewItem.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <set>

using namespace ostrel;

namespace {
// Starts from a fully transparent image, so whatever the look leaves unpainted keeps alpha 0. The
// corner check in the first test depends on that.
QImage drawn(const IconPreviewLook &look)
{
    QImage image(56, 56, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintIconPreview(painter, QRectF(0, 0, 56, 56), 13, look);
    // The return hands the image on while the painter object still exists, so painting has to be
    // finished first.
    painter.end();
    return image;
}
} // namespace

TEST(IconPreview, everyChoiceDrawsAPictureOfItsOwnWithRoundCorners)
{
    const char *names[] = {"IconPandan", "IconTalas", "IconOmbak", "IconSantan", "IconJambu", "IconJambuSinging"};
    std::set<QByteArray> pictures;
    for (const char *name : names) {
        const auto look = IconPreviewLook::named(QString::fromLatin1(name));
        ASSERT_TRUE(look) << name;
        const QImage image = drawn(*look);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << name << ": the corner is cut round";
        EXPECT_EQ(qAlpha(image.pixel(28, 2)), 255) << name << ": the ground fills the frame";
        EXPECT_NE(image.pixel(28, 2), image.pixel(28, 30)) << name << ": the mark stands on the ground";
        // The raw pixels are the key, so two looks that draw the same collapse into one entry and
        // the final count falls below six. At 4 bytes a pixel a row is 224 bytes with no padding,
        // so only real pixels are compared.
        pictures.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(pictures.size(), std::size(names));
}

TEST(IconPreview, otherNamesDrawNothing)
{
    for (const char *name : {"", "classic", "iconpandan", "IconPandan.png"})
        EXPECT_FALSE(IconPreviewLook::named(QString::fromLatin1(name))) << name;
}

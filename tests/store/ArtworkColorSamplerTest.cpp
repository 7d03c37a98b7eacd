// The colour sampler on small hand-painted covers: ranking, spacing, padding, the base colour and the
// cases that fall back to the default palette.
#include "OstrelStore/artwork/ArtworkColorSampler.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
void PrintTo(const ArtworkPalette::Colour &c, std::ostream *out)
{
    *out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}
} // namespace ostrel

namespace ostrel::test {
namespace {

using Colour = ArtworkPalette::Colour;

// An opaque cover of width by height painted by paint(x, y).
QImage cover(int width, int height, const std::function<QColor(int, int)> &paint)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, paint(x, y));
    }
    return image;
}

void expectNear(const Colour &actual, const Colour &expected)
{
    EXPECT_NEAR(actual.red, expected.red, 1e-9);
    EXPECT_NEAR(actual.green, expected.green, 1e-9);
    EXPECT_NEAR(actual.blue, expected.blue, 1e-9);
}

void expectColours(const ArtworkPalette &palette, const std::vector<Colour> &colours, const Colour &base)
{
    ASSERT_EQ(palette.colours.size(), colours.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        SCOPED_TRACE(i);
        expectNear(palette.colours[i], colours[i]);
    }
    expectNear(palette.base, base);
}

TEST(ArtworkColorSampler, picksFrequentSaturatedColoursAndTheDarkestQuarterAsBase)
{
    const Colour red{1, 0, 0};
    const Colour blue{0, 0, 1};
    struct Case {
        const char *name;
        QImage image;
        std::vector<Colour> colours;
        Colour base;
    };
    const std::vector<Case> cases = {
        // One colour is padded with a darker and a lighter copy (clamped to 1).
        {"one red pixel", cover(1, 1, [](int, int) { return QColor(255, 0, 0); }), {red, {0.6, 0, 0}, red}, red},
        // Blue is darker by luminance and fills the darkest quarter.
        {"seven columns red, three blue",
         cover(10, 10, [](int x, int) { return x < 7 ? QColor(255, 0, 0) : QColor(0, 0, 255); }),
         {red, blue, {0.6, 0, 0}},
         blue},
        // Nearly black bins count for little: 20 × 0.3 = 6 against 80 × 0.3 × 0.15 = 3.6.
        {"80 % black, 20 % white",
         cover(10, 10, [](int, int y) { return y < 8 ? QColor(0, 0, 0) : QColor(255, 255, 255); }),
         {{1, 1, 1}, {0, 0, 0}, {0.6, 0.6, 0.6}},
         {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectColours(ArtworkColorSampler::palette(c.image), c.colours, c.base);
    }
}

TEST(ArtworkColorSampler, aFourthColourMayFollowAtTheLooserThresholdButThreeThereEndTheSearch)
{
    // Bands of decreasing size, so the counts fix the order: 40, 30, 20, 10 pixels.
    auto bands = [](std::vector<QColor> colours) {
        return cover(10, 10, [colours](int, int y) { return colours[y < 4 ? 0 : y < 7 ? 1 : y < 9 ? 2 : 3]; });
    };
    auto c = [](int r, int g, int b) { return Colour::fromBytes(r, g, b); };

    // Red, green and blue are found at 0.3; the dark red at 0.25 from red joins at 0.2.
    const ArtworkPalette four = ArtworkColorSampler::palette(
        bands({QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(191, 0, 0)}));
    ASSERT_EQ(four.colours.size(), 4u);
    expectNear(four.colours[3], c(191, 0, 0));

    // Only red at 0.3; two more at 0.2 make three, and the search ends before 0.12 could add (255, 0, 38).
    const ArtworkPalette three = ArtworkColorSampler::palette(
        bands({QColor(255, 0, 0), QColor(191, 0, 0), QColor(255, 64, 0), QColor(255, 0, 38)}));
    ASSERT_EQ(three.colours.size(), 3u);
    expectNear(three.colours[1], c(191, 0, 0));
    expectNear(three.colours[2], c(255, 64, 0));
}

TEST(ArtworkColorSampler, theBaseIsTheDarkestPixelForFewPixelsAndTheDarkestQuarterOtherwise)
{
    struct Case {
        int pixels;
        Colour base;
    };
    // Pixel i has grey level 10 × i (0 is the darkest).
    const std::vector<Case> cases = {
        {5, Colour::fromBytes(0, 0, 0)},
        {7, Colour::fromBytes(0, 0, 0)},
        {8, Colour::fromBytes(5, 5, 5)}, // the mean of the two darkest
    };
    for (const Case &c : cases) {
        const QImage image = cover(c.pixels, 1, [](int x, int) { return QColor(10 * x, 10 * x, 10 * x); });
        expectNear(ArtworkColorSampler::palette(image).base, c.base);
    }
}

TEST(ArtworkColorSampler, coversWithNothingOpaqueGiveTheDefaultPalette)
{
    QImage faint(4, 4, QImage::Format_ARGB32);
    faint.fill(QColor(255, 0, 0, 127));
    EXPECT_EQ(ArtworkColorSampler::palette(faint), ArtworkPalette::fallback());
    EXPECT_EQ(ArtworkColorSampler::palette(QImage()), ArtworkPalette::fallback());

    // One pixel of alpha 128 (above one half) is enough.
    faint.setPixelColor(0, 0, QColor(0, 0, 255, 128));
    const ArtworkPalette sampled = ArtworkColorSampler::palette(faint);
    EXPECT_NE(sampled, ArtworkPalette::fallback());
    expectNear(sampled.colours[0], {0, 0, 1});
}

TEST(ArtworkColorSampler, thumbnailsFitFortyEightPixelsWithoutEnlarging)
{
    struct Case {
        QSize image;
        QSize thumbnail;
    };
    const std::vector<Case> cases = {
        {{3000, 1500}, {48, 24}},
        {{10, 10}, {10, 10}},
        {{1, 4800}, {1, 48}},
        {{3000, 3000}, {48, 48}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ArtworkColorSampler::thumbnailSize(c.image), c.thumbnail);
}

} // namespace
} // namespace ostrel::test

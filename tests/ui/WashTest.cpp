// Wash colours derived from palettes, and the wash's cross-fade by generation.
#include "OstrelUI/wash/WashColours.h"
#include "OstrelUI/wash/WashFade.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ostrel;

namespace {

// Builds a palette from Qt colours in the order given. redF() and its kin turn 0 to 255 into 0 to
// 1, so the default base of 40 becomes about 0.157.
ArtworkPalette paletteOf(std::vector<QColor> colours, QColor base = QColor(40, 40, 40))
{
    ArtworkPalette palette;
    for (const auto &c : colours)
        palette.colours.push_back({c.redF(), c.greenF(), c.blueF()});
    palette.base = {base.redF(), base.greenF(), base.blueF()};
    return palette;
}

const ArtworkPalette six = paletteOf({Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta});

} // namespace

TEST(WashColours, paletteShapesDecideTheSource)
{
    const auto two = paletteOf({Qt::red, Qt::green});
    // Two colours count as none: fixed colours when not muted, the fallback's muted colours when muted.
    EXPECT_EQ(washColours(two, ColourScheme::dark, false), washColours(std::nullopt, ColourScheme::dark, false));
    EXPECT_EQ(washColours(two, ColourScheme::dark, false).base, QColor(25, 21, 14));
    EXPECT_EQ(washColours(two, ColourScheme::light, true),
              washColours(ArtworkPalette::fallback(), ColourScheme::light, true));
    EXPECT_EQ(washColours(ArtworkPalette::fallback(), ColourScheme::light, false).base, QColor(48, 41, 31));
    // Six colours draw four glows, from the first four.
    const auto colours = washColours(six, ColourScheme::dark, false);
    // ASSERT ends the test on a wrong count, so the indexing below stays inside the list.
    ASSERT_EQ(colours.glows.size(), 4u);
    EXPECT_EQ(colours.glows[0].hueF(), QColor(Qt::red).hueF());
    EXPECT_NEAR(colours.glows[2].hslHueF(), QColor(Qt::blue).hslHueF(), 1e-3);
}

TEST(WashColours, mutedBrightnessStaysLow)
{
    const auto colours = washColours(six, ColourScheme::dark, true);
    // The palette's base has a brightness of about 0.157, so it must be lowered to pass. The glows
    // start from colours at full brightness and must land between 0.13 and 0.27, above the base.
    EXPECT_LE(colours.base.valueF(), 0.09 + 1e-3);
    for (const auto &glow : colours.glows) {
        EXPECT_GE(glow.valueF(), 0.13 - 1e-3);
        EXPECT_LE(glow.valueF(), 0.27 + 1e-3);
    }
}

TEST(WashColours, lightSchemeSaturationRule)
{
    // Saturation before and after: 0.3 is raised by half to 0.45, while the nearly grey 0.05 and
    // the stronger 0.6 stay as they are. Three equal colours are passed below because two would
    // count as none.
    const struct {
        double saturation;
        double kept;
    } cases[] = {{0.3, 0.45}, {0.05, 0.05}, {0.6, 0.6}};
    for (const auto &c : cases) {
        const QColor colour = QColor::fromHsvF(0.3f, float(c.saturation), 0.3f);
        const auto glows = washColours(paletteOf({colour, colour, colour}), ColourScheme::light, false).glows;
        EXPECT_NEAR(toHsb({glows[0].redF(), glows[0].greenF(), glows[0].blueF()}).saturation, c.kept, 0.01)
            << c.saturation;
    }
}

TEST(WashColours, whiteDarkensInSeventeenSteps)
{
    const auto glows = washColours(paletteOf({Qt::white, Qt::white, Qt::white}), ColourScheme::light, false).glows;
    // Multiplying by 0.93 seventeen times gives about 0.291, whose sRGB luminance is about 0.069.
    // After sixteen steps it would be about 0.313 and 0.080, still over the 0.07 limit. The
    // tolerance is far smaller than one step, so a count off by one fails.
    EXPECT_NEAR(glows[0].valueF(), std::pow(0.93, 17), 0.003);
    EXPECT_LE(relativeLuminance(glows[0]), 0.07);
    EXPECT_EQ(glows[0].hsvSaturationF(), 0);
}

TEST(WashColours, outsideComponentsAreClampedAndNaNIsZero)
{
    const double nan = std::nan("");
    ArtworkPalette wild;
    wild.colours = {{nan, 2, -1}, {1e300, -1e300, 0.5}, {0.2, 0.3, 0.4}};
    wild.base = {nan, nan, nan};
    const auto clean = sanitised(wild);
    EXPECT_EQ(clean.colours[0].red, 0);
    EXPECT_EQ(clean.colours[0].green, 1);
    EXPECT_EQ(clean.colours[0].blue, 0);
    EXPECT_EQ(clean.colours[1].red, 1);
    EXPECT_EQ(clean.base.red, 0);
    for (const auto scheme : {ColourScheme::dark, ColourScheme::light}) {
        for (const bool muted : {false, true}) {
            const auto colours = washColours(wild, scheme, muted);
            EXPECT_TRUE(colours.base.isValid());
            // The raw palette must give the same wash as the sanitised one, so callers need not
            // sanitise first.
            EXPECT_EQ(colours, washColours(clean, scheme, muted));
        }
    }
}

TEST(WashFade, quickChangesCutEarlierFadesShortAndOnlyTheLastCompletes)
{
    const auto a = paletteOf({Qt::red, Qt::green, Qt::blue});
    const auto b = paletteOf({Qt::yellow, Qt::green, Qt::blue});
    const auto c = paletteOf({Qt::cyan, Qt::green, Qt::blue});
    WashFade fade(std::nullopt);
    EXPECT_FALSE(fade.hasTopLayer(std::nullopt));
    // change() returns a token for the fade it starts; complete() takes it back to tell which fade
    // has ended.
    const auto first = fade.change(a);
    fade.setIncomingOpacity(0.5);
    const auto second = fade.change(b);
    EXPECT_EQ(fade.shown(), a); // the first fade is cut short at its target
    EXPECT_EQ(fade.incomingOpacity(), 0);
    const auto third = fade.change(c);
    EXPECT_EQ(fade.shown(), b);
    // The tokens of the two overtaken fades must do nothing. If either were accepted, c would stop
    // being the incoming palette before its own fade had ended.
    fade.complete(first);
    fade.complete(second);
    EXPECT_EQ(fade.incoming(), c);
    EXPECT_TRUE(fade.hasTopLayer(c));
    fade.complete(third);
    EXPECT_EQ(fade.shown(), c);
    EXPECT_FALSE(fade.incoming());
    EXPECT_FALSE(fade.hasTopLayer(c));
    // Three changes make generation 3; completing a fade does not advance it.
    EXPECT_EQ(fade.generation(), 3);
}

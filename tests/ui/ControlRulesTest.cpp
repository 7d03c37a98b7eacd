// The shared controls' arithmetic: playing bars, volume, code card, lit symbols, index strip, stepper,
// progress and storage fractions, action band, hero, home cards, menu row and the switch's spring.
#include "OstrelUI/controls/ControlRules.h"
#include "OstrelUI/tokens/OstrelColor.h"
#include "tests/ui/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ostrel;
using namespace ostrel::ControlRules;

namespace {
using ostrel::test::inf;
using ostrel::test::notANumber;
} // namespace

TEST(PlayingBars, stillBarsStandAtTheirRestHeights)
{
    // The rest heights are 0.55, 1 and 0.4 of the full 14. The time of 12.5 must make no
    // difference while nothing plays.
    const auto heights = barHeights(false, 12.5);
    EXPECT_NEAR(heights[0], 7.7, 1e-9);
    EXPECT_NEAR(heights[1], 14, 1e-9);
    EXPECT_NEAR(heights[2], 5.6, 1e-9);
}

TEST(PlayingBars, movingBarsSwingBetween2Point8And14)
{
    // The swing is sine × 0.4 + 0.6, which runs from 0.2 to 1.0; times 14 that gives 2.8 to 14.
    // The slack of 1e-9 is for rounding. The last check below allows 1e-3, because 8e8 × 5.1 is
    // about 4.1e9, where neighbouring doubles are already some 5e-7 apart.
    for (double t = 0; t < 10; t += 0.013) {
        for (const double h : barHeights(true, t)) {
            EXPECT_GE(h, 2.8 - 1e-9);
            EXPECT_LE(h, 14 + 1e-9);
        }
    }
    // At t = 0 bar 1 stands at 14 × (sin 1.3 × 0.4 + 0.6).
    EXPECT_NEAR(barHeights(true, 0)[1], 14 * (std::sin(1.3) * 0.4 + 0.6), 1e-9);
    // Years of seconds since 2001 keep the same precision as small times.
    EXPECT_NEAR(barHeights(true, 8e8)[0], 14 * (std::sin(8e8 * 5.1) * 0.4 + 0.6), 1e-3);
}

TEST(PlayingBars, aTimeThatIsNotFiniteDrawsTheRestHeights)
{
    // The sine of infinity or NaN is NaN, which would pass into the drawn heights, so such a time
    // has to be caught before the sine is taken.
    EXPECT_EQ(barHeights(true, notANumber), barHeights(false, 0));
    EXPECT_EQ(barHeights(true, inf), barHeights(false, 0));
}

TEST(VolumeSlider, volumesOutsideTheRangeAndNaNDrawWithinIt)
{
    // NaN counts as silence, while the infinities go to the end they point to. NaN needs a rule of
    // its own, because each ordering comparison with it is false and a plain clamp would hand it
    // back.
    const struct {
        double volume;
        double shown;
    } cases[] = {{0.5, 0.5}, {1.7, 1}, {-0.2, 0}, {notANumber, 0}, {inf, 1}, {-inf, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(shownVolume(c.volume), c.shown) << c.volume;
}

TEST(VolumeSlider, dragWritesTheFractionOfTheTrackWithinZeroToOne)
{
    // The volume is x divided by the width, then limited: 50 / 200 gives 0.25, and 260 / 200 = 1.3
    // becomes 1. A width of 0 or NaN is replaced by 1, so nothing is divided by zero and 0.5 stays
    // 0.5.
    const struct {
        double x;
        double width;
        double volume;
    } cases[] = {
        {50, 200, 0.25},      {-30, 200, 0},          {260, 200, 1}, // left and right of the track
        {0.5, 0, 0.5},        {0.5, notANumber, 0.5},                // a track without width counts as 1 wide
        {notANumber, 200, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(volumeAt(c.x, c.width), c.volume) << c.x << " on " << c.width;
}

TEST(VolumeSlider, stepsStopAtTheEnds)
{
    // One step is 0.1. The first takes 0.95 to 1.05, limited to 1, and the next two must stay
    // there. Downwards, 0.05 stops at 0. NaN counts as 0 before the step, hence 0.1.
    double volume = 0.95;
    for (int i = 0; i < 3; ++i)
        volume = volumeIncremented(volume);
    EXPECT_EQ(volume, 1);
    EXPECT_EQ(volumeDecremented(0.05), 0);
    EXPECT_EQ(volumeIncremented(notANumber), 0.1);
}

TEST(VolumeSlider, percentTextRoundsHalfAwayFromZero)
{
    // 0.125 is exact in binary, so 12.5 is a true tie: rounding half to even would give 12, and 13
    // is expected. Values are limited to the range first, so 3 reads as 100 percent.
    const struct {
        double volume;
        const char *text;
    } cases[] = {{0.125, "13 percent"},
                 {0.124, "12 percent"},
                 {1, "100 percent"},
                 {notANumber, "0 percent"},
                 {3, "100 percent"}};
    for (const auto &c : cases)
        EXPECT_EQ(volumePercentText(c.volume).toStdString(), c.text);
}

TEST(CodeCard, sixCharactersShowInTwoGroupsAndAreSpelledOneByOne)
{
    // The length that decides is counted in user-perceived characters, not in QChars. The last
    // code has seven QChars but six characters, so it is still split after the third, and the
    // accent stays with its letter. Codes of any other length are shown whole, yet still spelled
    // with spaces between the characters.
    const struct {
        QString code;
        QString shown;
        QString spelled;
    } cases[] = {
        {QStringLiteral("123456"), QStringLiteral("123 456"), QStringLiteral("1 2 3 4 5 6")},
        {QStringLiteral("12345"), QStringLiteral("12345"), QStringLiteral("1 2 3 4 5")},
        {QStringLiteral("1234567"), QStringLiteral("1234567"), QStringLiteral("1 2 3 4 5 6 7")},
        {QString(), QString(), QString()},
        // Six user-perceived characters, one of them two code points (e + combining acute).
        {QStringLiteral("AB\u0065\u0301DEF"), QStringLiteral("AB\u0065\u0301 DEF"),
         QStringLiteral("A B \u0065\u0301 D E F")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(displayCode(c.code), c.shown) << c.code.toStdString();
        EXPECT_EQ(spelledCode(c.code), c.spelled) << c.code.toStdString();
    }
}

// The forward mark of a link points the way the window reads and stands at the line's far end from
// where reading starts: a Latin name in a mirrored window takes "‹ " in front; a right-to-left name
// keeps " ›", which its own direction draws at its left, pointing left.
TEST(LinkMarks, theForwardMarkFacesTheWayTheWindowReads)
{
    // The mark counts only as the ending of a space followed by "›", so "Ends in a mark›" stays as
    // it is. A name with no letters has no right-to-left direction of its own, so a bare " ›" is
    // turned like a Latin name and becomes "‹ ".
    const struct {
        QString text;
        bool mirrored;
        QString shown;
    } cases[] = {
        {QStringLiteral("The Tidewater Band \u203a"), false, QStringLiteral("The Tidewater Band \u203a")},
        {QStringLiteral("The Tidewater Band \u203a"), true, QStringLiteral("\u2039 The Tidewater Band")},
        {QStringLiteral("\u05e0\u05d2\u05df \u203a"), true, QStringLiteral("\u05e0\u05d2\u05df \u203a")},
        {QStringLiteral("\u05e0\u05d2\u05df \u203a"), false, QStringLiteral("\u05e0\u05d2\u05df \u203a")},
        {QStringLiteral("No link here"), true, QStringLiteral("No link here")},
        {QStringLiteral("Ends in a mark\u203a"), true, QStringLiteral("Ends in a mark\u203a")},
        {QStringLiteral(" \u203a"), true, QStringLiteral("\u2039 ")},
        {QString(), true, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(facingLink(c.text, c.mirrored), c.shown) << c.text.toStdString() << (c.mirrored ? " mirrored" : "");
    // The symbol form of the same rule: a drawn chevron has no text direction to turn it, so its
    // name has to change.
    EXPECT_EQ(forwardChevron(false), QStringLiteral("chevron.right"));
    EXPECT_EQ(forwardChevron(true), QStringLiteral("chevron.left"));
}

TEST(LitSymbols, onlyTableEntriesTakeTheirLitVariant)
{
    // The lit name is looked up, not built by adding ".fill": "applewatch" gets a quite different
    // ending, and "play.fill", which is filled already, must not get a second one.
    const struct {
        const char *symbol;
        bool lit;
        const char *shown;
    } cases[] = {
        {"heart", true, "heart.fill"},
        {"heart", false, "heart"},
        {"play.fill", true, "play.fill"},
        {"arrow.down.circle", true, "arrow.down.circle.fill"},
        {"applewatch", true, "applewatch.radiowaves.left.and.right"},
        {"quote.bubble", true, "quote.bubble.fill"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(litSymbol(QString::fromLatin1(c.symbol), c.lit).toStdString(), c.shown);
}

TEST(LitSymbols, inkFollowsTheLitFlagAndTheScheme)
{
    EXPECT_EQ(litInk(true, true), OstrelColor::accentInk());
    EXPECT_EQ(litInk(true, false), OstrelColor::accentDeep());
    EXPECT_EQ(litInk(false, true), primaryLabel(true));
    EXPECT_EQ(litInk(false, false), primaryLabel(false));
    // Without this, the two unlit checks above would also pass if the second flag were ignored.
    EXPECT_NE(primaryLabel(true), primaryLabel(false));
}

TEST(PlayDisc, glyphIsFortyTwoHundredthsOfTheDiscAndPlayMovesRight)
{
    // 40 × 0.42 = 16.8. Only the play glyph is shifted; pause stays centred at 0.
    EXPECT_NEAR(playDiscGlyphSize(40), 16.8, 1e-9);
    EXPECT_EQ(playDiscGlyphOffset(QStringLiteral("play.fill")), 2);
    EXPECT_EQ(playDiscGlyphOffset(QStringLiteral("pause.fill")), 0);
}

TEST(IndexStrip, letterUnderThePointer)
{
    // The strip holds "#" followed by the 26 letters A to Z.
    ASSERT_EQ(indexLetters().size(), 27);
    EXPECT_EQ(indexLetters().front(), QStringLiteral("#"));
    EXPECT_EQ(indexLetters().back(), QStringLiteral("Z"));
    // Each of the 27 entries is 540 / 27 = 20 high, so 25 falls on index 1 and 539 on index 26.
    // Positions beyond the strip take the nearest end, and NaN takes the first entry.
    const struct {
        double y;
        int index;
    } cases[] = {{0, 0}, {25, 1}, {539, 26}, {-10, 0}, {600, 26}, {notANumber, 0}, {inf, 26}, {-inf, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(indexAt(c.y, 540, 27), c.index) << c.y;
    // No letters, or a height that is zero or not a number, leaves nothing to divide by, so there
    // is no index at all instead of a made-up 0.
    EXPECT_EQ(indexAt(10, 540, 0), std::nullopt);
    EXPECT_EQ(indexAt(10, 0, 27), std::nullopt);
    EXPECT_EQ(indexAt(10, notANumber, 27), std::nullopt);
}

TEST(Stepper, buttonsAreEnabledOnlyWhenTheStepKeepsTheValueInRange)
{
    // The range is written as lower bound, upper bound and step, and both bounds belong to it.
    // Each button is judged by where its own step would land: from 8 with step 4, 4 is allowed and
    // 12 is not. From 1 with step 1, 0 is still allowed.
    const struct {
        const char *name;
        double value;
        StepperRange range;
        bool decrease;
        bool increase;
    } cases[] = {
        {"at the lower bound", 0, {0, 10, 1}, false, true},
        {"one step up", 1, {0, 10, 1}, true, true},
        {"at the upper bound", 10, {0, 10, 1}, true, false},
        {"a step past the upper bound", 8, {0, 10, 4}, true, false},
        // A broken step or value would let the buttons leave the range: both are disabled.
        {"step 0", 5, {0, 10, 0}, false, false},
        {"negative step", 5, {0, 10, -1}, false, false},
        {"NaN step", 5, {0, 10, notANumber}, false, false},
        {"infinite step", 5, {0, 10, inf}, false, false},
        {"NaN value", notANumber, {0, 10, 1}, false, false},
        {"inverted range", 5, {10, 0, 1}, false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(canDecrease(c.value, c.range), c.decrease) << c.name;
        EXPECT_EQ(canIncrease(c.value, c.range), c.increase) << c.name;
    }
}

TEST(Fractions, ringArcAndStorageFillStayInTheirRanges)
{
    // Both results are limited to 1, but they differ at the low end: the arc never falls below
    // 0.04, while the fill may reach 0. So 0.01 gives an arc of 0.04 and a fill of 0.01, and NaN
    // is treated like 0 in both.
    const struct {
        double fraction;
        double arc;
        double fill;
    } cases[] = {{0, 0.04, 0},    {0.5, 0.5, 0.5},       {0.01, 0.04, 0.01}, {1.5, 1, 1},
                 {-0.3, 0.04, 0}, {notANumber, 0.04, 0}, {inf, 1, 1}};
    for (const auto &c : cases) {
        EXPECT_EQ(ringArc(c.fraction), c.arc) << c.fraction;
        EXPECT_EQ(storageFill(c.fraction), c.fill) << c.fraction;
    }
}

TEST(ActionBand, sidesShareTheWidthOfTheLongerSideOnlyWhenBothHaveActions)
{
    // The order of the sides does not matter: 1 and 3 actions give both sides the 160 that three
    // need, and one action on each side needs 44. If either side is empty there is nothing to
    // balance, so the shared width is 0 even with two actions on the other.
    EXPECT_EQ(actionBandSideWidth(1, 3), 160);
    EXPECT_EQ(actionBandSideWidth(3, 1), 160);
    EXPECT_EQ(actionBandSideWidth(1, 1), 44);
    EXPECT_EQ(actionBandSideWidth(2, 0), 0);
    EXPECT_EQ(actionBandSideWidth(0, 0), 0);
}

TEST(Hero, heightsFollowScaleAndWidth)
{
    // The band is 240 times the scale: 240 × 1.45 = 348.
    EXPECT_EQ(heroBandHeight(1), 240);
    EXPECT_NEAR(heroBandHeight(1.45), 348, 1e-9);
    // The heights fit 0.65 of the width, held between 300 and 420: 600 gives 390, 400 would give
    // 260 and is raised to 300, 700 would give 455 and is lowered to 420. An unknown width takes
    // the lower bound.
    const struct {
        double width;
        double height;
    } cases[] = {{0, 300}, {400, 300}, {600, 390}, {700, 420}, {2000, 420}, {notANumber, 300}};
    for (const auto &c : cases)
        EXPECT_NEAR(heroFadingHeight(c.width), c.height, 1e-9) << c.width;
}

TEST(Hero, wideTrailingFadeIsTheFadeInMirroredAscending)
{
    // Mirroring maps a location x to 1 - x, so a stop at 0.12 lands at 0.88. That also reverses
    // the order, so the stops must be turned round to ascend again, from opaque at 0.8 to clear at
    // 1.
    const auto stops = heroWideTrailingStops();
    const std::vector<HeroFadeStop> expected{{0.8, 1}, {0.88, 0.75}, {0.94, 0.35}, {1, 0}};
    // Stops the test on a different count, because the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(stops.size(), expected.size());
    for (std::size_t i = 0; i < stops.size(); ++i) {
        EXPECT_NEAR(stops[i].location, expected[i].location, 1e-9);
        EXPECT_EQ(stops[i].opacity, expected[i].opacity);
    }
}

TEST(HomeCards, darkTileFillIsDarkenedAndSoftenedLightIsUnchanged)
{
    const auto light = tileFillColours(QStringLiteral("Rock"), false);
    EXPECT_EQ(light, OstrelColor::tileGradient("Rock"));
    const auto dark = tileFillColours(QStringLiteral("Rock"), true);
    const QColor original = light.first;
    // The expected colour is worked out in two steps: each channel is darkened to 0.62, then moved
    // a fifth of the way towards the luminance of the darkened colour. A darkened channel of 0.5
    // with a luminance of 0.3 becomes 0.3 + 0.8 × 0.2 = 0.46. The tolerance of 1e-4 covers QColor
    // keeping its channels as 16-bit integers.
    const double r = original.redF() * 0.62, g = original.greenF() * 0.62, b = original.blueF() * 0.62;
    const double lum = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    EXPECT_NEAR(dark.first.redF(), lum + 0.8 * (r - lum), 1e-4);
    EXPECT_NEAR(dark.first.greenF(), lum + 0.8 * (g - lum), 1e-4);
    EXPECT_NEAR(dark.first.blueF(), lum + 0.8 * (b - lum), 1e-4);
}

TEST(HomeCards, artistLineIsLeftOutOnlyWhenAnsweredWithoutArtists)
{
    // The first flag says whether the answer has come, the second whether it has artists. Until it
    // has come the line keeps its place, whatever the second flag says.
    EXPECT_TRUE(mixCardShowsArtistLine(false, false));
    EXPECT_TRUE(mixCardShowsArtistLine(false, true));
    EXPECT_TRUE(mixCardShowsArtistLine(true, true));
    EXPECT_FALSE(mixCardShowsArtistLine(true, false));
}

TEST(Surfaces, brandSurfaceTakesTheFirstColourAtItsOpacitiesAndTheGroundForTheButtonTitle)
{
    const QColor ground(20, 30, 40);
    const QColor first(230, 220, 200);
    const OstrelSurface surface = surfaceFromBrand(ground, first);
    EXPECT_EQ(surface.text, first);
    // The tolerance of 0.005 is a little more than one step of an 8-bit alpha, 1 / 255 or about
    // 0.004.
    EXPECT_NEAR(surface.secondary.alphaF(), 0.62, 0.005);
    EXPECT_NEAR(surface.placeholder.alphaF(), 0.70, 0.005);
    EXPECT_NEAR(surface.fill.alphaF(), 0.10, 0.005);
    // rgb() leaves the alpha out, so this compares the colour alone: the secondary ink is the
    // first colour made translucent, not a different one.
    EXPECT_EQ(surface.secondary.rgb(), first.rgb());
    EXPECT_EQ(surface.buttonFill, first);
    EXPECT_EQ(surface.buttonInk, ground);
    // Surfaces that differ only in the button's ink are different values.
    EXPECT_NE(surface, surfaceFromBrand(QColor(0, 0, 0), first));
}

TEST(Thumbnails, shorterSideBecomesThePixelSizeWithoutEnlarging)
{
    // The result is the limit for the longer side, pixelSize × longer / shorter: 300 × 4000 / 2000
    // = 600. It never exceeds the image's own longer side, so 3000, which would need 6000, gives
    // 4000. In the last row the product is 4e18, far beyond 32 bits, so it has to be formed in a
    // wider type. Without a known size the requested one is returned.
    const struct {
        int width;
        int height;
        int pixelSize;
        int maxSide;
    } cases[] = {
        {4000, 2000, 300, 600},                                       // shorter side 300
        {4000, 2000, 3000, 4000},                                     // never beyond the image's own longer side
        {4000, 1, 300, 4000},                                         // one pixel high: min(300 × L, L)
        {600, 600, 0, 1},                                             // a size of 0 still asks for one pixel
        {0, 0, 300, 300},                                             // no size known
        {2'000'000'000, 2'000'000'000, 2'000'000'000, 2'000'000'000}, // no overflow
    };
    for (const auto &c : cases)
        EXPECT_EQ(thumbnailMaxSide(c.width, c.height, c.pixelSize), c.maxSide) << c.width << "x" << c.height;
    // 600 × 600 pixels of 4 bytes each; a null image costs nothing.
    EXPECT_EQ(imageByteCost(QImage(600, 600, QImage::Format_ARGB32)), 1'440'000);
    EXPECT_EQ(imageByteCost(QImage()), 0);
}

TEST(MenuRow, accessibleLabelJoinsTitleAndDetail)
{
    EXPECT_EQ(menuRowAccessibleLabel(QStringLiteral("Quality"), QStringLiteral("On Wi-Fi")),
              QStringLiteral("Quality, On Wi-Fi"));
    // An empty detail must not leave a comma behind the title.
    EXPECT_EQ(menuRowAccessibleLabel(QStringLiteral("Quality"), QString()), QStringLiteral("Quality"));
}

TEST(SwitchSpring, knobFollowsTheDampedSpringAndEndsAtOne)
{
    EXPECT_GT(switchSpringSeconds(), 0.2);
    EXPECT_LT(switchSpringSeconds(), 0.4);
    // The argument is the share of the spring's duration, not seconds. Both ends are exact,
    // although a damped spring only approaches its target, so the knob comes to rest precisely in
    // place. A time past the end, or NaN, also gives the resting position.
    EXPECT_EQ(switchSpringProgress(0), 0);
    EXPECT_EQ(switchSpringProgress(1), 1);
    EXPECT_EQ(switchSpringProgress(1.2), 1);
    EXPECT_EQ(switchSpringProgress(std::numeric_limits<double>::quiet_NaN()), 1);
    double highest = 0;
    double previous = 0;
    bool rising = true;
    for (int i = 1; i < 100; ++i) {
        const double position = switchSpringProgress(i / 100.0);
        highest = std::max(highest, position);
        // Only the first 40 percent has to rise steadily: after the overshoot the knob moves back,
        // so a check over the whole run would fail.
        if (i < 40)
            rising = rising && position > previous;
        previous = position;
    }
    EXPECT_TRUE(rising);
    // Damping 0.85 overshoots by about 0.6% before it settles.
    EXPECT_GT(highest, 1.0);
    EXPECT_LT(highest, 1.01);
    // Just before the end the spring must already be near 1, or the exact 1 at the end would show
    // as a jump.
    EXPECT_NEAR(switchSpringProgress(0.99), 1, 0.002);
}

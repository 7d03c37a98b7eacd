// Status line, duration text, the time text and arithmetic of the scrubber, and texts cut or fitted
// to a width.
#include "OstrelUI/text/OstrelStatusLine.h"
#include "OstrelUI/text/OstrelTime.h"
#include "OstrelUI/text/TextFit.h"
#include "tests/ui/NonFinite.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ostrel;

namespace {
using ostrel::test::inf;
using ostrel::test::notANumber;
// A fixed locale keeps the grouping in "1,234" the same whatever the machine's settings.
const QLocale english(QLocale::English, QLocale::UnitedStates);
} // namespace

TEST(DurationText, secondsMinutesAndHours)
{
    // Values are rounded, then the unit is chosen: 59.4 stays 59 s, but 59.5 rounds to 60 and
    // reads 1 min. Likewise 3570 s is 59.5 minutes, which rounds to 60 and reads 1 hr. Anything
    // above zero shows at least 1 s. A huge finite value is held at 10^15 minutes, which is
    // 16666666666666 hr 40 min, while infinity gives no text.
    const struct {
        double seconds;
        const char *text; // nullptr: no text
    } cases[] = {
        {19, "19 s"},  {0.2, "1 s"},   {59.4, "59 s"},        {59.5, "1 min"},      {89.9, "1 min"},
        {90, "2 min"}, {210, "4 min"}, {3570, "1 hr"},        {3630, "1 hr 1 min"}, {7200, "2 hr"},
        {0, nullptr},  {-5, nullptr},  {notANumber, nullptr}, {inf, nullptr},       {1e300, "16666666666666 hr 40 min"},
    };
    for (const auto &c : cases) {
        const auto text = OstrelStatusLine::durationText(c.seconds);
        if (c.text)
            EXPECT_EQ(text.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.text)) << c.seconds;
        else
            EXPECT_FALSE(text) << c.seconds;
    }
}

TEST(StatusLine, partsInOrder)
{
    using P = StatusCounts::Progress;
    // Parts that say nothing are left out: a third value of 1 shows no discs, and a zero duration,
    // album count or download size is dropped. Only the song count stays at zero. A running
    // download replaces the downloaded size, so P{3, 12} hides the 5 MB, while P{0, 0} counts as
    // no download and the size shows again.
    const struct {
        StatusCounts counts;
        const char *line;
    } cases[] = {
        {{1, 210.0, 1, 1, std::nullopt, std::nullopt}, "1 song · 4 min · 1 album"},
        {{1234, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, "1,234 songs"},
        {{0, 0.0, 2, 0, std::nullopt, std::nullopt}, "0 songs · 2 discs"},
        {{12, std::nullopt, std::nullopt, 1500, 5000000, P{3, 12}}, "12 songs · 1,500 albums · downloading 3 of 12"},
        {{12, std::nullopt, std::nullopt, std::nullopt, 5000000, P{0, 0}}, "12 songs · 5 MB downloaded"},
        {{12, std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt}, "12 songs"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OstrelStatusLine::text(c.counts, english), QString::fromUtf8(c.line));
}

TEST(TimeText, minutesAndTwoDigitSeconds)
{
    // Seconds are cut, so 59.9 reads 0:59, and minutes run on past the hour: 7325 is 122 × 60 + 5.
    // Negative values and NaN read as zero, but infinity is held at 2^53 seconds, the limit up to
    // which a double holds every whole number.
    const struct {
        double seconds;
        const char *text;
    } cases[] = {{0, "0:00"},    {59.9, "0:59"},       {61, "1:01"},
                 {600, "10:00"}, {3600, "60:00"},      {7325, "122:05"},
                 {-5, "0:00"},   {notANumber, "0:00"}, {inf, "150119987579016:32"}};
    for (const auto &c : cases)
        EXPECT_EQ(OstrelTime::text(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(Scrubber, framesForDurationsAndDrags)
{
    // With a usable duration the position is held within it: 30 of 120 fills 0.25 and leaves 90 s,
    // shown as 1:30 after a minus sign (U+2212). A zero or negative duration differs from none at
    // all: both leave the bar empty and show the raw position, but only the former still has a
    // remaining text.
    const struct {
        double position;
        std::optional<double> duration;
        std::optional<double> dragging;
        double fraction;
        const char *elapsed;
        const char *remaining; // nullptr: none
    } cases[] = {
        {75, std::nullopt, std::nullopt, 0, "1:15", nullptr}, // no duration: raw position
        {75, 0.0, std::nullopt, 0, "1:15", "\u22120:00"},
        {75, -3.0, std::nullopt, 0, "1:15", "\u22120:00"},
        {30, 120.0, std::nullopt, 0.25, "0:30", "\u22121:30"},
        {500, 120.0, std::nullopt, 1, "2:00", "\u22120:00"}, // beyond the end fills the bar
        {30, 120.0, 0.5, 0.5, "1:00", "\u22121:00"},         // a drag shows the dragged place
        {30, 120.0, 1.7, 1, "2:00", "\u22120:00"},
    };
    for (const auto &c : cases) {
        const auto frame = OstrelTime::frame(c.position, c.duration, c.dragging);
        EXPECT_DOUBLE_EQ(frame.fraction, c.fraction) << c.position;
        EXPECT_EQ(frame.elapsedText, QString::fromUtf8(c.elapsed)) << c.position;
        EXPECT_EQ(frame.hasRemaining, c.remaining != nullptr);
        // The remaining text is compared only where one is expected; the flag above covers the
        // other case.
        if (c.remaining)
            EXPECT_EQ(frame.remainingText, QString::fromUtf8(c.remaining));
    }
}

TEST(Scrubber, dragsSeekOnlyWithAUsableDurationAndWidth)
{
    // 50 of 200 px is a quarter of the width, and a quarter of 120 s is 30 s. Places outside the
    // bar are held at its ends.
    EXPECT_EQ(OstrelTime::seekTarget(50, 200, 120.0), 30.0); // a click without movement seeks there
    EXPECT_EQ(OstrelTime::seekTarget(-40, 200, 120.0), 0.0);
    EXPECT_EQ(OstrelTime::seekTarget(900, 200, 120.0), 120.0);
    // A width of zero, as before the first layout, would mean dividing by zero, so there is no
    // target at all. The cases below refuse a missing or zero duration and a width that is NaN in
    // the same way.
    EXPECT_FALSE(OstrelTime::seekTarget(50, 0, 120.0));
    EXPECT_FALSE(OstrelTime::seekTarget(50, 200, std::nullopt));
    EXPECT_FALSE(OstrelTime::seekTarget(50, 200, 0.0));
    EXPECT_FALSE(OstrelTime::dragFraction(50, notANumber, 120.0));
}

TEST(Scrubber, keysSeekByStepsWithinTheTrack)
{
    struct Case {
        const char *what;
        double position;
        std::optional<double> duration;
        int key;
        std::optional<double> target;
    };
    // A step is 5 s. The position is brought into the track before the step and the result is held
    // there again: 500 becomes 120 and then 115, not 495 cut back to 120. NaN becomes 0 and then
    // 5. No target differs from a target of 0.0, which is a real seek to the start.
    const Case cases[] = {
        {"right goes forward", 60, 120.0, Qt::Key_Right, 65.0},
        {"up goes forward", 60, 120.0, Qt::Key_Up, 65.0},
        {"left goes back", 60, 120.0, Qt::Key_Left, 55.0},
        {"down goes back", 60, 120.0, Qt::Key_Down, 55.0},
        {"left near the start stops at 0", 3, 120.0, Qt::Key_Left, 0.0},
        {"right near the end stops at the end", 118, 120.0, Qt::Key_Right, 120.0},
        {"a position past the end steps back from the end", 500, 120.0, Qt::Key_Left, 115.0},
        {"a position that is no number steps from the start", notANumber, 120.0, Qt::Key_Right, 5.0},
        {"home goes to the start", 60, 120.0, Qt::Key_Home, 0.0},
        {"end goes to the end", 60, 120.0, Qt::Key_End, 120.0},
        {"another key is left to others", 60, 120.0, Qt::Key_Space, std::nullopt},
        {"no duration: nothing to seek", 60, std::nullopt, Qt::Key_Right, std::nullopt},
        {"a zero duration: nothing to seek", 0, 0.0, Qt::Key_Right, std::nullopt},
        {"an endless duration: nothing to seek", 0, inf, Qt::Key_End, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OstrelTime::keyTarget(c.position, c.duration, c.key), c.target) << c.what;
}

namespace {
// Sized in pixels, so the widths do not depend on the screen's resolution. Qt substitutes another
// family where Inter is not installed, which is why the tests below mostly measure the widths they
// need.
QFont pixelFont(int size)
{
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(size);
    font.setWeight(QFont::DemiBold);
    return font;
}
const QString ellipsis(QChar(0x2026));
} // namespace

TEST(TextFit, aLineCutWhereAWordEndsKeepsNoSpaceBeforeTheEllipsis)
{
    const QFont font = pixelFont(13);
    const QFontMetricsF metrics(font);
    const QString text = QStringLiteral("to see it grow or cut");
    // Room for "to see it grow " and the ellipsis: the plain cut would read "grow …".
    const double room = metrics.horizontalAdvance(QStringLiteral("to see it grow ") + ellipsis) + 0.5;
    // Pins the premise: Qt's own cut keeps the space at this width. If it did not, the next check
    // would pass without showing anything.
    ASSERT_EQ(metrics.elidedText(text, Qt::ElideRight, room), QStringLiteral("to see it grow ") + ellipsis);
    EXPECT_EQ(elidedLine(text, font, room), QStringLiteral("to see it grow") + ellipsis);

    const double whole = metrics.horizontalAdvance(text);
    EXPECT_EQ(elidedLine(text, font, std::ceil(whole)), text) << "a text that fits stays whole";
    EXPECT_EQ(elidedLine(text, font, 0), text) << "not laid out yet";
    EXPECT_EQ(elidedLine(text, font, notANumber), text);
    // Where the cut falls at half the width depends on the font, so only the ellipsis and the fit
    // are checked.
    const QString cut = elidedLine(text, font, whole / 2);
    EXPECT_TRUE(cut.endsWith(ellipsis)) << cut.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(cut), whole / 2);
}

TEST(TextFit, aTitleShrinksToFitItsLinesBeforeItIsCut)
{
    const QFont font = pixelFont(28);
    const QString title = QStringLiteral("Miles Davis");
    // One line 2 px wider than the title at 24 px: 28 to 25 px do not fit, 24 does.
    const double width = QFontMetricsF(pixelFont(24)).horizontalAdvance(title) + 2;
    // Makes sure that 25 px is really too wide, so that 24 is the largest size that fits. In a
    // font that grows by less than 2 px here, the expected size below would be wrong.
    ASSERT_GT(QFontMetricsF(pixelFont(25)).horizontalAdvance(title), width);
    // One line at most, and no smaller than 20 px.
    const FittedText shrunk = fittedText(title, font, width, 1, 20);
    EXPECT_EQ(shrunk.text, title);
    EXPECT_EQ(shrunk.font.pixelSize(), 24);
    EXPECT_EQ(shrunk.font.weight(), font.weight()) << "only the size changes";

    // Two lines are allowed, but the title fits on one at full size, so no line break is put in.
    const FittedText whole = fittedText(title, font, 1000, 2, 20);
    EXPECT_EQ(whole.text, title);
    EXPECT_EQ(whole.font.pixelSize(), 28);
    EXPECT_EQ(fittedText(title, font, 0, 2, 20), (FittedText{title, font})) << "not laid out yet";

    // Too long even at the smallest size: two lines, the second cut, no space before the ellipsis.
    const QString longTitle = QStringLiteral("A much longer title than any button was drawn for, to see it grow or cut "
                                             "A much longer title than any button was drawn for");
    // The size goes down to the limit of 19 px first, and only then is the text cut.
    const FittedText cut = fittedText(longTitle, font, 300, 2, 19);
    EXPECT_EQ(cut.font.pixelSize(), 19);
    const QStringList lines = cut.text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << cut.text.toStdString();
    // The space after the first line in the original shows that the break falls between words and
    // that the space itself was dropped.
    EXPECT_TRUE(longTitle.startsWith(lines[0] + QLatin1Char(' '))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(ellipsis)) << lines[1].toStdString();
    // Taking off the last character removes the ellipsis and leaves the end of the kept text.
    EXPECT_FALSE(lines[1].chopped(1).endsWith(QLatin1Char(' '))) << lines[1].toStdString();
    // Measured in the shrunken font; at the original 28 px the lines would come out wider than
    // they are drawn.
    const QFontMetricsF metrics(cut.font);
    for (const QString &line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), 300) << line.toStdString();
}

// Status line, duration text and the time text and arithmetic of the scrubber.
#include "OstrelUI/text/OstrelStatusLine.h"
#include "OstrelUI/text/OstrelTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ostrel;

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
const QLocale english(QLocale::English, QLocale::UnitedStates);
} // namespace

TEST(DurationText, minutesAndHours)
{
    const struct {
        double seconds;
        const char *text; // nullptr: no text
    } cases[] = {
        {20, "1 min"},  {89.9, "1 min"},       {90, "2 min"},  {210, "4 min"},
        {3570, "1 hr"}, {3630, "1 hr 1 min"},  {7200, "2 hr"}, {0, nullptr},
        {-5, nullptr},  {notANumber, nullptr}, {inf, nullptr}, {1e300, "16666666666666 hr 40 min"},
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
        if (c.remaining)
            EXPECT_EQ(frame.remainingText, QString::fromUtf8(c.remaining));
    }
}

TEST(Scrubber, dragsSeekOnlyWithAUsableDurationAndWidth)
{
    EXPECT_EQ(OstrelTime::seekTarget(50, 200, 120.0), 30.0); // a click without movement seeks there
    EXPECT_EQ(OstrelTime::seekTarget(-40, 200, 120.0), 0.0);
    EXPECT_EQ(OstrelTime::seekTarget(900, 200, 120.0), 120.0);
    EXPECT_FALSE(OstrelTime::seekTarget(50, 0, 120.0));
    EXPECT_FALSE(OstrelTime::seekTarget(50, 200, std::nullopt));
    EXPECT_FALSE(OstrelTime::seekTarget(50, 200, 0.0));
    EXPECT_FALSE(OstrelTime::dragFraction(50, notANumber, 120.0));
}

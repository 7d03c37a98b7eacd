// The count and duration texts of the library pages.
#include "OstrelScreens/library/context/LibraryText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ostrel;

namespace {

// One row of the table below: with plural left as nullopt the expected text is the noun with an
// "s" added, and with a plural given that word is used whole.
struct CountCase {
    int64_t count;
    const char *noun;
    std::optional<std::string_view> plural;
    QLocale locale;
    const char *text;
};

TEST(CountTextTest, theCountInTheLocalesDigitsThenTheNounForOne)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    // Only a count of exactly 1 takes the singular, so 0 and -1 both expect the plural. The locale
    // changes the digits and their grouping but not the noun: the German row still ends in
    // "tracks".
    const std::vector<CountCase> cases = {
        {1, "album", std::nullopt, english, "1 album"},
        {0, "album", std::nullopt, english, "0 albums"},
        {2, "person", "people", english, "2 people"},
        {1, "person", "people", english, "1 person"},
        {1234, "track", std::nullopt, english, "1,234 tracks"},
        {1234567, "track", std::nullopt, german, "1.234.567 tracks"},
        {-1, "track", std::nullopt, english, "-1 tracks"},
        // The locale's own digits.
        {12, "track", std::nullopt, arabic, "\u0661\u0662 tracks"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(countText(c.count, c.noun, c.plural, c.locale), c.text) << c.count << " " << c.noun;
}

TEST(CountTextTest, theDefaultLocaleIsTheCurrentOne)
{
    const QLocale before;
    // The default locale is shared by the whole process, so it is put back at the end. The check
    // between is an EXPECT, not an ASSERT, because a failing ASSERT would return before the
    // restore and leave German digits to later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(countText(4321, "album"), "4.321 albums");
    QLocale::setDefault(before);
}

TEST(DurationTextTest, secondsUnderAMinuteThenWholeMinutesThenHoursAndMinutes)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The rounded value picks the unit: 59.5 rounds to 60 seconds and so becomes "1 min", while
    // 0.3 still shows as one second. Minutes round too: 3569 / 60 is 59.48, giving 59, and 5430 /
    // 60 is 90.5, giving 91, which is 1 hr, 31 min. The clamped text is 75059993789508 * 60 + 16 =
    // 4503599627370496 minutes, or 2^52.
    const std::vector<std::pair<double, const char *>> cases = {
        {-5, "0 min"},
        {-inf, "0 min"},
        {0, "0 min"},
        {0.3, "1 s"},
        {19, "19 s"}, // under a minute in seconds, not "0 min"
        {59.4, "59 s"},
        {59.5, "1 min"},
        {90, "2 min"},
        {3569, "59 min"},
        {3570, "1 hr"}, // 59.5 minutes round up to the hour
        {3600, "1 hr"},
        {5430, "1 hr, 31 min"},
        {7200, "2 hr"},
        {86400 * 3 + 60, "72 hr, 1 min"},
        {std::nan(""), "0 min"},
        // Too large for a whole number of minutes: clamped, never undefined.
        {1e300, "75059993789508 hr, 16 min"},
        {inf, "75059993789508 hr, 16 min"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(durationText(seconds), text) << seconds;
}

} // namespace

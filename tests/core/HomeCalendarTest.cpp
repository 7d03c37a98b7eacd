// Day numbers, the three-day mix turn and the "On this day" test, in named time zones.
#include "OstrelCore/home/HomeCalendar.h"

#include <gtest/gtest.h>

#include <string>

using namespace ostrel;

namespace {

// Checks that day numbers follow the local calendar rather than elapsed time, and that mix turns
// and release anniversaries hold across time zones and clock changes. Cases are written as
// wall-clock fields; at() turns them into instants with a zone's calendar, and the functions under
// test read them back with a calendar they are given. Release dates differ: they are made at
// midnight UTC whatever the user's zone.
struct LocalTime {
    int year;
    int month; // 1-based
    int day;
    // Noon by default, so a case that gives only a date lies well inside that day.
    int hour = 12;
    int minute = 0;
};

// The instant of a wall-clock time in zone.
Date at(const char *zone, LocalTime t)
{
    auto calendar = makeCalendar(zone);
    // The six-field set() below leaves other fields, such as milliseconds, as they were, so they
    // are cleared first.
    calendar->clear();
    // ICU counts months from 0, so March is passed as 2.
    calendar->set(t.year, t.month - 1, t.day, t.hour, t.minute, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate millis = calendar->getTime(status);
    EXPECT_TRUE(U_SUCCESS(status));
    // ICU gives milliseconds since 1970 as a double; dividing by 1000.0 keeps any fraction of a
    // second.
    return Date::fromUnixSeconds(millis / 1000.0);
}

// Serves for release dates and as a reference for day numbers that no local offset touches.
Date utcMidnight(int year, int month, int day)
{
    return at("UTC", {year, month, day, 0, 0});
}

} // namespace

// The turn is the day number divided by 3 and rounded down: 8838 gives 2946. Before 2001 the
// rounding matters: days -3 to -1 form turn -1, and -4 falls in turn -2. Plain C++ division rounds
// towards zero, which would put -2 to 2 in turn 0 and make it five days long.
TEST(HomeCalendar, countsDaysFromFirstJanuary2001InUtc)
{
    const auto utc = makeCalendar("UTC");
    struct Case {
        LocalTime time;
        int64_t day;
        int64_t turn;
    };
    const Case cases[] = {
        {{2001, 1, 1, 0, 0}, 0, 0},     {{2001, 1, 1, 23, 59}, 0, 0},       {{2001, 1, 3, 12, 0}, 2, 0},
        {{2001, 1, 4, 0, 0}, 3, 1},     {{2000, 12, 31, 23, 59}, -1, -1},   {{2000, 12, 29, 0, 0}, -3, -1},
        {{2000, 12, 28, 0, 0}, -4, -2}, {{2025, 3, 14, 12, 0}, 8838, 2946},
    };
    for (const Case &c : cases) {
        const Date date = at("UTC", c.time);
        SCOPED_TRACE(std::to_string(c.time.year) + "-" + std::to_string(c.time.month) + "-" +
                     std::to_string(c.time.day));
        EXPECT_EQ(dayNumber(date, *utc), c.day);
        EXPECT_EQ(mixTurnNumber(date, *utc), c.turn);
    }
}

// The two instants are one hour apart, yet their numbers must differ by one, because local
// midnight lies between them. The zones run from UTC+14 to UTC-11 and include half-hour offsets.
TEST(HomeCalendar, localMidnightSeparatesDaysWhateverTheOffset)
{
    for (const char *zone :
         {"Pacific/Kiritimati", "Asia/Kolkata", "Europe/Berlin", "UTC", "America/St_Johns", "Pacific/Pago_Pago"}) {
        SCOPED_TRACE(zone);
        const auto calendar = makeCalendar(zone);
        const int64_t before = dayNumber(at(zone, {2025, 6, 10, 23, 30}), *calendar);
        const int64_t after = dayNumber(at(zone, {2025, 6, 11, 0, 30}), *calendar);
        EXPECT_EQ(after, before + 1);
        // The same local day has the same number in every zone.
        EXPECT_EQ(before, dayNumber(at("UTC", {2025, 6, 10, 12, 0}), *makeCalendar("UTC")));
    }
}

// A day here can last 23 or 25 hours, so counting blocks of 24 hours could skip or repeat a
// number. Four instants surround each change: the evening before, 03:30 and 23:30 on the day, and
// 00:30 on the day after.
TEST(HomeCalendar, daylightSavingChangesKeepDaysConsecutive)
{
    struct Change {
        const char *zone;
        LocalTime dayOfChange;
    };
    const Change changes[] = {
        {"America/New_York", {2025, 3, 9}},  // spring forward: a 23-hour day
        {"America/New_York", {2025, 11, 2}}, // fall back: a 25-hour day
        {"Europe/Berlin", {2025, 3, 30}},      {"Europe/Berlin", {2025, 10, 26}},
        {"Australia/Lord_Howe", {2025, 4, 6}}, // a half-hour change
        {"America/Santiago", {2025, 4, 6}},    // falls back at midnight
        {"America/Havana", {2025, 3, 9}},      // springs forward at midnight: local 00:00 does not exist
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(std::string(change.zone) + " " + std::to_string(change.dayOfChange.month) + "/" +
                     std::to_string(change.dayOfChange.day));
        const auto calendar = makeCalendar(change.zone);
        const LocalTime d = change.dayOfChange;
        // In Santiago this time occurs twice, because the clock goes back from midnight to 23:00.
        // Both instants have the same date, so either gives the same number.
        const int64_t dayBefore = dayNumber(at(change.zone, {d.year, d.month, d.day - 1, 23, 30}), *calendar);
        // By 03:30 each of the listed changes is over, and that time exists on all of these days.
        const int64_t early = dayNumber(at(change.zone, {d.year, d.month, d.day, 3, 30}), *calendar);
        const int64_t late = dayNumber(at(change.zone, {d.year, d.month, d.day, 23, 30}), *calendar);
        const int64_t dayAfter = dayNumber(at(change.zone, {d.year, d.month, d.day + 1, 0, 30}), *calendar);
        EXPECT_EQ(early, dayBefore + 1);
        EXPECT_EQ(late, early);
        EXPECT_EQ(dayAfter, late + 1);
        // The number equals that of the same date in UTC, so the checks above cannot pass with a
        // count that is off by a constant.
        EXPECT_EQ(late, dayNumber(utcMidnight(d.year, d.month, d.day), *makeCalendar("UTC")));
    }
}

TEST(HomeCalendar, mixTurnAdvancesEveryThirdDayAcrossADaylightSavingChange)
{
    const char *zone = "Europe/London"; // clocks go forward on 30 March 2025
    const auto calendar = makeCalendar(zone);
    int64_t previousDay = dayNumber(at(zone, {2025, 3, 24, 8, 0}), *calendar);
    int turnChanges = 0;
    int64_t previousTurn = mixTurnNumber(at(zone, {2025, 3, 24, 8, 0}), *calendar);
    for (int day = 25; day <= 31; ++day) {
        // A quarter past midnight exposes an hour's error: on 31 March, 00:15 summer time is still
        // 23:15 UTC on the 30th, so counting UTC days would repeat a number.
        const Date date = at(zone, {2025, 3, day, 0, 15});
        const int64_t number = dayNumber(date, *calendar);
        EXPECT_EQ(number, previousDay + 1);
        const int64_t turn = mixTurnNumber(date, *calendar);
        // The turn taken from a date and the one taken from its day number must agree.
        EXPECT_EQ(turn, mixTurnForDay(number));
        if (turn != previousTurn) {
            EXPECT_EQ(turn, previousTurn + 1);
            EXPECT_EQ(number % 3, 0);
            ++turnChanges;
        }
        previousDay = number;
        previousTurn = turn;
    }
    // 24 March is day 8848, in turn 2949. Turns begin on days divisible by 3, here 8850 (26 March)
    // and 8853 (29 March); the next, 8856, is 1 April.
    EXPECT_EQ(turnChanges, 2); // seven days cross two or three turn boundaries; these cross two
}

// NaN and infinity give day 0, which is also the number of 1 January 2001, so the number alone
// does not tell a caller that the date was unusable. Such a release matches no day and has no
// year.
TEST(HomeCalendar, aDateWithoutACalendarDayIsDayZero)
{
    const auto utc = makeCalendar("UTC");
    EXPECT_EQ(dayNumber(Date{std::numeric_limits<double>::quiet_NaN()}, *utc), 0);
    EXPECT_EQ(dayNumber(Date{std::numeric_limits<double>::infinity()}, *utc), 0);
    EXPECT_FALSE(isOnThisDay(Date{std::numeric_limits<double>::quiet_NaN()}, at("UTC", {2025, 3, 14}), *utc));
    EXPECT_FALSE(releaseYear(Date{-std::numeric_limits<double>::infinity()}).has_value());
}

// Day and month must both match, and the release must come from an earlier year. A release of 29
// February is not moved in other years: it shows neither on 28 February nor on 1 March.
TEST(HomeCalendar, onThisDayTable)
{
    struct Case {
        LocalTime released; // UTC midnight of the release day
        LocalTime today;    // noon local time
        bool expected;
    };
    const Case cases[] = {
        {{1994, 3, 14}, {2025, 3, 14}, true},  {{1994, 3, 14}, {1994, 3, 14}, false}, // same year
        {{1994, 3, 14}, {2025, 3, 15}, false}, {{1994, 3, 14}, {2025, 4, 14}, false},
        {{2025, 3, 14}, {2025, 3, 14}, false}, // this year's release never shows
        {{1994, 1, 1}, {2025, 1, 1}, false},   // nothing shows on 1 January
        {{1996, 2, 29}, {2024, 2, 29}, true},  {{1996, 2, 29}, {2025, 2, 28}, false},
        {{1996, 2, 29}, {2025, 3, 1}, false},  {{1994, 12, 31}, {2024, 12, 31}, true},
    };
    for (const char *zone : {"UTC", "America/Los_Angeles", "Pacific/Honolulu", "Asia/Tokyo", "Pacific/Kiritimati"}) {
        const auto calendar = makeCalendar(zone);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(zone) + " released " + std::to_string(c.released.year) + "-" +
                         std::to_string(c.released.month) + "-" + std::to_string(c.released.day) + " today " +
                         std::to_string(c.today.year) + "-" + std::to_string(c.today.month) + "-" +
                         std::to_string(c.today.day));
            const Date released = utcMidnight(c.released.year, c.released.month, c.released.day);
            // These hours replace the one in the table, so the answer must hold from 00:30 to
            // 23:30 local time. In Kiritimati, 00:30 on 14 March is 10:30 UTC on the 13th, so
            // reading today in UTC would fail.
            for (const int hour : {0, 12, 23}) {
                const Date today = at(zone, {c.today.year, c.today.month, c.today.day, hour, 30});
                EXPECT_EQ(isOnThisDay(released, today, *calendar), c.expected) << "at " << hour << ":30";
            }
        }
    }
}

TEST(HomeCalendar, releaseDatesAreReadInUtcNotTheUsersZone)
{
    // West of UTC, a UTC-midnight release instant falls on the previous local day; it must not move.
    const char *zone = "America/Los_Angeles";
    const auto calendar = makeCalendar(zone);
    // Midnight UTC on 14 March 1994 was 16:00 on the 13th in Los Angeles. Read in local time, the
    // release would match the 13th, which the next check rules out.
    EXPECT_TRUE(isOnThisDay(utcMidnight(1994, 3, 14), at(zone, {2025, 3, 14, 9, 0}), *calendar));
    EXPECT_FALSE(isOnThisDay(utcMidnight(1994, 3, 14), at(zone, {2025, 3, 13, 9, 0}), *calendar));
    // A 1 January release keeps its year.
    EXPECT_EQ(releaseYear(utcMidnight(1999, 1, 1)), 1999);
    // Together with 1 January this covers both ends of the year. The function takes no calendar,
    // so the user's zone has no way to shift the result.
    EXPECT_EQ(releaseYear(utcMidnight(1999, 12, 31)), 1999);
    // A release on 2 January shows on 2 January in the west.
    EXPECT_TRUE(isOnThisDay(utcMidnight(1980, 1, 2), at(zone, {2025, 1, 2, 20, 0}), *calendar));
}

#pragma once
// The home page's calendar: the day number that drives the day-dependent rows, the three-day mix turn
// derived from it, and the test that puts an album on the "On this day" row.
//
// Days are counted in the calendar the caller passes (the user's Gregorian calendar in the user's time
// zone); a day's number does not depend on that zone's offset or on daylight-saving changes, because
// the calendar day is re-made at midnight UTC before counting.
//
// Release dates are different: the server sends a release date as an instant at UTC midnight of the
// release day, so its year, month and day are read in UTC, never in the user's zone (read in a zone
// west of UTC it would fall on the previous day, and a 1 January release into the previous year).
//
// Pure functions; any thread. The calendar is only read (a private copy does the field arithmetic).
#include "OstrelCore/values/Date.h"

#include <unicode/calendar.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace ostrel {

// A Gregorian calendar in the system's current time zone: the calendar the home page counts days in.
std::unique_ptr<icu::Calendar> makeUserCalendar();
// A Gregorian calendar in the time zone with this IANA identifier ("Europe/Berlin"); an identifier ICU
// does not know gives UTC.
std::unique_ptr<icu::Calendar> makeCalendar(const char *timeZoneID);

// The number of the calendar day on which date falls in calendar, counted from 1 January 2001 (day 0).
// A date that gives no calendar day (not finite, or out of the calendar's range) is day 0.
int64_t dayNumber(Date date, const icu::Calendar &calendar);

// The three-day mix turn: floor(dayNumber / 3), rounding toward negative infinity.
int64_t mixTurnNumber(Date date, const icu::Calendar &calendar);
// The same from a day number.
int64_t mixTurnForDay(int64_t day);

// Whether an album released on releaseDate belongs on the "On this day" row on the day of today:
// released in an earlier year on today's month and day, and today is not 1 January. The release
// date's fields are read in UTC, today's in calendar.
bool isOnThisDay(Date releaseDate, Date today, const icu::Calendar &calendar);

// The release year of a release date (read in UTC, as above), or none for a date that gives no year.
std::optional<int64_t> releaseYear(Date releaseDate);

} // namespace ostrel

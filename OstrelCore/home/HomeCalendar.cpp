/*
 * Turns instants into calendar days with ICU and derives the day number, the mix turn, the
 * anniversary test and the release year from them. calendarDay reads a date's fields in a given
 * calendar; dayNumber then places those fields at midnight UTC to count whole days. Field
 * arithmetic runs on clones, so the caller's calendar and the shared UTC calendar keep their
 * state. Failures are not reported: they come back as none, day 0 or false.
 */
#include "OstrelCore/home/HomeCalendar.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cmath>

namespace ostrel {

namespace {

constexpr double secondsPerDay = 86400.0;

struct CalendarDay {
    int32_t year = 0;  // extended year: 1 BC is 0
    int32_t month = 0; // 0 = January
    int32_t day = 0;   // 1-based day of the month
};

std::unique_ptr<icu::TimeZone> utcZone()
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString("UTC")));
    // For an id it does not know, ICU returns its unknown zone rather than null, so both are
    // tested. ICU owns the GMT zone, hence the clone.
    if (!zone || *zone == icu::TimeZone::getUnknown())
        zone.reset(icu::TimeZone::getGMT()->clone());
    return zone;
}

std::unique_ptr<icu::Calendar> gregorianIn(std::unique_ptr<icu::TimeZone> zone)
{
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the zone and deletes it later, so ownership is released here.
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone.release(), status);
    if (U_FAILURE(status))
        return nullptr;
    return calendar;
}

// The calendar day of date in calendar, or none when the calendar cannot place the date.
std::optional<CalendarDay> calendarDay(Date date, const icu::Calendar &calendar)
{
    const double millis = date.unixSeconds() * 1000.0;
    if (!std::isfinite(millis))
        return std::nullopt;
    std::unique_ptr<icu::Calendar> working(calendar.clone());
    if (!working)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    working->setTime(millis, status);
    CalendarDay day;
    day.year = working->get(UCAL_EXTENDED_YEAR, status);
    day.month = working->get(UCAL_MONTH, status);
    day.day = working->get(UCAL_DATE, status);
    // ICU calls do nothing once status holds a failure, so one check after the last call covers
    // them all.
    if (U_FAILURE(status))
        return std::nullopt;
    return day;
}

const icu::Calendar *utcCalendar()
{
    // Built once; only ever cloned, which is safe from several threads.
    static const std::unique_ptr<icu::Calendar> calendar = gregorianIn(utcZone());
    return calendar.get();
}

} // namespace

std::unique_ptr<icu::Calendar> makeUserCalendar()
{
    return gregorianIn(std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault()));
}

std::unique_ptr<icu::Calendar> makeCalendar(const char *timeZoneID)
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString(timeZoneID)));
    if (!zone || *zone == icu::TimeZone::getUnknown())
        zone = utcZone();
    return gregorianIn(std::move(zone));
}

int64_t dayNumber(Date date, const icu::Calendar &calendar)
{
    const auto day = calendarDay(date, calendar);
    const icu::Calendar *utc = utcCalendar();
    if (!day || !utc)
        return 0;
    std::unique_ptr<icu::Calendar> midnight(utc->clone());
    if (!midnight)
        return 0;
    // Drops the time of day that the clone carries; the fields set next then mean midnight.
    midnight->clear();
    midnight->set(UCAL_EXTENDED_YEAR, day->year);
    midnight->set(UCAL_MONTH, day->month);
    midnight->set(UCAL_DATE, day->day);
    UErrorCode status = U_ZERO_ERROR;
    const UDate millis = midnight->getTime(status);
    if (U_FAILURE(status))
        return 0;
    // Subtracting unixEpochOffset moves the count from 1970 to 2001: 2 January 2001 gives 86400
    // seconds and day 1, 31 December 2000 gives -86400 and day -1.
    const double days = std::floor((millis / 1000.0 - Date::unixEpochOffset) / secondsPerDay);
    // ICU's range is a few million years, far inside int64; the check keeps the conversion defined.
    if (!std::isfinite(days) || std::fabs(days) > 1.0e15)
        return 0;
    return static_cast<int64_t>(days);
}

int64_t mixTurnForDay(int64_t day)
{
    // Division rounds toward zero, which alone would put the five days -2 to 2 in one turn. Day -1
    // has quotient 0 and remainder -1, so its turn becomes -1; day -3 divides evenly and is turn
    // -1 as it stands.
    const int64_t quotient = day / 3;
    return (day % 3 < 0) ? quotient - 1 : quotient;
}

int64_t mixTurnNumber(Date date, const icu::Calendar &calendar)
{
    return mixTurnForDay(dayNumber(date, calendar));
}

bool isOnThisDay(Date releaseDate, Date today, const icu::Calendar &calendar)
{
    const icu::Calendar *utc = utcCalendar();
    if (!utc)
        return false;
    const auto released = calendarDay(releaseDate, *utc);
    const auto now = calendarDay(today, calendar);
    if (!released || !now)
        return false;
    // Also rejects a release from earlier this year or from today itself, which is no anniversary
    // yet.
    if (released->year >= now->year)
        return false;
    const bool todayIsNewYearsDay = now->month == UCAL_JANUARY && now->day == 1;
    if (todayIsNewYearsDay)
        return false;
    // An album released on 29 February matches only in leap years.
    return released->month == now->month && released->day == now->day;
}

std::optional<int64_t> releaseYear(Date releaseDate)
{
    const icu::Calendar *utc = utcCalendar();
    if (!utc)
        return std::nullopt;
    const auto released = calendarDay(releaseDate, *utc);
    if (!released)
        return std::nullopt;
    return released->year;
}

} // namespace ostrel

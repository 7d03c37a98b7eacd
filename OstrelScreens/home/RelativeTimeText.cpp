/*
 * Turns the gap between two instants into relative wording. The two-argument overload supplies the
 * user's calendar and ICU's default locale; the other settles short gaps itself, finds one
 * calendar unit for the rest and leaves the wording to ICU.
 */
#include "OstrelScreens/home/RelativeTimeText.h"

#include "OstrelCore/home/HomeCalendar.h"

#include <unicode/reldatefmt.h>

#include <memory>

namespace ostrel {

namespace {

constexpr double relativeTimeMillisPerSecond = 1000.0;

} // namespace

std::string relativeTimeText(Date date, Date now)
{
    const std::unique_ptr<icu::Calendar> calendar = makeUserCalendar();
    return relativeTimeText(date, now, *calendar, icu::Locale::getDefault());
}

std::string relativeTimeText(Date date, Date now, const icu::Calendar &calendar, const icu::Locale &locale)
{
    const double elapsed = now.seconds - date.seconds;
    // Written as a negated test so that a NaN gap, which fails every comparison, returns here as
    // well.
    if (!(elapsed >= 60))
        return justNowText;

    // Walk from date towards now one field at a time, the largest first.
    std::unique_ptr<icu::Calendar> walk(calendar.clone());
    UErrorCode status = U_ZERO_ERROR;
    const UDate from = date.unixSeconds() * relativeTimeMillisPerSecond;
    const UDate to = now.unixSeconds() * relativeTimeMillisPerSecond;
    walk->setTime(from, status);
    const struct {
        UCalendarDateFields field;
        URelativeDateTimeUnit unit;
    } steps[] = {
        {UCAL_YEAR, UDAT_REL_UNIT_YEAR},         {UCAL_MONTH, UDAT_REL_UNIT_MONTH},
        {UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK}, {UCAL_DATE, UDAT_REL_UNIT_DAY},
        {UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR},  {UCAL_MINUTE, UDAT_REL_UNIT_MINUTE},
        {UCAL_SECOND, UDAT_REL_UNIT_SECOND},
    };
    double amount = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const auto &step : steps) {
        // ICU moves walk forward by the difference it returns, so a zero leaves it at date for the
        // next smaller field. A gap of 90 minutes gives 0 down to days, then 1 hour, and the loop
        // drops the other 30 minutes.
        const int32_t difference = walk->fieldDifference(to, step.field, status);
        if (U_FAILURE(status))
            break;
        if (difference != 0) {
            amount = difference;
            unit = step.unit;
            break;
        }
    }
    if (U_FAILURE(status) || amount == 0) {
        // ICU calls do nothing when handed a failed status, so it is cleared before the formatter
        // uses it.
        status = U_ZERO_ERROR;
        amount = elapsed;
        unit = UDAT_REL_UNIT_SECOND;
    }

    icu::RelativeDateTimeFormatter formatter(locale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString text;
    // ICU reads a negative offset as the past.
    formatter.format(-amount, unit, text, status);
    if (U_FAILURE(status))
        return justNowText;
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace ostrel

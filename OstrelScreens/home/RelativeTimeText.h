#pragma once
// relativeTimeText: when a history entry was played, as its card says it: "Just now" while fewer than
// 60 seconds have passed from date to now (a date in the future included), else ICU's relative
// date-time text in the current locale with named days and full unit names ("5 minutes ago",
// "yesterday", "last week", "3 months ago"). The unit is the largest calendar field (years, months,
// weeks, days, hours, minutes, seconds) in which date and now differ, counted in calendar (the
// user's current calendar when none is given). Any thread.
#include "OstrelCore/values/Date.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>

#include <string>

namespace ostrel {

inline constexpr const char *justNowText = "Just now";

std::string relativeTimeText(Date date, Date now);
std::string relativeTimeText(Date date, Date now, const icu::Calendar &calendar, const icu::Locale &locale);

} // namespace ostrel

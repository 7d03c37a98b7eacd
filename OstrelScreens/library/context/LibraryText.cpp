/*
 * Builds short English phrases from a count or a length in seconds, with no state between calls.
 * Only the number in countText() follows the locale.
 */
#include "OstrelScreens/library/context/LibraryText.h"

#include <cmath>
#include <limits>

namespace ostrel {

std::string countText(int64_t count, std::string_view noun, std::optional<std::string_view> plural,
                      const QLocale &locale)
{
    std::string text = locale.toString(qlonglong(count)).toStdString();
    text += ' ';
    if (count == 1)
        text += noun;
    else if (plural)
        text += *plural;
    else {
        text += noun;
        text += 's';
    }
    return text;
}

std::string durationText(double seconds)
{
    // The largest minute count kept: far beyond any real duration, and exactly representable.
    constexpr double maxMinutes = double(int64_t(1) << 52);
    // NaN is tested first because std::max(NaN, 0.0) would return NaN.
    const double wanted = std::isnan(seconds) ? 0.0 : std::max(seconds, 0.0);
    // 59.4 gives "59 s", while 59.5 would round to 60 and so goes on to become "1 min". 0.2 rounds
    // to 0 and is raised to 1.
    if (wanted > 0 && wanted < 59.5)
        return std::to_string(std::max<int64_t>(int64_t(std::round(wanted)), 1)) + " s";
    const double rounded = std::round(wanted / 60.0); // halves away from zero
    // Clamped before the cast, since converting an out-of-range double to an integer is undefined.
    const int64_t minutes = int64_t(std::min(rounded, maxMinutes));
    if (minutes < 60)
        return std::to_string(minutes) + " min";
    const int64_t hours = minutes / 60;
    const int64_t rest = minutes % 60;
    if (rest == 0)
        return std::to_string(hours) + " hr";
    return std::to_string(hours) + " hr, " + std::to_string(rest) + " min";
}

} // namespace ostrel

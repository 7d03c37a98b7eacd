/*
 * Maps years to decades and decades back to year ranges, taking care at both ends of the integer
 * range.
 */
#include "OstrelCore/values/Decade.h"

#include <algorithm>
#include <limits>

namespace ostrel {

std::optional<Decade> Decade::forYear(int64_t year)
{
    if (year < 1)
        return std::nullopt;
    // Integer division drops the last digit: 1994 gives 1990, and the years 1 to 9 give a decade
    // starting at 0.
    return Decade{year / 10 * 10};
}

std::vector<Decade> Decade::fromYears(const std::vector<int64_t> &years)
{
    std::vector<Decade> decades;
    for (const int64_t year : years) {
        const auto decade = forYear(year);
        // Skips years without a decade and decades already found: 1994, 0, 2003, 1999 leaves 1990
        // and 2000, which the sort turns into 2000, 1990.
        if (decade && std::find(decades.begin(), decades.end(), *decade) == decades.end())
            decades.push_back(*decade);
    }
    std::sort(decades.begin(), decades.end(), [](const Decade &a, const Decade &b) { return a.start > b.start; });
    return decades;
}

Decade::Years Decade::years() const
{
    constexpr int64_t largest = std::numeric_limits<int64_t>::max();
    // Compares before adding, because start + 9 would overflow for a start close to the maximum.
    return Years{start, start > largest - 9 ? largest : start + 9};
}

bool Decade::contains(int64_t year) const
{
    // Unsigned difference: defined for every pair of 64-bit years.
    return year >= start && static_cast<uint64_t>(year) - static_cast<uint64_t>(start) <= 9;
}

bool Decade::contains(const Track &track) const
{
    return track.year() && contains(*track.year());
}

std::string Decade::title() const
{
    return std::to_string(start) + "s";
}

} // namespace ostrel

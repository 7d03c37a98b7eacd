#pragma once
// Decade: ten years from `start` (a multiple of 10 when made from a year). Identity, order, equality
// and hashing by start. JSON: {"start": 1990}.
#include "OstrelCore/values/Track.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct Decade {
    int64_t start = 0;

    // None for a year below 1; else the decade of year / 10 * 10.
    static std::optional<Decade> forYear(int64_t year);
    // The distinct decades of the years that are 1 or more, newest first.
    static std::vector<Decade> fromYears(const std::vector<int64_t> &years);

    // The closed range start ... start + 9 (the upper end held at the largest integer).
    struct Years {
        int64_t first;
        int64_t last;
    };
    Years years() const;
    bool contains(int64_t year) const;
    // The track has a year and it lies in the decade.
    bool contains(const Track &track) const;
    // "1990s".
    std::string title() const;

    auto operator<=>(const Decade &) const = default;
    static constexpr auto fields() { return std::tuple{jsonField("start", &Decade::start)}; }
};

} // namespace ostrel

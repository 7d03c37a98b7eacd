#pragma once
// DiscGroup: one disc of an album's track list, as the album page shows a multi-disc album disc by
// disc. A single-disc album is one group without a disc number. No JSON form.
#include "OstrelCore/values/Track.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ostrel {

struct DiscGroup {
    std::optional<int64_t> disc;    // absent for the single group of an album with one disc
    std::vector<Track> tracks;      // in the order of the input list
    std::optional<double> duration; // seconds; absent when any track has no duration

    bool operator==(const DiscGroup &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("disc", &DiscGroup::disc), jsonField("tracks", &DiscGroup::tracks),
                          jsonField("duration", &DiscGroup::duration)};
    }

    // The groups of an album's tracks (already in album order). A track without a disc number counts
    // as disc 1. Fewer than two distinct discs: one group without a number (none for no tracks);
    // otherwise one group per disc in ascending disc order.
    static std::vector<DiscGroup> groups(const std::vector<Track> &tracks);

    // The sum of the durations in list order (0 for no tracks); absent as soon as one is missing.
    static std::optional<double> totalDuration(const std::vector<Track> &tracks);
};

} // namespace ostrel

/*
 * Splits a track list into discs in ascending order, each with its total duration; tracks keep
 * their given order within a disc.
 */
#include "OstrelCore/DiscGroup.h"

#include <map>

namespace ostrel {

std::optional<double> DiscGroup::totalDuration(const std::vector<Track> &tracks)
{
    double total = 0;
    for (const Track &track : tracks) {
        // One unknown duration makes the whole total unknown.
        if (!track.duration)
            return std::nullopt;
        total += *track.duration;
    }
    return total;
}

std::vector<DiscGroup> DiscGroup::groups(const std::vector<Track> &tracks)
{
    std::map<std::int64_t, std::vector<Track>> byDisc; // ascending disc order
    for (const Track &track : tracks)
        byDisc[track.discNumber.value_or(1)].push_back(track);

    // A single disc gets no number, even if its tracks all say disc 2.
    if (byDisc.size() < 2) {
        if (tracks.empty())
            return {};
        return {DiscGroup{std::nullopt, tracks, totalDuration(tracks)}};
    }
    std::vector<DiscGroup> result;
    result.reserve(byDisc.size());
    for (auto &[disc, discTracks] : byDisc) {
        // Taken before the move below empties discTracks.
        std::optional<double> duration = totalDuration(discTracks);
        result.push_back(DiscGroup{disc, std::move(discTracks), duration});
    }
    return result;
}

} // namespace ostrel

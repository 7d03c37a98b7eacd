/*
 * Splits a track list by disc and adds up each part's playing time. groups() first looks for a
 * second disc; only then does it sort the tracks into a map, whose key order gives the order of
 * the result.
 */
#include "OstrelCore/library/DiscGroup.h"

#include <algorithm>
#include <map>

namespace ostrel {

std::optional<double> DiscGroup::totalDuration(const std::vector<Track> &tracks)
{
    double total = 0;
    for (const Track &track : tracks) {
        if (!track.duration())
            return std::nullopt;
        total += *track.duration();
    }
    return total;
}

std::vector<DiscGroup> DiscGroup::groups(const std::vector<Track> &tracks)
{
    if (tracks.empty())
        return {};
    const auto discOf = [](const Track &track) { return track.discNumber().value_or(1); };
    const int64_t firstDisc = discOf(tracks.front());
    // A list on disc 2 alone also lands here and loses its number.
    if (std::ranges::all_of(tracks, [&](const Track &track) { return discOf(track) == firstDisc; }))
        return {DiscGroup{std::nullopt, tracks, totalDuration(tracks)}};

    std::map<int64_t, std::vector<Track>> byDisc; // ascending disc order
    for (const Track &track : tracks)
        byDisc[discOf(track)].push_back(track);
    std::vector<DiscGroup> result;
    result.reserve(byDisc.size());
    for (auto &[disc, discTracks] : byDisc) {
        // Summed before the move below takes the tracks away.
        std::optional<double> duration = totalDuration(discTracks);
        result.push_back(DiscGroup{disc, std::move(discTracks), duration});
    }
    return result;
}

} // namespace ostrel

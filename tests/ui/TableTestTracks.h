#pragma once
// Small track lists for the track-table tests.
#include "OstrelCore/values/Track.h"

#include <string>
#include <vector>

namespace ostrel::test {

inline Track tableTrack(std::string id, std::string title)
{
    Track track;
    track.setID(ItemID::jellyfin(std::move(id)));
    track.setTitle(std::move(title));
    return track;
}

// Tracks t0…t(n−1) titled "Track 0"…
inline std::vector<Track> numberedTracks(int count)
{
    std::vector<Track> tracks;
    for (int i = 0; i < count; ++i)
        tracks.push_back(tableTrack("t" + std::to_string(i), "Track " + std::to_string(i)));
    return tracks;
}

} // namespace ostrel::test

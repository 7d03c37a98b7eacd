#pragma once
// PlaylistEntry: one position in a playlist: the server's entry id (not the track's id; playlist
// edits name positions by it) and the track there. Identity in lists is `id`.
#include "OstrelCore/values/Track.h"

#include <string>

namespace ostrel {

struct PlaylistEntry {
    std::string id{};
    Track track{};

    bool operator==(const PlaylistEntry &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("id", &PlaylistEntry::id), jsonField("track", &PlaylistEntry::track)};
    }
};

} // namespace ostrel

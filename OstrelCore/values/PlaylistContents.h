#pragma once
// PlaylistContents: a playlist with its entries in order; what the offline index stores per
// downloaded playlist. Identity in lists is playlist.id. trackCount is not reconciled with entries.
#include "OstrelCore/values/Playlist.h"
#include "OstrelCore/values/PlaylistEntry.h"

#include <vector>

namespace ostrel {

struct PlaylistContents {
    Playlist playlist{};
    std::vector<PlaylistEntry> entries{};

    bool operator==(const PlaylistContents &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("playlist", &PlaylistContents::playlist),
                          jsonField("entries", &PlaylistContents::entries)};
    }
};

} // namespace ostrel

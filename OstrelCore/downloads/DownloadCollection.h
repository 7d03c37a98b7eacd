#pragma once
// DownloadCollection: one picked unit with every track it covers and, for albums and artists, the
// albums it covers (empty for a track or a playlist). Stored per collection in the offline index.
#include "OstrelCore/values/CollectionRef.h"

#include <string>
#include <vector>

namespace ostrel {

struct DownloadCollection {
    CollectionRef ref{};
    std::vector<Track> tracks{};
    std::vector<Album> albums{};

    // The ref's id.
    std::string id() const { return ref.id(); }

    bool operator==(const DownloadCollection &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("ref", &DownloadCollection::ref), jsonField("tracks", &DownloadCollection::tracks),
                          jsonField("albums", &DownloadCollection::albums)};
    }
};

} // namespace ostrel

#pragma once
// MusicFolder: one folder of the server's folder view (identity `id`); FolderContents: what one
// folder holds, both lists in the server's order.
#include "OstrelCore/values/Artwork.h"
#include "OstrelCore/values/Track.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct MusicFolder {
    ItemID id{};
    std::string name{};
    std::optional<Artwork> artwork{};
    std::optional<std::string> sortName{};

    bool operator==(const MusicFolder &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("id", &MusicFolder::id), jsonField("name", &MusicFolder::name),
                          jsonField("artwork", &MusicFolder::artwork), jsonField("sortName", &MusicFolder::sortName)};
    }
};

// No JSON form.
struct FolderContents {
    std::vector<MusicFolder> folders{};
    std::vector<Track> tracks{};

    bool isEmpty() const { return folders.empty() && tracks.empty(); }

    bool operator==(const FolderContents &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("folders", &FolderContents::folders), jsonField("tracks", &FolderContents::tracks)};
    }
};

} // namespace ostrel

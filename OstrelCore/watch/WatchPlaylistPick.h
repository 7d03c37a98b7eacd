#pragma once
// WatchPlaylistPick: a playlist picked for the watch, with its name as last known. Identity is `id`.
// JSON: {"id": ItemID, "name": text}, both required.
#include "OstrelCore/json/Json.h"
#include "OstrelCore/values/ItemID.h"

#include <string>

namespace ostrel {

struct WatchPlaylistPick {
    ItemID id;
    std::string name;

    bool operator==(const WatchPlaylistPick &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("id", &WatchPlaylistPick::id), jsonField("name", &WatchPlaylistPick::name)};
    }
};

} // namespace ostrel

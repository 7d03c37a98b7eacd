#pragma once
// Genre: a genre as shown, possibly gathering several server genres (`members`). Identity in lists
// is `id`. make() fills members with [id] when no list is given; JSON reads members as written.
#include "OstrelCore/values/ItemID.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct Genre {
    ItemID id{};
    std::string name{};
    std::optional<int64_t> albumCount{};
    std::vector<ItemID> members{}; // the server genres this genre gathers, in order

    // Without a members list the genre gathers only itself; a given list (even empty) is kept.
    static Genre make(ItemID id, std::string name, std::optional<int64_t> albumCount = std::nullopt,
                      std::optional<std::vector<ItemID>> members = std::nullopt)
    {
        std::vector<ItemID> gathered = members ? std::move(*members) : std::vector<ItemID>{id};
        return Genre{std::move(id), std::move(name), albumCount, std::move(gathered)};
    }

    bool operator==(const Genre &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("id", &Genre::id), jsonField("name", &Genre::name),
                          jsonField("albumCount", &Genre::albumCount), jsonField("members", &Genre::members)};
    }
};

} // namespace ostrel

#pragma once
// Artist: a browsable artist as the server listed it (a snapshot). Identity in lists is `id`.
#include "OstrelCore/values/Artwork.h"
#include "OstrelCore/values/ItemID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

struct Artist {
    ItemID id{};
    std::string name{};
    std::optional<std::string> genre{}; // the first genre the server lists for the artist
    std::optional<int64_t> albumCount{};
    std::optional<Artwork> photo{};
    std::optional<std::string> sortName{};
    std::optional<bool> isFavourite{}; // absent is not the same as false

    bool operator==(const Artist &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("id", &Artist::id),
                          jsonField("name", &Artist::name),
                          jsonField("genre", &Artist::genre),
                          jsonField("albumCount", &Artist::albumCount),
                          jsonField("photo", &Artist::photo),
                          jsonField("sortName", &Artist::sortName),
                          jsonField("isFavourite", &Artist::isFavourite)};
    }
};

} // namespace ostrel

#pragma once
// Album: a browsable album as the server listed it (a snapshot). Identity in lists is `id`.
#include "OstrelCore/values/Artwork.h"
#include "OstrelCore/values/ItemID.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

struct Album {
    ItemID id{};
    std::string title{};
    std::optional<std::string> artist{}; // the album artist line
    std::optional<ItemID> artistID{};    // the first album artist
    std::optional<int64_t> year{};
    std::optional<Artwork> artwork{};
    std::optional<Date> dateAdded{};
    std::optional<std::string> sortName{};
    std::optional<Date> releaseDate{};
    std::optional<bool> isFavourite{}; // absent is not the same as false

    bool operator==(const Album &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("id", &Album::id),
                          jsonField("title", &Album::title),
                          jsonField("artist", &Album::artist),
                          jsonField("artistID", &Album::artistID),
                          jsonField("year", &Album::year),
                          jsonField("artwork", &Album::artwork),
                          jsonField("dateAdded", &Album::dateAdded),
                          jsonField("sortName", &Album::sortName),
                          jsonField("releaseDate", &Album::releaseDate),
                          jsonField("isFavourite", &Album::isFavourite)};
    }
};

} // namespace ostrel

#pragma once
// OnThisDayAlbum: an album on the "On this day" row and its release year (read in UTC, see
// HomeCalendar.h). Its identity is the album's id. JSON: {"album": <Album>, "year": number}, both required.
#include "OstrelCore/values/Album.h"

#include <cstdint>

namespace ostrel {

struct OnThisDayAlbum {
    Album album;
    int64_t year = 0;

    const ItemID &id() const { return album.id; }

    bool operator==(const OnThisDayAlbum &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("album", &OnThisDayAlbum::album), jsonField("year", &OnThisDayAlbum::year)};
    }
};

} // namespace ostrel

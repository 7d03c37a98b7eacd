#pragma once
// HomeMixCard: a "Mixes for you" card: the mix, the line of artist names shown with it and the colour
// palette of its artwork, both filled in by the home page model once known. Its identity is its mix's.
//
// JSON: {"mix", "artists" (left out when none), "palette" (left out when none), "artistLineAnswered"
// (always written)}; on reading "mix" is required and a missing or null "artistLineAnswered" reads as
// false (cards stored before the flag existed).
#include "OstrelCore/home/HomeMix.h"
#include "OstrelCore/library/ArtworkPalette.h"

#include <optional>
#include <string>

namespace ostrel {

struct HomeMixCard {
    HomeMix mix;
    std::optional<std::string> artists;    // none until known
    std::optional<ArtworkPalette> palette; // none until sampled
    bool artistLineAnswered = false;       // the request for the artist line has come back

    std::string id() const { return mix.id(); }
    // The card has, or may still get, an artist line.
    bool showsArtistLine() const { return artists.has_value() || !artistLineAnswered; }

    bool operator==(const HomeMixCard &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("mix", &HomeMixCard::mix), jsonField("artists", &HomeMixCard::artists),
                          jsonField("palette", &HomeMixCard::palette),
                          jsonField("artistLineAnswered", &HomeMixCard::artistLineAnswered)};
    }
};

template <>
struct JsonCodec<HomeMixCard> {
    static Json write(const HomeMixCard &card) { return json_detail::writeRecord(card); }
    static HomeMixCard read(const Json &in);
};

} // namespace ostrel

/*
 * Holds one of three alternatives in a variant, built through the static makers; equality takes in
 * both the alternative and its payload.
 */
#pragma once
// AlbumFilter: narrows an album list (no filter lists every album). No JSON form.
#include "OstrelCore/values/ItemID.h"

#include <array>
#include <variant>
#include <vector>

namespace ostrel {

struct AlbumFilter {
    struct Genre {
        std::vector<ItemID> _0; // server genres; albums of any of them
        bool operator==(const Genre &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("_0", &Genre::_0)}; }
    };
    struct Compilations {
        bool operator==(const Compilations &) const = default;
        static constexpr auto fields() { return std::tuple{}; }
    };
    struct Soundtracks {
        bool operator==(const Soundtracks &) const = default;
        static constexpr auto fields() { return std::tuple{}; }
    };

    // These enumerators, caseNames and the variant's alternatives must keep one order, because
    // kind() casts the variant's index: compilations() stores index 1, which reads back as
    // Kind::compilations.
    enum class Kind { genre, compilations, soundtracks };
    static constexpr std::array caseNames{"genre", "compilations", "soundtracks"};
    // The first alternative is the default, so a plain AlbumFilter{} is a genre filter with an
    // empty list, not an absent filter.
    std::variant<Genre, Compilations, Soundtracks> value;

    static AlbumFilter genre(std::vector<ItemID> genres) { return AlbumFilter{Genre{std::move(genres)}}; }
    static AlbumFilter compilations() { return AlbumFilter{Compilations{}}; }
    static AlbumFilter soundtracks() { return AlbumFilter{Soundtracks{}}; }

    Kind kind() const { return Kind(value.index()); }
    bool operator==(const AlbumFilter &) const = default;
};

} // namespace ostrel

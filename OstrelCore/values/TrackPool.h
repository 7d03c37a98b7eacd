/*
 * Holds one of four cases in a variant: two are empty tags and two carry a payload. The static
 * factories build a case, kind() tells which one is held, and equality compares the case first and
 * then its payload.
 */
#pragma once
// TrackPool: where a radio batch or a home mix draws tracks from; PoolOrder: how it is drawn.
// No JSON forms.
#include "OstrelCore/values/Decade.h"
#include "OstrelCore/values/ItemID.h"

#include <array>
#include <variant>

namespace ostrel {

struct TrackPool {
    struct Library {
        bool operator==(const Library &) const = default;
        static constexpr auto fields() { return std::tuple{}; }
    };
    struct Favourites {
        bool operator==(const Favourites &) const = default;
        static constexpr auto fields() { return std::tuple{}; }
    };
    // Named with a suffix because a nested struct called Decade would hide the type of its own
    // payload.
    struct DecadeCase {
        Decade _0;
        bool operator==(const DecadeCase &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("_0", &DecadeCase::_0)}; }
    };
    struct Artist {
        ItemID _0;
        bool operator==(const Artist &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("_0", &Artist::_0)}; }
    };

    // Keep the enumerators, caseNames and the variant's alternatives in one order: kind() casts
    // the variant index straight to Kind, so an Artist at index 3 reads as Kind::artist.
    enum class Kind { library, favourites, decade, artist };
    static constexpr std::array caseNames{"library", "favourites", "decade", "artist"};
    std::variant<Library, Favourites, DecadeCase, Artist> value;

    static TrackPool library() { return TrackPool{Library{}}; }
    static TrackPool favourites() { return TrackPool{Favourites{}}; }
    static TrackPool decade(Decade decade) { return TrackPool{DecadeCase{decade}}; }
    static TrackPool artist(ItemID id) { return TrackPool{Artist{std::move(id)}}; }

    Kind kind() const { return Kind(value.index()); }
    bool operator==(const TrackPool &) const = default;
};

// random, then mostPlayed (highest play count first).
enum class PoolOrder { random, mostPlayed };

} // namespace ostrel

/*
 * Describes what to play and in which order as two independent values. Each wraps a variant of
 * small case structs, is built through static makers and is told apart by kind(), which is worked
 * out from the variant's index and not stored. Cases without a payload are empty structs, so two
 * such values are equal as soon as their cases match.
 */
#pragma once
// LibraryScope: the part of the library a page's play and shuffle actions play from;
// LibraryPlayOrder: the order it is played in. No JSON forms.
#include "OstrelCore/values/AlbumSort.h"
#include "OstrelCore/values/ItemID.h"

#include <array>
#include <variant>
#include <vector>

namespace ostrel {

struct LibraryScope {
    struct All {
        bool operator==(const All &) const = default;
        static constexpr auto fields() { return std::tuple{}; }
    };
    struct Genre {
        std::vector<ItemID> _0; // server genres; order counts for equality
        bool operator==(const Genre &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("_0", &Genre::_0)}; }
    };
    struct Artist {
        ItemID _0;
        bool operator==(const Artist &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("_0", &Artist::_0)}; }
    };

    // Keep this order the same as in caseNames and the variant, because kind() casts the index:
    // genre() stores index 1 and reads back as Kind::genre. A case inserted in only one of the
    // three would mislabel those after it.
    enum class Kind { all, genre, artist };
    static constexpr std::array caseNames{"all", "genre", "artist"};
    // All stands first, so a default-built LibraryScope covers the whole library.
    std::variant<All, Genre, Artist> value;

    static LibraryScope all() { return LibraryScope{All{}}; }
    static LibraryScope genre(std::vector<ItemID> genres) { return LibraryScope{Genre{std::move(genres)}}; }
    static LibraryScope artist(ItemID id) { return LibraryScope{Artist{std::move(id)}}; }

    Kind kind() const { return Kind(value.index()); }
    bool operator==(const LibraryScope &) const = default;
};

struct LibraryPlayOrder {
    struct Sorted {
        AlbumSort _0 = AlbumSort::name; // album by album, the albums in this order
        bool operator==(const Sorted &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("_0", &Sorted::_0)}; }
    };
    struct Shuffled {
        bool operator==(const Shuffled &) const = default;
        static constexpr auto fields() { return std::tuple{}; }
    };

    // The same ordering rule holds here: shuffled() stores index 1, which must stay the position
    // of Kind::shuffled.
    enum class Kind { sorted, shuffled };
    static constexpr std::array caseNames{"sorted", "shuffled"};
    // Sorted stands first and defaults to AlbumSort::name, so LibraryPlayOrder{} means sorted by
    // name.
    std::variant<Sorted, Shuffled> value;

    static LibraryPlayOrder sorted(AlbumSort sort) { return LibraryPlayOrder{Sorted{sort}}; }
    static LibraryPlayOrder shuffled() { return LibraryPlayOrder{Shuffled{}}; }

    Kind kind() const { return Kind(value.index()); }
    bool operator==(const LibraryPlayOrder &) const = default;
};

} // namespace ostrel

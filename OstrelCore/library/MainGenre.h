#pragma once
// MainGenre: the fourteen genres the library shows instead of the server's free-form genre names,
// and the rules that classify a server genre name into them (a keyword table over normalised keys)
// and pick the server genre that stands for each.
//
// Keys (genreKey): folded (case- and diacritic-insensitive, no locale), lower-cased, split into words
// at "-", ",", "/" and " ", joined by single spaces with one space before and after: "Hip-Hop/Rap"
// gives " hip hop rap ". A keyword matches a name when the name's key contains the keyword's key, so
// only whole words in sequence match ("dub" does not match "Dubstep").
//
// The keyword table is built once, on first use, by any thread; afterwards it is only read.
#include "OstrelCore/json/Json.h"
#include "OstrelCore/values/ItemID.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// In declaration order, which is the order of allCases and of every result.
enum class MainGenre {
    blues,
    classical,
    electronic,
    folkAndCountry,
    hipHop,
    jazz,
    metal,
    pop,
    punk,
    rAndBSoul,
    reggae,
    rock,
    soundtrack,
    world,
};

constexpr auto enumTable(MainGenre)
{
    using G = MainGenre;
    return makeEnumTable<MainGenre>({
        {G::blues, "blues"},
        {G::classical, "classical"},
        {G::electronic, "electronic"},
        {G::folkAndCountry, "folkAndCountry"},
        {G::hipHop, "hipHop"},
        {G::jazz, "jazz"},
        {G::metal, "metal"},
        {G::pop, "pop"},
        {G::punk, "punk"},
        {G::rAndBSoul, "rAndBSoul"},
        {G::reggae, "reggae"},
        {G::rock, "rock"},
        {G::soundtrack, "soundtrack"},
        {G::world, "world"},
    });
}

// The display name: "Blues", "Folk and Country", "Hip-Hop", "R&B and Soul", ...
std::string_view title(MainGenre genre);

// One genre as the server lists it. No JSON form.
struct ServerGenre {
    ItemID id;
    std::string name;
    int64_t albumCount = 0; // 0 when the server gives none

    bool operator==(const ServerGenre &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("id", &ServerGenre::id), jsonField("name", &ServerGenre::name),
                          jsonField("albumCount", &ServerGenre::albumCount)};
    }
};

// The normalised text all genre matching works on (see above); a text without words gives "  ".
std::string genreKey(std::string_view text);

// The main genres a server genre name belongs to, in declaration order, each at most once.
std::vector<MainGenre> classify(std::string_view genreName);

// The server genre that stands for a main genre: the first whose name has the key of the main
// genre's title; else the one with the most albums (the earliest among equals); none for no genres.
std::optional<ServerGenre> representative(MainGenre genre, const std::vector<ServerGenre> &genres);

} // namespace ostrel

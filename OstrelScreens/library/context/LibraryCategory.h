#pragma once
// LibraryCategory: the eight sections of the library, in this order; each has a raw value (its case
// name) and a title (the raw value with its first letter capitalised: "Artists", "Favourites").
// libraryCategory(raw) accepts exactly the eight raw values, case-sensitively.
#include "OstrelCore/json/Json.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

enum class LibraryCategory { artists, albums, compilations, soundtracks, playlists, genres, folders, favourites };

constexpr auto enumTable(LibraryCategory)
{
    return makeEnumTable<LibraryCategory>({{LibraryCategory::artists, "artists"},
                                           {LibraryCategory::albums, "albums"},
                                           {LibraryCategory::compilations, "compilations"},
                                           {LibraryCategory::soundtracks, "soundtracks"},
                                           {LibraryCategory::playlists, "playlists"},
                                           {LibraryCategory::genres, "genres"},
                                           {LibraryCategory::folders, "folders"},
                                           {LibraryCategory::favourites, "favourites"}});
}

inline constexpr std::array allLibraryCategories{
    LibraryCategory::artists,   LibraryCategory::albums, LibraryCategory::compilations, LibraryCategory::soundtracks,
    LibraryCategory::playlists, LibraryCategory::genres, LibraryCategory::folders,      LibraryCategory::favourites};

inline std::optional<LibraryCategory> libraryCategory(std::string_view raw)
{
    return fromRawValue<LibraryCategory>(raw);
}

std::string libraryCategoryTitle(LibraryCategory category);

} // namespace ostrel

#pragma once
// AlbumSort: the order of an album list and the entries of the albums page's sort menu, in order.
// Raw text = case name; allCases<AlbumSort>(), rawValue(), fromRawValue<AlbumSort>() from Json.h.
#include "OstrelCore/json/Json.h"

namespace ostrel {

enum class AlbumSort { name, artist, year, dateAdded };
constexpr auto enumTable(AlbumSort)
{
    return makeEnumTable<AlbumSort>({{AlbumSort::name, "name"},
                                     {AlbumSort::artist, "artist"},
                                     {AlbumSort::year, "year"},
                                     {AlbumSort::dateAdded, "dateAdded"}});
}

} // namespace ostrel

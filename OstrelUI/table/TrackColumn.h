#pragma once
// TrackColumn: the eleven columns a track table can show, with their identifiers (the raw values,
// used in stored layouts, sort keys and cell ids), header and menu titles, alignment, default widths
// and cell texts. TrackTableKind names the list a table shows; each kind keeps its own stored layout.
// Pure functions; any thread.
#include "OstrelCore/json/Json.h"
#include "OstrelCore/values/Date.h"
#include "OstrelCore/values/Track.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Declaration order is the order of the columns in a table and in the header menu.
enum class TrackColumn { number, title, artist, album, year, genre, time, plays, lastPlayed, format, favourite };
constexpr auto enumTable(TrackColumn)
{
    return makeEnumTable<TrackColumn>({{TrackColumn::number, "number"},
                                       {TrackColumn::title, "title"},
                                       {TrackColumn::artist, "artist"},
                                       {TrackColumn::album, "album"},
                                       {TrackColumn::year, "year"},
                                       {TrackColumn::genre, "genre"},
                                       {TrackColumn::time, "time"},
                                       {TrackColumn::plays, "plays"},
                                       {TrackColumn::lastPlayed, "lastPlayed"},
                                       {TrackColumn::format, "format"},
                                       {TrackColumn::favourite, "favourite"}});
}

enum class TrackTableKind { album, playlist, artist, list };
constexpr auto enumTable(TrackTableKind)
{
    return makeEnumTable<TrackTableKind>({{TrackTableKind::album, "album"},
                                          {TrackTableKind::playlist, "playlist"},
                                          {TrackTableKind::artist, "artist"},
                                          {TrackTableKind::list, "list"}});
}

namespace trackColumns {

inline constexpr std::size_t count = 11;
// Every column user-resizable or fitted stays within these widths (points).
inline constexpr double minimumWidth = 44;
inline constexpr double maximumWidth = 2000;
// The title column takes what is left, and is counted with at least this width while fitting.
inline constexpr double titleFitWidth = 140;

const std::array<TrackColumn, count> &all();
// number, title, artist, time, favourite: what a screen passes when it has no better choice.
const std::vector<TrackColumn> &defaultVisible();

// "#", "Title", …, "♡" for favourite.
std::string_view headerTitle(TrackColumn column);
// The header title, except "Number" and "Favourite".
std::string_view menuTitle(TrackColumn column);
// number, year, time, plays and favourite are right-aligned (trailing); the others left.
bool isTrailing(TrackColumn column);
double defaultWidth(TrackColumn column);

// The cell text of a track in a column: empty for number and favourite (their cells draw their own),
// the title, the artist, album or genres (", "), the year, the time ("m:ss"), the play count (from 1),
// the last-played date and the format badge's text; empty for anything absent.
std::string cellText(TrackColumn column, const Track &track);
// The date in the locale's form with day, abbreviated month and year, no time ("Mar 5, 2024" in
// en_US, "5 Mar 2024" in en_GB), in the local time zone. An empty locale name uses the user's locale.
std::string lastPlayedText(Date date, std::string_view localeName = {});

} // namespace trackColumns

} // namespace ostrel

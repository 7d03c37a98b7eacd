/*
 * Maps each home row to its fixed English title through one switch over the enum.
 */
#include "OstrelCore/home/HomeRow.h"

namespace ostrel {

std::string_view homeRowTitle(HomeRow row)
{
    switch (row) {
    case HomeRow::mixesForYou:
        return "Mixes for you";
    case HomeRow::stations:
        return "Stations";
    case HomeRow::genreAndDecadeMixes:
        return "Genre and decade mixes";
    case HomeRow::recentPlaylists:
        return "Recent playlists";
    case HomeRow::recentlyPlayed:
        return "Recently played";
    case HomeRow::onThisDay:
        return "On this day";
    case HomeRow::recentlyAdded:
        return "Recently added";
    }
    // Reached only by a value outside the enumerators, such as a bad cast; the title is then
    // empty.
    return {};
}

} // namespace ostrel

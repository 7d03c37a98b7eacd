#pragma once
// HomeRow: the seven rows of the home page, in their natural order (the declaration order), with the
// title each row shows and the settings key that switches it off.
//
// Rows compare by declaration order; the JSON form and raw value is the case name.
#include "OstrelCore/json/Json.h"
#include "OstrelCore/settings/SettingsKey.h"

#include <string_view>

namespace ostrel {

enum class HomeRow {
    mixesForYou,
    stations,
    genreAndDecadeMixes,
    recentPlaylists,
    recentlyPlayed,
    onThisDay,
    recentlyAdded
};

constexpr auto enumTable(HomeRow)
{
    return makeEnumTable<HomeRow>({
        {HomeRow::mixesForYou, "mixesForYou"},
        {HomeRow::stations, "stations"},
        {HomeRow::genreAndDecadeMixes, "genreAndDecadeMixes"},
        {HomeRow::recentPlaylists, "recentPlaylists"},
        {HomeRow::recentlyPlayed, "recentlyPlayed"},
        {HomeRow::onThisDay, "onThisDay"},
        {HomeRow::recentlyAdded, "recentlyAdded"},
    });
}

// The rows in declaration order.
inline constexpr auto allHomeRows = allCases<HomeRow>();

// "Mixes for you", "Stations", ...
std::string_view homeRowTitle(HomeRow row);
// The settings key whose false value switches the row off (homeMixesForYou, ...): the seven row keys are
// consecutive SettingsKey cases, in row order, followed by homeOrder, which holds the row order (an
// array of row raw values).
constexpr SettingsKey homeRowSettingsKey(HomeRow row)
{
    return static_cast<SettingsKey>(static_cast<int>(SettingsKey::homeMixesForYou) + static_cast<int>(row));
}
static_assert(homeRowSettingsKey(HomeRow::recentlyAdded) == SettingsKey::homeRecentlyAdded);
static_assert(static_cast<int>(SettingsKey::homeMixesForYou) == 16);

} // namespace ostrel

#pragma once
// HomeSnapshot: the last state the home page reached, shown at once on the next launch before the
// server answers. The home page model builds it from its rows and saves it when it differs from the last
// one saved; the home-snapshot store keeps its JSON form per account.
//
// JSON: the keys equal the field names; "mixTurn", "day", "serverName" and "hasFavourites" are left out
// when none and optional on reading; the lists and "albumCounts" (a flat [id, count, ...] array, see
// AlbumCounts.h) are always written and required. Any failure fails the whole snapshot, which is then
// not used.
#include "OstrelCore/home/HomeMix.h"
#include "OstrelCore/home/HomeMixCard.h"
#include "OstrelCore/home/OnThisDayAlbum.h"
#include "OstrelCore/library/AlbumCounts.h"
#include "OstrelCore/values/Album.h"
#include "OstrelCore/values/Playlist.h"
#include "OstrelCore/values/Track.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct HomeSnapshot {
    std::optional<int64_t> mixTurn; // the mix turn the cards were built for
    std::vector<HomeMixCard> mixes; // "Mixes for you"
    std::optional<int64_t> day;     // the day number the day-dependent rows were built for
    std::vector<HomeMix> genreAndDecadeMixes;
    std::vector<OnThisDayAlbum> onThisDay;
    std::vector<Album> recentlyAdded;
    std::vector<Playlist> playlists; // behind "Recent playlists"
    std::vector<Track> serverPlayed; // the tracks the server reports as recently played
    AlbumCounts albumCounts;         // tracks per album, for the albums on the page
    std::optional<std::string> serverName;
    std::optional<bool> hasFavourites; // none until the server has told

    bool operator==(const HomeSnapshot &) const = default;
    static constexpr auto fields()
    {
        return std::tuple{jsonField("mixTurn", &HomeSnapshot::mixTurn),
                          jsonField("mixes", &HomeSnapshot::mixes),
                          jsonField("day", &HomeSnapshot::day),
                          jsonField("genreAndDecadeMixes", &HomeSnapshot::genreAndDecadeMixes),
                          jsonField("onThisDay", &HomeSnapshot::onThisDay),
                          jsonField("recentlyAdded", &HomeSnapshot::recentlyAdded),
                          jsonField("playlists", &HomeSnapshot::playlists),
                          jsonField("serverPlayed", &HomeSnapshot::serverPlayed),
                          jsonField("albumCounts", &HomeSnapshot::albumCounts),
                          jsonField("serverName", &HomeSnapshot::serverName),
                          jsonField("hasFavourites", &HomeSnapshot::hasFavourites)};
    }
};

} // namespace ostrel

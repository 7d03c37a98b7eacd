#pragma once
// Station: the built-in radio stations. A track is a deep cut when it has no play count or fewer than
// two plays; the deep-cuts station admits only deep cuts, the others admit every track.
#include "OstrelCore/values/Track.h"

#include <string_view>
#include <vector>

namespace ostrel {

enum class Station { library, deepCuts, favourites };
constexpr auto enumTable(Station)
{
    return makeEnumTable<Station>(
        {{Station::library, "library"}, {Station::deepCuts, "deepCuts"}, {Station::favourites, "favourites"}});
}

// "Library radio", "Deep cuts", "Favourites".
std::string_view stationTitle(Station station);
// library, deepCuts, then favourites only when the user has favourites.
std::vector<Station> availableStations(bool hasFavourites);
bool isDeepCut(const Track &track);
bool stationAdmits(Station station, const Track &track);

} // namespace ostrel

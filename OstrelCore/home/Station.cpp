/*
 * Defines the titles of the built-in stations, which of them are offered and which tracks they
 * admit. The deep-cut test lives in one place, isDeepCut, so a change to its threshold also
 * affects the callers that build batches and pick seeds.
 */
#include "OstrelCore/home/Station.h"

namespace ostrel {

std::string_view stationTitle(Station station)
{
    switch (station) {
    case Station::library:
        return "Library radio";
    case Station::deepCuts:
        return "Deep cuts";
    case Station::favourites:
        break;
    }
    // Outside the switch so that every path returns a title.
    return "Favourites";
}

std::vector<Station> availableStations(bool hasFavourites)
{
    std::vector<Station> stations{Station::library, Station::deepCuts};
    if (hasFavourites)
        stations.push_back(Station::favourites);
    return stations;
}

bool isDeepCut(const Track &track)
{
    // The missing count is tested first, since an empty optional must not be dereferenced. Counts
    // 0 and 1 pass, 2 does not.
    return !track.playCount() || *track.playCount() < 2;
}

bool stationAdmits(Station station, const Track &track)
{
    return station != Station::deepCuts || isDeepCut(track);
}

} // namespace ostrel

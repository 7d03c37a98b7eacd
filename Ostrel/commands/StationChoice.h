#pragma once
// StationChoice: the station an automation command starts, by its raw value ("library", "deepCuts",
// "favourites", letter case counting) and shown by its title ("Library radio", "Deep cuts",
// "Favourites radio"). The command layer starts the Station of the same case.
#include "OstrelCore/home/Station.h"
#include "OstrelCore/json/Json.h"

#include <string_view>

namespace ostrel {

enum class StationChoice { library, deepCuts, favourites };
constexpr auto enumTable(StationChoice)
{
    return makeEnumTable<StationChoice>({{StationChoice::library, "library"},
                                         {StationChoice::deepCuts, "deepCuts"},
                                         {StationChoice::favourites, "favourites"}});
}

constexpr std::string_view stationChoiceTitle(StationChoice choice)
{
    switch (choice) {
    case StationChoice::library:
        return "Library radio";
    case StationChoice::deepCuts:
        return "Deep cuts";
    case StationChoice::favourites:
        break;
    }
    return "Favourites radio";
}

constexpr Station stationOf(StationChoice choice)
{
    switch (choice) {
    case StationChoice::library:
        return Station::library;
    case StationChoice::deepCuts:
        return Station::deepCuts;
    case StationChoice::favourites:
        break;
    }
    return Station::favourites;
}

} // namespace ostrel

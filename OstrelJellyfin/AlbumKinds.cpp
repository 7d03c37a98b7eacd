/*
 * Turns the optional fields of a server item into the plain arguments of the core name rules, so
 * an absent field reaches a rule as an empty value and the rule alone decides.
 */
#include "OstrelJellyfin/AlbumKinds.h"

#include "OstrelCore/library/NameRules.h"
#include "OstrelJellyfin/WireMapping.h"

namespace ostrel {

bool isCompilation(const Wire::Item &item)
{
    std::vector<std::string> names;
    if (item.albumArtists)
        for (const Wire::NamedItem &artist : *item.albumArtists)
            if (hasText(artist.name))
                names.push_back(*artist.name);
    if (names.empty() && hasText(item.albumArtist))
        names.push_back(*item.albumArtist);
    const std::optional<std::string> artistID =
        item.providerIds ? presentText(item.providerIds->musicBrainzAlbumArtist) : std::nullopt;
    return isVariousArtists(names, artistID);
}

bool isSoundtrackItem(const Wire::Item &item)
{
    // Static, so both arms below are lvalues of one type and the item's genres are passed without
    // a copy.
    static const std::vector<std::string> noGenres;
    return isSoundtrack(item.name ? std::string_view(*item.name) : std::string_view(),
                        item.genres ? *item.genres : noGenres);
}

} // namespace ostrel

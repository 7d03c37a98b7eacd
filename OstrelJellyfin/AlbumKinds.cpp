#include "OstrelJellyfin/AlbumKinds.h"

#include "OstrelCore/NameRules.h"

namespace ostrel {

bool isCompilation(const Wire::Item &item)
{
    std::vector<std::string> names;
    if (item.albumArtists)
        for (const Wire::NamedItem &artist : *item.albumArtists)
            if (artist.name && !artist.name->empty())
                names.push_back(*artist.name);
    if (names.empty() && item.albumArtist && !item.albumArtist->empty())
        names.push_back(*item.albumArtist);
    std::optional<std::string> artistID;
    if (item.providerIds && item.providerIds->musicBrainzAlbumArtist && !item.providerIds->musicBrainzAlbumArtist->empty())
        artistID = item.providerIds->musicBrainzAlbumArtist;
    return isVariousArtists(names, artistID);
}

bool isSoundtrackItem(const Wire::Item &item)
{
    static const std::vector<std::string> noGenres;
    return isSoundtrack(item.name ? std::string_view(*item.name) : std::string_view(),
                        item.genres ? *item.genres : noGenres);
}

} // namespace ostrel

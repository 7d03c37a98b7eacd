#include "OstrelCore/library/ArtistAlbumBlock.h"

#include "OstrelPlatform/system/TextServices.h"

#include <QByteArray>

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace ostrel {
namespace {

// The part of album track order that needs no text: disc (absent counts as 1), then track number,
// an absent number after every number.
using NumberKey = std::tuple<int64_t, bool, int64_t>;

NumberKey numberKey(const Track &track)
{
    return {track.discNumber().value_or(1), !track.indexNumber().has_value(), track.indexNumber().value_or(0)};
}

// The album track order's keys of one track, built once per track: the title as its sort key.
struct TrackKey {
    NumberKey number;
    QByteArray title;

    bool operator<(const TrackKey &other) const
    {
        return std::tie(number, title) < std::tie(other.number, other.title);
    }
};

} // namespace

bool ArtistAlbumBlock::trackOrder(const Track &a, const Track &b)
{
    const NumberKey numberA = numberKey(a);
    const NumberKey numberB = numberKey(b);
    if (numberA != numberB)
        return numberA < numberB;
    return compareLocalized(a.title(), b.title()) < 0;
}

std::vector<ArtistAlbumBlock> ArtistAlbumBlock::blocks(const std::vector<ArtistAlbum> &albums,
                                                       const std::vector<Track> &tracks)
{
    const LocalizedCollator collator;

    std::unordered_map<ItemID, std::vector<std::pair<TrackKey, const Track *>>> groups;
    for (const Track &track : tracks) {
        if (track.albumID())
            groups[*track.albumID()].emplace_back(TrackKey{numberKey(track), collator.sortKey(track.title())}, &track);
    }

    struct Keyed {
        ArtistAlbumBlock block;
        std::optional<int64_t> year;
        QByteArray title;
    };
    std::vector<Keyed> keyed;
    for (const ArtistAlbum &album : albums) {
        const auto found = groups.find(album.album.id);
        if (found == groups.end())
            continue;
        // Sorted in place: an album listed twice finds its group already in order and gets its tracks twice.
        auto &group = found->second;
        std::stable_sort(group.begin(), group.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        ArtistAlbumBlock block{album, {}};
        block.tracks.reserve(group.size());
        for (const auto &entry : group)
            block.tracks.push_back(*entry.second);
        keyed.push_back(Keyed{std::move(block), album.album.year, collator.sortKey(album.album.title)});
    }

    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.year.has_value() != b.year.has_value())
            return a.year.has_value();
        if (a.year && *a.year != *b.year)
            return *a.year < *b.year;
        return a.title < b.title;
    });

    std::vector<ArtistAlbumBlock> result;
    result.reserve(keyed.size());
    for (Keyed &entry : keyed)
        result.push_back(std::move(entry.block));
    return result;
}

} // namespace ostrel

/*
 * Builds an artist's albums with their tracks, both in display order. blocks groups the tracks by
 * album ID, sorts each group, then sorts the albums by year and title; tracks without an album ID
 * and albums without tracks are left out. Titles are compared through sort keys made once per
 * item, since collating them anew in each comparison would cost more.
 */
#include "OstrelCore/ArtistAlbumBlock.h"

#include "OstrelPlatform/TextServices.h"

#include <QByteArray>

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>
#include <unordered_map>

namespace ostrel {
namespace {

// The album track order's keys of one track, built once per track.
struct TrackKey {
    std::int64_t disc;
    std::int64_t index;
    bool hasIndex;
    QByteArray title;
};

TrackKey trackKey(const Track &track, const LocalizedCollator &collator)
{
    // A missing disc number counts as disc 1. The 0 for a missing track number is never compared,
    // because before() looks at hasIndex first.
    return TrackKey{track.discNumber.value_or(1), track.indexNumber.value_or(0), track.indexNumber.has_value(),
                    collator.sortKey(track.title)};
}

// trackOrder over prepared keys (the title's sort key built once per track). An absent track
// number comes after every number.
bool before(const TrackKey &a, const TrackKey &b)
{
    if (a.disc != b.disc)
        return a.disc < b.disc;
    if (a.hasIndex != b.hasIndex)
        return a.hasIndex;
    if (a.hasIndex && a.index != b.index)
        return a.index < b.index;
    return a.title < b.title;
}

} // namespace

// The same order as before(), for callers with two plain tracks; a change to one belongs in the
// other. Track 3 without a disc comes before track 1 of disc 2, and an unnumbered track ends its
// own disc, not the album.
bool ArtistAlbumBlock::trackOrder(const Track &a, const Track &b)
{
    const std::int64_t discA = a.discNumber.value_or(1);
    const std::int64_t discB = b.discNumber.value_or(1);
    if (discA != discB)
        return discA < discB;
    if (a.indexNumber.has_value() != b.indexNumber.has_value())
        return a.indexNumber.has_value();
    if (a.indexNumber && *a.indexNumber != *b.indexNumber)
        return *a.indexNumber < *b.indexNumber;
    return compareLocalized(a.title, b.title) < 0;
}

std::vector<ArtistAlbumBlock> ArtistAlbumBlock::blocks(const std::vector<ArtistAlbum> &albums, const std::vector<Track> &tracks)
{
    const LocalizedCollator collator;

    // Points into the caller's tracks, which stay unchanged during the call; the copies are made
    // when a block is filled.
    std::unordered_map<ItemID, std::vector<std::pair<TrackKey, const Track *>>> groups;
    for (const Track &track : tracks) {
        if (track.albumID)
            groups[*track.albumID].emplace_back(trackKey(track, collator), &track);
    }

    struct Keyed {
        ArtistAlbumBlock block;
        std::optional<std::int64_t> year;
        QByteArray title;
    };
    std::vector<Keyed> keyed;
    for (const ArtistAlbum &album : albums) {
        const auto found = groups.find(album.album.id);
        if (found == groups.end())
            continue;
        auto group = found->second; // a copy: an album listed twice gets its tracks twice
        // Stable, so tracks with equal keys keep the order they were given in.
        std::stable_sort(group.begin(), group.end(), [](const auto &a, const auto &b) { return before(a.first, b.first); });
        ArtistAlbumBlock block{album, {}};
        block.tracks.reserve(group.size());
        for (const auto &entry : group)
            block.tracks.push_back(*entry.second);
        keyed.push_back(Keyed{std::move(block), album.album.year, collator.sortKey(album.album.title)});
    }

    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        // Albums without a year come last: 1999, 2004, none. Equal years, or two missing ones,
        // fall through to the title.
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

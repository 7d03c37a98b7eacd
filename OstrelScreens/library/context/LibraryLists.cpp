/*
 * Orders whole lists by keys built once per value: positions are sorted by the keys, then the
 * values are moved into that order. Text orders use collation keys, while year and date use
 * numbers sorted from high to low. The letter index does not sort; it depends on the order of the
 * list it is given.
 */
#include "OstrelScreens/library/context/LibraryLists.h"

#include "OstrelCore/library/NameRules.h"
#include "OstrelCore/library/SortKeyOrder.h"
#include "OstrelPlatform/system/TextServices.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <numeric>

namespace ostrel {

namespace {

// values in the given order of their positions.
template <typename T>
std::vector<T> inOrder(std::vector<T> values, const std::vector<std::size_t> &order)
{
    // order must name each position once, since a value is moved out when its position comes up.
    // Values C, A, B with order 1, 2, 0 give A, B, C.
    std::vector<T> out;
    out.reserve(values.size());
    for (std::size_t i : order)
        out.push_back(std::move(values[i]));
    return out;
}

// Stable sort of values by a list of sort keys (one per value), built once.
template <typename T, typename Less>
std::vector<T> reordered(std::vector<T> values, Less less)
{
    // less compares positions, not values. Starting from 0, 1, 2… lets the stable sort keep equal
    // items in their incoming order.
    std::vector<std::size_t> order(values.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), less);
    return inOrder(std::move(values), order);
}

template <typename T, typename Name>
std::vector<T> sortedByName(std::vector<T> values, Name name)
{
    const LocalizedCollator collator;
    SortKeyOrder keys;
    keys.reserve(values.size());
    // Keys are added in list order, so key i belongs to value i and keys.order() can be used as
    // positions in values.
    for (const T &value : values)
        keys.add({collator.sortKey(name(value))});
    return inOrder(std::move(values), keys.order());
}

// The reference points into album, so it is valid only while that album lives and is not changed.
const std::string &albumName(const Album &album)
{
    return album.sortName ? *album.sortName : album.title;
}

template <typename T>
std::map<std::string, ItemID> firstOfEachLetter(const std::vector<T> &values)
{
    std::map<std::string, ItemID> index;
    // try_emplace leaves an existing entry alone, so a later value with the same letter does not
    // replace the first.
    for (const T &value : values)
        index.try_emplace(indexLetter(value.sortName ? value.sortName : std::optional<std::string>(value.name)),
                          value.id);
    return index;
}

} // namespace

std::vector<Artist> sortedArtists(std::vector<Artist> artists)
{
    // The written return type matters: without it the lambda would return a copy of the string for
    // each artist.
    return sortedByName(std::move(artists), [](const Artist &artist) -> const std::string & {
        return artist.sortName ? *artist.sortName : artist.name;
    });
}

std::vector<Playlist> sortedPlaylists(std::vector<Playlist> playlists)
{
    return sortedByName(std::move(playlists),
                        [](const Playlist &playlist) -> const std::string & { return playlist.name; });
}

std::vector<Album> sortedAlbums(std::vector<Album> albums, AlbumSort sort)
{
    switch (sort) {
    case AlbumSort::name:
        return sortedByName(std::move(albums), albumName);
    case AlbumSort::artist: {
        const LocalizedCollator collator;
        SortKeyOrder keys;
        keys.reserve(albums.size());
        // Two keys per album: the name decides only between albums whose artist keys are equal.
        for (const Album &album : albums)
            keys.add({collator.sortKey(album.artist.value_or(std::string())), collator.sortKey(albumName(album))});
        return inOrder(std::move(albums), keys.order());
    }
    case AlbumSort::year: {
        std::vector<int64_t> years;
        years.reserve(albums.size());
        // The lowest number stands for no year, so it falls last from high to low: 1999, none,
        // 2020 give positions 2, 0, 1.
        for (const Album &album : albums)
            years.push_back(album.year.value_or(std::numeric_limits<int64_t>::min()));
        // The comparison reads only years, because albums has already been moved from when it
        // runs. It must stay a strict >, as std::stable_sort requires.
        return reordered(std::move(albums), [&](std::size_t a, std::size_t b) { return years[a] > years[b]; });
    }
    case AlbumSort::dateAdded:
        break;
    }
    std::vector<double> dates;
    dates.reserve(albums.size());
    // Minus infinity puts albums without a date last, as the lowest number does for years.
    for (const Album &album : albums)
        dates.push_back(album.dateAdded ? album.dateAdded->sortKey() : -std::numeric_limits<double>::infinity());
    return reordered(std::move(albums), [&](std::size_t a, std::size_t b) { return dates[a] > dates[b]; });
}

std::map<std::string, ItemID> letterIndex(const std::vector<Artist> &artists)
{
    return firstOfEachLetter(artists);
}

std::map<std::string, ItemID> letterIndex(const std::vector<MusicFolder> &folders)
{
    return firstOfEachLetter(folders);
}

void reportServerError(const std::function<void(const ServerError &)> &handler, const ServerError &error)
{
    // Calling an empty std::function throws, hence the test. Nothing follows the call, so nothing
    // here is touched after the handler has run.
    if (handler)
        handler(error);
}

} // namespace ostrel

#pragma once
// Mix ranking: artists, main genres and decades ranked by the play counts of played tracks, and the
// helpers the two mix rows are built with (HomeMix::mixesForYou, HomeMix::genreAndDecadeMixes).
//
// Ranking walks the tracks in order; a key's plays are the sum of its tracks' play counts (saturating
// at the largest integer), its best track the most played one (the first wins ties); entries are sorted
// by plays, highest first, ties in first-met order. Deterministic: same inputs, same result.
// Pure; any thread.
#include "OstrelCore/library/MainGenre.h"
#include "OstrelCore/values/Decade.h"
#include "OstrelCore/values/Genre.h"
#include "OstrelCore/values/ItemID.h"
#include "OstrelCore/values/Track.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ostrel {

// One ranking entry.
template <typename Key>
struct Scored {
    Key key;
    int64_t plays = 0;
    Track best;
};

// The tracks with a play count above 0, in input order.
std::vector<Track> playedTracks(const std::vector<Track> &tracks);

// By artist id (tracks without one count for no artist).
std::vector<Scored<ItemID>> rankArtists(const std::vector<Track> &played);
// By main genre (a track counts for each of its main genres).
std::vector<Scored<MainGenre>> rankMainGenres(const std::vector<Track> &played);
// By decade of the year (tracks without a year of 1 or more count for none).
std::vector<Scored<Decade>> rankDecades(const std::vector<Track> &played);

// The main genres of a track's genre names, each once, in classification order.
std::vector<MainGenre> mainGenres(const Track &track);
// The main genre whose display title equals title exactly.
std::optional<MainGenre> mainGenreForTitle(std::string_view title);

// The genres, most played main genre first (by the title that names it; other genres count 0), equal
// totals in input order.
std::vector<Genre> orderGenresByPlays(const std::vector<Genre> &genres, const std::vector<Track> &tracks);
// The same from main genres already ranked (rankMainGenres of the played tracks).
std::vector<Genre> orderGenresByPlays(const std::vector<Genre> &genres, const std::vector<Scored<MainGenre>> &ranked);

// A cyclic slice: min(count, size) elements from position start modulo size, wrapping around the end
// and never repeating one. Empty for an empty list or a count of 0 or less.
template <typename T>
std::vector<T> rotatingWindow(const std::vector<T> &list, int64_t start, int64_t count)
{
    if (list.empty() || count <= 0)
        return {};
    const auto n = static_cast<int64_t>(list.size());
    int64_t s = start % n;
    if (s < 0)
        s += n;
    const int64_t taken = count < n ? count : n;
    std::vector<T> window;
    window.reserve(static_cast<std::size_t>(taken));
    for (int64_t i = 0; i < taken; ++i)
        window.push_back(list[static_cast<std::size_t>((s + i) % n)]);
    return window;
}

} // namespace ostrel

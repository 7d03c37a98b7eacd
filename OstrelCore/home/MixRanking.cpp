/*
 * Adds up play counts per artist, main genre or decade and sorts the totals. The three rankings
 * share one template, rank, and differ in the function that extracts a track's keys. Tracks should
 * go through playedTracks first, since rank itself also accepts those with no plays.
 * orderGenresByPlays then carries main-genre totals over to library genres by matching titles.
 */
#include "OstrelCore/home/MixRanking.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace ostrel {

namespace {

// Signed overflow is undefined in C++, so the builtin detects it. It needs two operands of the
// same sign, so the sign of b alone picks the limit.
int64_t saturatingAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

// keysOf(track) gives the track's keys, each once.
template <typename Key, typename KeysOf>
std::vector<Scored<Key>> rank(const std::vector<Track> &played, KeysOf keysOf)
{
    std::vector<Scored<Key>> entries; // in first-met order
    std::unordered_map<Key, std::size_t> positionOf;
    for (const Track &track : played) {
        const int64_t plays = track.playCount().value_or(0);
        // A track adds its full count to each key: 5 plays under two main genres give both 5, so
        // the totals can sum to more than the plays.
        for (const Key &key : keysOf(track)) {
            const auto [found, inserted] = positionOf.try_emplace(key, entries.size());
            if (inserted) {
                entries.push_back(Scored<Key>{key, plays, track});
                continue;
            }
            Scored<Key> &entry = entries[found->second];
            entry.plays = saturatingAdd(entry.plays, plays);
            // Compares single tracks, not the running sum: counts 3, 4 and 2 give 9 plays, with
            // the track of 4 as best.
            if (plays > entry.best.playCount().value_or(0))
                entry.best = track;
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Scored<Key> &a, const Scored<Key> &b) { return a.plays > b.plays; });
    return entries;
}

} // namespace

std::vector<Track> playedTracks(const std::vector<Track> &tracks)
{
    std::vector<Track> played;
    for (const Track &track : tracks)
        if (track.playCount().value_or(0) > 0)
            played.push_back(track);
    return played;
}

std::vector<Scored<ItemID>> rankArtists(const std::vector<Track> &played)
{
    return rank<ItemID>(played, [](const Track &track) {
        return track.artistID() ? std::vector<ItemID>{*track.artistID()} : std::vector<ItemID>{};
    });
}

std::vector<Scored<MainGenre>> rankMainGenres(const std::vector<Track> &played)
{
    return rank<MainGenre>(played, [](const Track &track) { return mainGenres(track); });
}

std::vector<Scored<Decade>> rankDecades(const std::vector<Track> &played)
{
    return rank<Decade>(played, [](const Track &track) {
        // Holds at most one key; a year that forYear rejects gives none, which leaves the track
        // out of the ranking.
        std::vector<Decade> keys;
        if (track.year())
            if (const auto decade = Decade::forYear(*track.year()))
                keys.push_back(*decade);
        return keys;
    });
}

std::vector<MainGenre> mainGenres(const Track &track)
{
    std::vector<MainGenre> result;
    if (!track.genres())
        return result;
    // Several names can classify to the same genre. Keeping it once matters because rank would
    // otherwise add the track's plays twice.
    for (const std::string &name : *track.genres())
        for (const MainGenre genre : classify(name))
            if (std::find(result.begin(), result.end(), genre) == result.end())
                result.push_back(genre);
    return result;
}

std::optional<MainGenre> mainGenreForTitle(std::string_view displayTitle)
{
    for (const MainGenre genre : allCases<MainGenre>())
        if (title(genre) == displayTitle)
            return genre;
    return std::nullopt;
}

std::vector<Genre> orderGenresByPlays(const std::vector<Genre> &genres, const std::vector<Track> &tracks)
{
    return orderGenresByPlays(genres, rankMainGenres(playedTracks(tracks)));
}

std::vector<Genre> orderGenresByPlays(const std::vector<Genre> &genres, const std::vector<Scored<MainGenre>> &ranked)
{
    std::unordered_map<MainGenre, int64_t> totals;
    for (const auto &entry : ranked)
        totals.emplace(entry.key, entry.plays);
    struct Totalled {
        // Points into the caller's list, so the sort moves pointers and the genres are copied
        // once, at the end.
        const Genre *genre;
        int64_t plays;
    };
    std::vector<Totalled> totalled;
    totalled.reserve(genres.size());
    // The total stays 0 when the name equals no main-genre title or that main genre was not
    // ranked. Such genres are kept, behind those with plays.
    for (const Genre &genre : genres) {
        int64_t plays = 0;
        if (const auto main = mainGenreForTitle(genre.name))
            if (const auto found = totals.find(*main); found != totals.end())
                plays = found->second;
        totalled.push_back({&genre, plays});
    }
    std::stable_sort(totalled.begin(), totalled.end(),
                     [](const Totalled &a, const Totalled &b) { return a.plays > b.plays; });
    std::vector<Genre> result;
    result.reserve(genres.size());
    for (const Totalled &entry : totalled)
        result.push_back(*entry.genre);
    return result;
}

} // namespace ostrel

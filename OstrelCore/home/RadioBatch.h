#pragma once
// Radio batch assembly: the pure functions that turn the raw material the radio service fetches (pools
// and instant mixes) into one batch of a radio.
//
// - interleave: the first track of every list, then the second of every list, and so on.
// - assembleBatch: interleaves, keeps what a BatchRule admits, drops repeated and excluded items, and
//   under the deep-cuts and decade rules tops up from a fallback list.
// - weightedShuffle: a random order in which often-played tracks tend to come first (weighted sampling
//   without replacement, Efraimidis–Spirakis: a track played n times has weight n + 1).
// - pickRandomSeeds: up to three seeds in that weighted order.
// - assembleMixBatch: an artist radio's batch: own tracks two at a time, similar tracks one at a time.
//
// The exclusion set is taken by value: every function works on its own copy. Counts and limits below
// 0 give an empty batch. Pure; any thread; the random source belongs to the caller during the call.
#include "OstrelCore/home/RandomSource.h"
#include "OstrelCore/values/Decade.h"
#include "OstrelCore/values/Track.h"

#include <array>
#include <unordered_set>
#include <variant>
#include <vector>

namespace ostrel {

// Which tracks a batch admits.
struct BatchRule {
    struct Plain {
        bool operator==(const Plain &) const = default;
        static constexpr auto fields() { return std::tuple{}; }
    };
    // Tracks without a play count or played fewer than 2 times.
    struct DeepCuts {
        bool operator==(const DeepCuts &) const = default;
        static constexpr auto fields() { return std::tuple{}; }
    };
    // Tracks whose year lies in the decade, both ends included.
    struct InDecade {
        Decade _0;
        bool operator==(const InDecade &) const = default;
        static constexpr auto fields() { return std::tuple{jsonField("_0", &InDecade::_0)}; }
    };

    enum class Kind { plain, deepCuts, decade };
    static constexpr std::array caseNames{"plain", "deepCuts", "decade"};
    std::variant<Plain, DeepCuts, InDecade> value;

    static BatchRule plain() { return BatchRule{Plain{}}; }
    static BatchRule deepCuts() { return BatchRule{DeepCuts{}}; }
    static BatchRule decade(Decade decade) { return BatchRule{InDecade{decade}}; }

    Kind kind() const { return Kind(value.index()); }
    bool admits(const Track &track) const;

    bool operator==(const BatchRule &) const = default;
};

using ItemIDSet = std::unordered_set<ItemID>;
using TrackLists = std::vector<std::vector<Track>>;

std::vector<Track> interleave(const TrackLists &lists);

// At most count tracks: the admitted, unseen tracks of the interleaved lists, then (deep cuts and
// decade only, when short) the admitted, unseen tracks of the fallback.
std::vector<Track> assembleBatch(const BatchRule &rule, const TrackLists &lists, const std::vector<Track> &fallback,
                                 ItemIDSet excluding, int64_t count);

// The same tracks in a weighted random order; draws exactly one value per track, in input order.
std::vector<Track> weightedShuffle(const std::vector<Track> &tracks, RandomSource &random);

// At most 3 tracks, the first of the weighted shuffle.
std::vector<Track> pickRandomSeeds(const std::vector<Track> &tracks, RandomSource &random);

// At most limit tracks blending the artist's own tracks (pool, weighted shuffle, two at a time) with the
// similar tracks of the instant mixes (one at a time, never a track of the pool).
std::vector<Track> assembleMixBatch(const std::vector<Track> &pool, const TrackLists &lists, ItemIDSet excluding,
                                    int64_t limit, RandomSource &random);

} // namespace ostrel

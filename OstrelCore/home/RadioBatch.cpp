/*
 * Turns fetched track lists into radio batches in memory, without fetching anything. Both assemble
 * functions interleave their lists so that no single list fills the front of a batch, and both use
 * the caller's exclusion copy as a growing set of ids already used. A mix batch also runs the pool
 * through weightedShuffle, which is where its randomness comes from. Results therefore depend on
 * the inputs and, for the shuffling functions, on the state of the random source.
 */
#include "OstrelCore/home/RadioBatch.h"

#include "OstrelCore/home/Station.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// Negative counts must be caught before the cast: -1 as an unsigned size would become a huge
// number and lift the limit.
std::size_t clampedCount(int64_t count)
{
    return count <= 0 ? 0 : static_cast<std::size_t>(count);
}

} // namespace

bool BatchRule::admits(const Track &track) const
{
    switch (kind()) {
    case Kind::plain:
        return true;
    case Kind::deepCuts:
        return isDeepCut(track);
    case Kind::decade:
        return std::get<InDecade>(value)._0.contains(track);
    }
    // Reached only when the kind matches none of the cases above; such a rule admits nothing.
    return false;
}

// Lists of unequal length are fine: a list that has run out is skipped. For example {a1, a2, a3}
// and {b1} give a1, b1, a2, a3.
std::vector<Track> interleave(const TrackLists &lists)
{
    std::size_t longest = 0;
    std::size_t total = 0;
    for (const auto &list : lists) {
        longest = std::max(longest, list.size());
        total += list.size();
    }
    std::vector<Track> result;
    result.reserve(total);
    for (std::size_t position = 0; position < longest; ++position)
        for (const auto &list : lists)
            if (position < list.size())
                result.push_back(list[position]);
    return result;
}

std::vector<Track> assembleBatch(const BatchRule &rule, const TrackLists &lists, const std::vector<Track> &fallback,
                                 ItemIDSet excluding, int64_t count)
{
    const std::size_t wanted = clampedCount(count);
    // The by-value copy doubles as the record of taken ids, so one insert rejects both excluded
    // and repeated tracks.
    ItemIDSet &seen = excluding;
    std::vector<Track> result;
    // The rule is asked first, so a rejected track does not mark its id as seen, and another copy
    // of it in the fallback can still be admitted.
    const auto take = [&](const Track &track) {
        if (rule.admits(track) && seen.insert(track.id()).second)
            result.push_back(track);
    };
    for (const Track &track : interleave(lists))
        take(track);
    // A plain batch that comes out short stays short; its fallback is ignored.
    const bool topsUp = rule.kind() != BatchRule::Kind::plain;
    if (topsUp && result.size() < wanted)
        for (const Track &track : fallback)
            take(track);
    if (result.size() > wanted)
        result.resize(wanted);
    return result;
}

std::vector<Track> weightedShuffle(const std::vector<Track> &tracks, RandomSource &random)
{
    struct Keyed {
        std::size_t index;
        double key;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // A missing or negative count is read as 0, which keeps the weight at 1 or more and the
        // division below defined.
        const int64_t plays = std::max<int64_t>(tracks[i].playCount().value_or(0), 0);
        // In double, so that the largest play count cannot overflow when one is added.
        const double weight = static_cast<double>(plays) + 1.0;
        // The top 53 bits fit a double exactly, so the scaled value lies in [0, 1) and never
        // rounds up to 1.
        const double uniform = static_cast<double>(random.next() >> 11) * 0x1.0p-53;
        // A larger weight pushes the key towards 1. With a uniform value of 0.5, an unplayed track
        // gets 0.5, while one played 3 times gets 0.5^(1/4), about 0.84, and sorts ahead.
        keyed.push_back({i, std::pow(uniform, 1.0 / weight)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) { return a.key > b.key; });
    std::vector<Track> result;
    result.reserve(tracks.size());
    for (const Keyed &entry : keyed)
        result.push_back(tracks[entry.index]);
    return result;
}

std::vector<Track> pickRandomSeeds(const std::vector<Track> &tracks, RandomSource &random)
{
    // The whole list is shuffled even though three are kept, so the number of draws follows the
    // size of the list.
    std::vector<Track> shuffled = weightedShuffle(tracks, random);
    if (shuffled.size() > 3)
        shuffled.resize(3);
    return shuffled;
}

std::vector<Track> assembleMixBatch(const std::vector<Track> &pool, const TrackLists &lists, ItemIDSet excluding,
                                    int64_t limit, RandomSource &random)
{
    const int64_t wanted = std::max<int64_t>(limit, 0);
    ItemIDSet &seen = excluding;

    // Excluded and repeated pool tracks go before the shuffle, so they use up no random draws.
    std::vector<Track> own;
    for (const Track &track : pool)
        if (seen.insert(track.id()).second)
            own.push_back(track);
    const std::vector<Track> ordered = weightedShuffle(own, random);

    ItemIDSet poolIDs;
    for (const Track &track : pool)
        poolIDs.insert(track.id());
    std::vector<Track> others;
    for (const Track &track : interleave(lists))
        if (!poolIDs.contains(track.id()) && seen.insert(track.id()).second)
            others.push_back(track);

    const auto orderedCount = static_cast<int64_t>(ordered.size());
    const auto othersCount = static_cast<int64_t>(others.size());
    // Similar tracks get a third of the batch, or more when own tracks are short. For a limit of 9
    // with 20 own and 10 similar, max(9 - 20, 3) gives 3 similar and 6 own; with only 4 own it
    // gives 5 similar and 4 own.
    const int64_t takeOthers = std::min(std::max(wanted - orderedCount, wanted / 3), othersCount);
    const int64_t takeOwn = std::min(std::max<int64_t>(wanted - takeOthers, 0), orderedCount);

    std::vector<Track> blend;
    blend.reserve(static_cast<std::size_t>(takeOwn + takeOthers));
    int64_t ownTaken = 0;
    int64_t othersTaken = 0;
    // With 6 own and 3 similar tracks, the order is own, own, similar, three times over. Once one
    // side runs out, the rest comes from the other.
    while (ownTaken < takeOwn || othersTaken < takeOthers) {
        for (int i = 0; i < 2 && ownTaken < takeOwn; ++i)
            blend.push_back(ordered[static_cast<std::size_t>(ownTaken++)]);
        if (othersTaken < takeOthers)
            blend.push_back(others[static_cast<std::size_t>(othersTaken++)]);
    }
    if (static_cast<int64_t>(blend.size()) > wanted)
        blend.resize(static_cast<std::size_t>(wanted));
    return blend;
}

} // namespace ostrel

/*
 * Builds track batches for radio and autoplay from the server's instant mixes and track pools. A
 * radio batch is routed by its source: an item uses its own single mix, while artists, stations
 * and decades load a pool, pick seed tracks from it, fetch the seeds' mixes in parallel and
 * assemble the batch from those. Parallel mixes keep their ServerErrors as values, so each caller
 * decides whether a partial failure matters. The public methods copy the service into free
 * coroutines, and the copies share one server and one random source.
 */
#include "OstrelServer/RadioService.h"

#include "OstrelCore/home/AutoplayFilters.h"
#include "OstrelCore/home/SeedPicking.h"
#include "OstrelPlatform/async/TaskGroup.h"
#include "OstrelPlatform/system/Log.h"

#include <algorithm>

namespace ostrel {

namespace {

// The favourites fallback takes at most this many favourite albums and artists.
constexpr std::size_t favouriteGroupCount = 6;

// A uniform value in 0..<bound (bound > 0), without modulo bias.
uint64_t uniformBelow(RandomSource &random, uint64_t bound)
{
    // The largest multiple of bound that fits; draws at or above it are repeated, so every
    // remainder is equally likely. With bound 6, UINT64_MAX % 6 is 3, so the top four values are
    // redrawn. A bound of 0 would divide by zero.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    for (;;) {
        const uint64_t value = random.next();
        if (value < limit)
            return value % bound;
    }
}

// Fisher-Yates.
template <typename T>
void shuffle(std::vector<T> &values, RandomSource &random)
{
    // The bound i includes the element's own place, so it may stay where it is. Lists of zero or
    // one element draw no random value.
    for (std::size_t i = values.size(); i > 1; --i)
        std::swap(values[i - 1], values[uniformBelow(random, i)]);
}

std::vector<MixSeed> trackSeeds(const std::vector<Track> &tracks)
{
    std::vector<MixSeed> seeds;
    seeds.reserve(tracks.size());
    for (const Track &track : tracks)
        seeds.push_back(MixSeed::track(track.id()));
    return seeds;
}

// A failed mix becomes an empty list instead of being dropped, so lists[i] still belongs to seed
// i.
TrackLists listsOf(std::vector<MixOutcome> outcomes)
{
    TrackLists lists;
    lists.reserve(outcomes.size());
    for (MixOutcome &outcome : outcomes) {
        if (auto *tracks = std::get_if<std::vector<Track>>(&outcome))
            lists.push_back(std::move(*tracks));
        else
            lists.emplace_back();
    }
    return lists;
}

// False when there is no error, so callers need no check of their own first.
bool isUnauthorized(const std::optional<ServerError> &error)
{
    return error && error->kind() == ServerError::Kind::unauthorized;
}

// Carries the seed's position with the result, because mixes may finish in another order than they
// were started.
struct IndexedMix {
    std::size_t index = 0;
    MixOutcome outcome;
};

// Runs one seed's mix for parallelMixes. A ServerError comes back inside the outcome; a
// cancellation is not caught and ends the child.
QCoro::Task<IndexedMix> mixChild(std::shared_ptr<MixesAndLyrics> server, MixSeed seed, int64_t limit, std::size_t index,
                                 CancelToken token)
{
    // The awaited value goes through a local: GCC 12 frees it twice when a co_await sits inside the
    // object built by a co_return (IndexedMix{index, co_await ...}).
    MixOutcome outcome = co_await childOutcome(server->instantMix(std::move(seed), limit, std::move(token)));
    // Logged here because callers may go on with the other mixes and never report this failure.
    if (const std::optional<ServerError> error = failureOf(outcome))
        log::debug("radio", std::string("an instant mix failed: ") + error->what());
    co_return IndexedMix{index, std::move(outcome)};
}

// The tracks of a seed's single instant mix, leaving out excluded and repeated ids.
QCoro::Task<std::vector<Track>> itemRadio(RadioService self, MixSeed seed, ItemIDSet excluding, CancelToken token)
{
    // Awaited without childOutcome: with just one mix there is nothing to fall back on, so its
    // ServerError goes straight to the caller.
    const std::vector<Track> mix = co_await self.server->instantMix(std::move(seed), self.radioBatchLimit, token);
    std::vector<Track> batch;
    // The set serves both as exclusion list and as record of what was taken, since insert reports
    // false for an id already present. Excluding {a}, a mix of a, b, b, c gives b, c. The batch
    // can therefore be shorter than the limit, or empty.
    for (const Track &track : mix)
        if (excluding.insert(track.id()).second)
            batch.push_back(track);
    co_return batch;
}

// Seeds come from the artist's most played tracks, and the pool itself also goes into the batch
// beside the seeds' mixes.
QCoro::Task<std::vector<Track>> artistRadio(RadioService self, ItemID artist, ItemIDSet excluding, CancelToken token)
{
    const std::vector<Track> pool = co_await self.server->poolTracks(
        TrackPool::artist(std::move(artist)), PoolOrder::mostPlayed, self.artistPoolLimit, token);
    const std::vector<Track> seeds = pickRandomSeeds(pool, *self.random);
    const RadioService::SeedMixes mixes = co_await self.seedMixes(seeds, token);
    std::vector<Track> batch =
        assembleMixBatch(pool, mixes.lists, std::move(excluding), self.radioBatchLimit, *self.random);
    // A lost sign-in is thrown even when tracks were assembled. firstError prefers unauthorized
    // over other kinds, so this one check covers every seed.
    if (isUnauthorized(mixes.firstError))
        throw *mixes.firstError;
    // Other failures count only when they leave nothing to play; an empty batch without an error
    // is a valid answer.
    const bool nothingAssembled = batch.empty() && !seeds.empty() && mixes.firstError;
    if (nothingAssembled)
        throw *mixes.firstError;
    co_return batch;
}

QCoro::Task<std::vector<Track>> stationRadio(RadioService self, Station station, ItemIDSet excluding, CancelToken token)
{
    const TrackPool poolKind = station == Station::favourites ? TrackPool::favourites() : TrackPool::library();
    // Not const, because the favourites fallback below may replace it.
    std::vector<Track> pool = co_await self.server->poolTracks(poolKind, PoolOrder::random, self.poolLimit, token);
    // No favourite tracks does not mean no favourites: the person may have marked only albums or
    // artists, so their tracks form the pool instead.
    if (station == Station::favourites && pool.empty())
        pool = co_await self.favouriteGroupTracks(token);
    const bool deepCuts = station == Station::deepCuts;
    // Must run before excluding is moved into assembleBatch below.
    const std::vector<Track> seeds = pickSeeds(deepCuts, pool, excluding);
    const RadioService::SeedMixes mixes = co_await self.seedMixes(seeds, token);
    const BatchRule rule = deepCuts ? BatchRule::deepCuts() : BatchRule::plain();
    std::vector<Track> batch = assembleBatch(rule, mixes.lists, pool, std::move(excluding), self.radioBatchLimit);
    // Mix failures are tolerated as long as the pool or the remaining mixes fill at least one
    // place.
    const bool nothingAssembled = batch.empty() && !seeds.empty() && mixes.firstError;
    if (nothingAssembled)
        throw *mixes.firstError;
    co_return batch;
}

// Works in two passes: the mixes alone first, then, if they fall short of the limit, the mixes
// together with a random pool of the decade. A ServerError from either pool request still reaches
// the caller.
QCoro::Task<std::vector<Track>> decadeRadio(RadioService self, Decade decade, ItemIDSet excluding, CancelToken token)
{
    const std::vector<Track> pool =
        co_await self.server->poolTracks(TrackPool::decade(decade), PoolOrder::mostPlayed, self.poolLimit, token);
    const std::vector<Track> seeds = pickDecadeSeeds(pool, decade.start, excluding);
    const RadioService::SeedMixes mixes = co_await self.seedMixes(seeds, token); // failures are not reported
    const BatchRule rule = BatchRule::decade(decade);
    // excluding is copied and mixes.lists left intact, because the second pass may need both
    // again.
    std::vector<Track> batch = assembleBatch(rule, mixes.lists, {}, excluding, self.radioBatchLimit);
    if (static_cast<int64_t>(batch.size()) >= self.radioBatchLimit)
        co_return batch;
    const std::vector<Track> randomPool =
        co_await self.server->poolTracks(TrackPool::decade(decade), PoolOrder::random, self.poolLimit, token);
    // Assembles the whole batch anew rather than appending to the short one, so the rule and the
    // exclusions apply across mixes and pool together.
    batch = assembleBatch(rule, mixes.lists, randomPool, std::move(excluding), self.radioBatchLimit);
    co_return batch;
}

QCoro::Task<std::vector<Track>> radioBatch(RadioService self, RadioSource source, ItemIDSet excluding,
                                           CancelToken token)
{
    std::vector<Track> batch;
    // The pointers taken here and below point into source, which lives in this coroutine's frame
    // until the awaited batch is done.
    if (const MixSeed *seed = source.seedValue()) {
        if (seed->kind() == MixSeed::Kind::artist)
            batch = co_await artistRadio(std::move(self), seed->itemID(), std::move(excluding), std::move(token));
        else
            batch = co_await itemRadio(std::move(self), *seed, std::move(excluding), std::move(token));
    } else if (const Station *station = source.stationValue()) {
        batch = co_await stationRadio(std::move(self), *station, std::move(excluding), std::move(token));
    } else {
        // Dereferenced unchecked: a source that is neither seed nor station must hold a decade.
        batch = co_await decadeRadio(std::move(self), *source.decadeValue(), std::move(excluding), std::move(token));
    }
    co_return batch;
}

QCoro::Task<std::vector<Track>> autoplay(RadioService self, std::vector<Track> tracks, ItemIDSet excluding, Date now,
                                         CancelToken token)
{
    // Also guards the error handling below: all_of is true for an empty list, and *error would
    // then read an empty optional.
    if (tracks.empty())
        co_return std::vector<Track>{};
    std::vector<MixOutcome> outcomes =
        co_await parallelMixes(self.server, trackSeeds(tracks), self.autoplayMixLimit, std::move(token));
    const std::optional<ServerError> error = firstError(outcomes);
    const bool everyMixFailed = std::all_of(outcomes.begin(), outcomes.end(), [](const MixOutcome &outcome) {
        return std::holds_alternative<ServerError>(outcome);
    });
    // One failed mix among several only contributes an empty list, but a single unauthorized ends
    // the whole operation. When every mix failed, error is sure to hold a value.
    if (everyMixFailed || isUnauthorized(error))
        throw *error;
    co_return notRecentlyPlayed(interleave(listsOf(std::move(outcomes))), std::move(excluding), now);
}

// Fetches one mix per seed and splits the outcomes into lists and one chosen error. Without seeds
// it asks nothing and reports no error.
QCoro::Task<RadioService::SeedMixes> mixesOfSeeds(RadioService self, std::vector<Track> seeds, CancelToken token)
{
    if (seeds.empty())
        co_return RadioService::SeedMixes{};
    std::vector<MixOutcome> outcomes =
        co_await parallelMixes(self.server, trackSeeds(seeds), self.radioBatchLimit, std::move(token));
    RadioService::SeedMixes mixes;
    // Read before the next line moves the outcomes away.
    mixes.firstError = firstError(outcomes);
    mixes.lists = listsOf(std::move(outcomes));
    co_return mixes;
}

// Gathers tracks from up to six favourite albums and artists, chosen at random, as a pool for the
// favourites station.
QCoro::Task<std::vector<Track>> favouriteGroups(RadioService self, CancelToken token)
{
    const Favourites favourites = co_await self.server->favouriteItems(token);
    std::vector<RadioService::Group> groups;
    for (const Album &album : favourites.albums)
        groups.push_back({RadioService::Group::Kind::album, album.id});
    for (const Artist &artist : favourites.artists)
        groups.push_back({RadioService::Group::Kind::artist, artist.id});
    // Shuffled before the cut, so albums, which were added first, do not crowd out the artists.
    shuffle(groups, *self.random);
    if (groups.size() > favouriteGroupCount)
        groups.resize(favouriteGroupCount);
    // With no groups, the comparison of failures with groups below would hold at 0 == 0 and
    // dereference an absent error.
    if (groups.empty())
        co_return std::vector<Track>{};

    std::vector<Track> tracks;
    std::vector<std::optional<ServerError>> failures;
    // Groups load one after another, and a ServerError skips just its own group. Cancellation is
    // not caught here and ends the loop.
    for (const RadioService::Group &group : groups) {
        try {
            std::vector<Track> groupTracks;
            // An album gives all its tracks, an artist a shuffled quarter of poolLimit in integer
            // division: 300 gives 75, 10 gives 2.
            if (group.kind == RadioService::Group::Kind::album)
                groupTracks = co_await self.server->albumTracks(group.id, token);
            else
                groupTracks = co_await self.server->scopeTracks(
                    LibraryScope::artist(group.id), LibraryPlayOrder::shuffled(), self.poolLimit / 4, token);
            tracks.insert(tracks.end(), groupTracks.begin(), groupTracks.end());
        } catch (const ServerError &error) {
            log::debug("radio", std::string("a favourite's tracks failed: ") + error.what());
            failures.emplace_back(error);
        }
    }
    // Thrown only if every group failed; five failures and one success still return the successful
    // group's tracks.
    if (failures.size() == groups.size())
        throw *pickServerError(failures);
    // Mixes the groups, which were appended as whole blocks.
    shuffle(tracks, *self.random);
    co_return tracks;
}

} // namespace

// Keeps the outcomes' order, so without an unauthorized the earliest seed's error is chosen, not
// the one that arrived first.
std::optional<ServerError> firstError(const std::vector<MixOutcome> &outcomes)
{
    std::vector<std::optional<ServerError>> failures;
    failures.reserve(outcomes.size());
    for (const MixOutcome &outcome : outcomes)
        failures.push_back(failureOf(outcome));
    return pickServerError(failures);
}

// Returns one outcome per seed, in seed order, however the children finish. A ServerError of one
// child does not stop the others.
QCoro::Task<std::vector<MixOutcome>> parallelMixes(std::shared_ptr<MixesAndLyrics> server, std::vector<MixSeed> seeds,
                                                   int64_t limit, CancelToken token)
{
    // Sized up front so that each result can be stored by index as it arrives.
    std::vector<MixOutcome> outcomes(seeds.size(), MixOutcome(std::vector<Track>{}));
    TaskGroup<IndexedMix> group(token);
    // Children get the group's token rather than the caller's, while the group itself is built on
    // the caller's.
    for (std::size_t i = 0; i < seeds.size(); ++i)
        group.add(mixChild(server, seeds[i], limit, i, group.token()));
    for (;;) {
        std::optional<IndexedMix> finished = co_await group.next(token);
        if (!finished)
            break;
        outcomes[finished->index] = std::move(finished->outcome);
    }
    co_return outcomes;
}

// The parameter hides the member of the same name and has been moved from, so the body must go
// through this->random.
RadioService::RadioService(std::shared_ptr<MusicServer> server, int64_t radioBatchLimit, int64_t autoplayMixLimit,
                           int64_t poolLimit, std::shared_ptr<RandomSource> random)
    : server(std::move(server)), radioBatchLimit(radioBatchLimit), autoplayMixLimit(autoplayMixLimit),
      poolLimit(poolLimit), random(std::move(random))
{
    // The system source is not owned by the service, so the deleter does nothing.
    if (!this->random)
        this->random = std::shared_ptr<RandomSource>(&RandomSource::system(), [](RandomSource *) {});
}

// Not a coroutine itself: *this is copied into the coroutine's parameters, so the task stays valid
// if the service is destroyed before it ends. The three methods below do the same.
QCoro::Task<std::vector<Track>> RadioService::batch(RadioSource source, ItemIDSet excluding, CancelToken token) const
{
    return radioBatch(*this, std::move(source), std::move(excluding), std::move(token));
}

QCoro::Task<std::vector<Track>> RadioService::autoplayBatch(std::vector<Track> tracks, ItemIDSet excluding, Date now,
                                                            CancelToken token) const
{
    return autoplay(*this, std::move(tracks), std::move(excluding), now, std::move(token));
}

QCoro::Task<RadioService::SeedMixes> RadioService::seedMixes(std::vector<Track> seeds, CancelToken token) const
{
    return mixesOfSeeds(*this, std::move(seeds), std::move(token));
}

QCoro::Task<std::vector<Track>> RadioService::favouriteGroupTracks(CancelToken token) const
{
    return favouriteGroups(*this, std::move(token));
}

} // namespace ostrel

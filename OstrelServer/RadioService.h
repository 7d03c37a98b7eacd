#pragma once
// RadioService: the track lists of radio play and of autoplay, built from server queries (through
// MusicServer only) with the batch helpers of the home feed (SeedPicking.h, RadioBatch.h,
// AutoplayFilters.h).
//
// A radio batch comes from a RadioSource: a seed item (one instant mix; for an artist, the artist's
// most played tracks blended with instant mixes of up to three of them), a station (a random pool,
// up to three seeds, their instant mixes) or a decade (the decade's most played tracks as seeds,
// topped up from a random pool of the decade when short). An autoplay batch continues a queue from
// its last tracks with their instant mixes, leaving out what was heard in the last seven days.
//
// Contract:
// - A value type without state between calls: the caller passes, with every request, the ids that
//   must not appear in the answer; the caller's set is never changed (it is taken by value).
// - An empty answer is ordinary: nothing new could be found (the player's notice "No more similar
//   tracks.").
// - Errors are ServerError only. Pool queries fail the batch at once. Instant-mix failures are
//   softened: the other seeds' mixes are used; the first error (unauthorized when any mix failed with
//   it, else the failure of the earliest seed) surfaces only as follows: artist radio: unauthorized
//   always, others when nothing was assembled; stations: when nothing was assembled; decades: never;
//   autoplay: when every mix failed, or unauthorized when any did.
// - Thread: call from a thread that runs a Qt event loop; the answer arrives on it. The instant mixes
//   of one request run at once as children of one task group and are used in seed order, whatever
//   order they finish in. Cancelling token cancels them (CancellationError).
// - The coroutines work on a copy of the service, so the object may go away while they run.
#include "OstrelCore/home/RadioBatch.h"
#include "OstrelCore/home/RadioSource.h"
#include "OstrelCore/home/RandomSource.h"
#include "OstrelCore/values/Date.h"
#include "OstrelCore/values/ServerError.h"
#include "OstrelCore/values/Track.h"
#include "OstrelServer/MusicServer.h"
#include "OstrelServer/ParallelQueries.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

struct RadioService {
    // One favourite album or favourite artist the favourites fallback takes tracks from.
    struct Group {
        enum class Kind { album, artist };
        Kind kind = Kind::album;
        ItemID id{};
        bool operator==(const Group &) const = default;
    };

    // The instant mixes of some seeds, in seed order (a failed query's list is empty), and the
    // request's first error.
    struct SeedMixes {
        TrackLists lists;
        std::optional<ServerError> firstError;
    };

    std::shared_ptr<MusicServer> server;
    int64_t radioBatchLimit = 50;  // the most tracks of a radio batch; the limit of its instant mixes
    int64_t autoplayMixLimit = 30; // the limit of each autoplay instant mix
    int64_t poolLimit = 100;       // a station or decade pool; a quarter of it per favourite artist
    int64_t artistPoolLimit = 500; // an artist radio's own pool (always 500)
    // Where shuffles and weighted orders draw from: the system's source unless a test gives one.
    std::shared_ptr<RandomSource> random;

    RadioService(std::shared_ptr<MusicServer> server, int64_t radioBatchLimit = 50, int64_t autoplayMixLimit = 30,
                 int64_t poolLimit = 100, std::shared_ptr<RandomSource> random = nullptr);

    QCoro::Task<std::vector<Track>> batch(RadioSource source, ItemIDSet excluding, CancelToken token = {}) const;
    // tracks: what to continue from (the player passes the last three of its queue).
    QCoro::Task<std::vector<Track>> autoplayBatch(std::vector<Track> tracks, ItemIDSet excluding, Date now,
                                                  CancelToken token = {}) const;

    // The instant mixes (limit radioBatchLimit) of the seed tracks. Never throws ServerError.
    QCoro::Task<SeedMixes> seedMixes(std::vector<Track> seeds, CancelToken token = {}) const;
    // The favourites station's pool when the user has no favourite tracks: the tracks of up to six
    // shuffled favourite albums and artists (one query after another), shuffled.
    QCoro::Task<std::vector<Track>> favouriteGroupTracks(CancelToken token = {}) const;
};

// One instant mix per seed, all at once; each outcome in its seed's place.
using MixOutcome = ChildOutcome<std::vector<Track>>;
QCoro::Task<std::vector<MixOutcome>> parallelMixes(std::shared_ptr<MixesAndLyrics> server, std::vector<MixSeed> seeds,
                                                   int64_t limit, CancelToken token);

// The error a request with several queries reports (pickServerError over the outcomes in order):
// unauthorized when any failure is, else the earliest failure; none without failures.
std::optional<ServerError> firstError(const std::vector<MixOutcome> &outcomes);

} // namespace ostrel

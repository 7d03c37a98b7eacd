// The radio service over a scripted MusicServer: each source's pools, seeds, mixes and assembly,
// how instant-mix failures surface, the favourites fallback, decade top-ups and autoplay, with mix
// answers released out of order.
#include "OstrelServer/RadioService.h"
#include "tests/core/CoreSamples.h"
#include "tests/jellyfin/JellyfinTestSupport.h"
#include "tests/support/ScriptedMusicServer.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace ostrel;
using test::failureOf;
using test::run;
using test::ScriptedMusicServer;

namespace {

// Drives RadioService through a scripted server and checks which queries it makes, which tracks
// come back in what order, and which error surfaces. A test scripts answers or failures under
// textual call keys, awaits a batch, then compares raw ids, sizes or call counts. Radio pairs one
// server with one service, and table cases build a fresh pair so that scripts and counts don't
// carry over. Held mixes are released from timers, which fire while the batch is awaited. The last
// test leaves the service out and calls parallelMixes directly.
struct TrackSpec {
    std::string id;
    std::optional<int64_t> playCount{};
    std::optional<int64_t> year{};
};

Track track(const TrackSpec &spec)
{
    Track t;
    t.setID(ItemID::jellyfin(spec.id));
    t.setTitle(spec.id);
    t.setPlayCount(spec.playCount);
    t.setYear(spec.year);
    return t;
}

std::vector<Track> tracks(std::initializer_list<TrackSpec> specs)
{
    std::vector<Track> out;
    for (const TrackSpec &spec : specs)
        out.push_back(track(spec));
    return out;
}

// n tracks named prefix0, prefix1, ...
std::vector<Track> numbered(const std::string &prefix, int n, std::optional<int64_t> year = std::nullopt)
{
    // Numbers start at 0, so two calls with one prefix overlap: 20 and 5 tracks named m share m0
    // to m4.
    std::vector<Track> out;
    for (int i = 0; i < n; ++i)
        out.push_back(track({prefix + std::to_string(i), std::nullopt, year}));
    return out;
}

std::vector<std::string> ids(const std::vector<Track> &list)
{
    return test::rawIDs(list, &Track::id);
}

ItemIDSet idSet(std::initializer_list<const char *> raw)
{
    ItemIDSet set;
    for (const char *id : raw)
        set.insert(ItemID::jellyfin(id));
    return set;
}

// Builds the key of a scripted mix request. The limit is part of it, so the same seed with 30 and
// with 50 names two different requests.
std::string mixKey(const std::string &seed, int limit = 50)
{
    return "instantMix track:" + seed + " " + std::to_string(limit);
}

struct Radio {
    // Must stay above service, because members are initialised in declaration order and service is
    // built from this pointer.
    std::shared_ptr<ScriptedMusicServer> server = std::make_shared<ScriptedMusicServer>();
    // 50 is the size of a batch and of its mix requests, 30 that of an autoplay mix and 100 that
    // of the station and decade pools, as the scripted keys show. The fixed seed 7 makes the
    // random choices repeatable.
    RadioService service{server, 50, 30, 100, std::make_shared<SeededRandomSource>(7)};

    std::vector<Track> batch(RadioSource source, ItemIDSet excluding = {})
    {
        return run(service.batch(std::move(source), std::move(excluding)));
    }
};

} // namespace

// An item seed goes straight to its own mix. No pool is read, so three batches make three calls in
// all.
TEST(RadioService, anItemRadioIsItsInstantMixWithoutExcludedOrRepeatedTracks)
{
    Radio radio;
    // The second a is a repeat and b is excluded, which leaves a and c in the mix's order.
    radio.server->answer("instantMix album:al1 50", tracks({{"a"}, {"b"}, {"a"}, {"c"}}));
    EXPECT_EQ(ids(radio.batch(RadioSource::seed(MixSeed::album(ItemID::jellyfin("al1"))), idSet({"b"}))),
              (std::vector<std::string>{"a", "c"}));

    radio.server->answer("instantMix track:t1 50", tracks({{"x"}, {"y"}}));
    EXPECT_TRUE(radio.batch(RadioSource::seed(MixSeed::track(ItemID::jellyfin("t1"))), idSet({"x", "y"})).empty());

    radio.server->fail("instantMix genre:g1 50", ServerError::notFound());
    EXPECT_EQ(failureOf(radio.service.batch(RadioSource::seed(MixSeed::genre(ItemID::jellyfin("g1"))), {})),
              ServerError::Kind::notFound);
    EXPECT_EQ(radio.server->calls().size(), 3u);
}

// An artist batch reads the artist's most played tracks and asks for mixes seeded by them. One
// unauthorized mix fails the batch even when other tracks are at hand, while notFound is dropped
// because the artist's own tracks remain.
TEST(RadioService, artistRadioReportsMixFailuresByKind)
{
    struct Case {
        const char *name;
        std::optional<ServerError> failure; // of the second seed's mix, or of every mix
        bool everyMixFails;
        std::optional<ServerError::Kind> error;
        bool hasTracks;
    } cases[] = {
        {"one unauthorized mix throws although the artist fills the batch", ServerError::unauthorized(), false,
         ServerError::Kind::unauthorized, false},
        {"every mix notFound still answers the artist's own tracks", ServerError::notFound(), true, std::nullopt, true},
        {"mixes that all succeed blend own and similar tracks", std::nullopt, false, std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Radio radio;
        const std::vector<Track> pool = tracks({{"p0", 9}, {"p1", 4}, {"p2", 1}});
        radio.server->answer("poolTracks artist:ar1 mostPlayed 500", pool);
        for (const Track &seed : pool) {
            radio.server->answer(mixKey(seed.id().rawValue), tracks({{"m_" + seed.id().rawValue}, {"p0"}}));
            // A later fail replaces the answer scripted for the same key. Without everyMixFails it
            // hits p1 alone, so the error sits between two seeds that answered.
            if (c.failure && (c.everyMixFails || seed.id().rawValue == "p1"))
                radio.server->fail(mixKey(seed.id().rawValue), *c.failure);
        }
        const RadioSource source = RadioSource::seed(MixSeed::artist(ItemID::jellyfin("ar1")));
        if (c.error) {
            EXPECT_EQ(failureOf(radio.service.batch(source, {})), c.error);
            continue;
        }
        const std::vector<Track> batch = radio.batch(source);
        // The artist's own p0 to p2 remain when the mixes fail. Otherwise m_p0, m_p1 and m_p2 join
        // them for six, as the repeated p0 counts once.
        EXPECT_EQ(batch.size(), c.everyMixFails ? 3u : 6u);
        EXPECT_EQ(radio.server->callCountWithPrefix("instantMix "), 3u);
    }
}

TEST(RadioService, artistRadioOnAnArtistWithoutTracksIsEmpty)
{
    Radio radio;
    radio.server->answer("poolTracks artist:ar1 mostPlayed 500", std::vector<Track>{});
    EXPECT_TRUE(radio.batch(RadioSource::seed(MixSeed::artist(ItemID::jellyfin("ar1")))).empty());
    EXPECT_EQ(radio.server->callCountWithPrefix("instantMix "), 0u);
}

// The batch takes one track from each mix in turn, by seed and not by arrival. A mix that runs out
// is passed over: after a1, b1, c1 the second round has a2 and c2, since s2's mix held b1 alone.
TEST(RadioService, mixesAnsweringInAnyOrderAreUsedInSeedOrder)
{
    const std::vector<std::vector<std::string>> releaseOrders{
        {"s1", "s2", "s3"}, {"s3", "s1", "s2"}, {"s2", "s3", "s1"}};
    for (const auto &order : releaseOrders) {
        Radio radio;
        radio.server->answer("poolTracks library random 100", tracks({{"s1"}, {"s2"}, {"s3"}, {"s4"}}));
        radio.server->answer(mixKey("s1"), tracks({{"a1"}, {"a2"}}));
        radio.server->answer(mixKey("s2"), tracks({{"b1"}}));
        radio.server->answer(mixKey("s3"), tracks({{"c1"}, {"c2"}}));
        for (const char *seed : {"s1", "s2", "s3"})
            radio.server->hold(mixKey(seed));
        // The timers fire at 10, 20 and 30 ms, which sets the order of arrival. The lambda owns
        // its server pointer and key, because it runs after this loop has ended.
        for (std::size_t i = 0; i < order.size(); ++i)
            QTimer::singleShot(int(10 * (i + 1)),
                               [server = radio.server, key = mixKey(order[i])] { server->release(key); });
        EXPECT_EQ(ids(radio.batch(RadioSource::station(Station::library))),
                  (std::vector<std::string>{"a1", "b1", "c1", "a2", "c2"}))
            << order[0] << order[1] << order[2];
    }
}

TEST(RadioService, stationsUseTheirPoolsRulesAndErrors)
{
    // The library station never tops up from its pool.
    {
        Radio radio;
        radio.server->answer("poolTracks library random 100", numbered("pool", 100));
        // The mixes give m0 to m19, nothing, and m0 to m4 again: 20 different tracks. The batch
        // stays at 20 of 50 although the pool has plenty left.
        radio.server->answer(mixKey("pool0"), numbered("m", 20));
        radio.server->answer(mixKey("pool1"), std::vector<Track>{});
        radio.server->answer(mixKey("pool2"), numbered("m", 5));
        EXPECT_EQ(radio.batch(RadioSource::station(Station::library)).size(), 20u);
    }
    // An empty library: no seed, no error.
    {
        Radio radio;
        radio.server->answer("poolTracks library random 100", std::vector<Track>{});
        EXPECT_TRUE(radio.batch(RadioSource::station(Station::library)).empty());
        EXPECT_EQ(radio.server->callCountWithPrefix("instantMix "), 0u);
    }
    // Every seed mix fails and nothing is assembled: the first error.
    {
        Radio radio;
        radio.server->answer("poolTracks library random 100", tracks({{"s1"}, {"s2"}, {"s3"}}));
        // Only s1 is unreachable, which tells the first error in seed order from the more frequent
        // one.
        radio.server->fail(mixKey("s1"), ServerError::unreachable());
        radio.server->fail(mixKey("s2"), ServerError::notFound());
        radio.server->fail(mixKey("s3"), ServerError::notFound());
        EXPECT_EQ(failureOf(radio.service.batch(RadioSource::station(Station::library), {})),
                  ServerError::Kind::unreachable);
    }
    // A failing pool fails the batch at once.
    {
        Radio radio;
        radio.server->fail("poolTracks library random 100", ServerError::unauthorized());
        EXPECT_EQ(failureOf(radio.service.batch(RadioSource::station(Station::deepCuts), {})),
                  ServerError::Kind::unauthorized);
    }
}

// Tracks with two or more plays are kept out at each stage: hit (5) is passed over as a seed,
// loved (40) is dropped from a mix and played2 (2) is not used to fill up, while filler2 with one
// play is.
TEST(RadioService, deepCutsNeverAnswerOftenPlayedTracksAndTopUpFromThePool)
{
    Radio radio;
    radio.server->answer(
        "poolTracks library random 100",
        tracks({{"hit", 5}, {"s1", 1}, {"s2"}, {"s3", 0}, {"filler1"}, {"played2", 2}, {"filler2", 1}}));
    radio.server->answer(mixKey("s1"), tracks({{"m1", 0}, {"loved", 40}}));
    radio.server->answer(mixKey("s2"), tracks({{"m2"}}));
    radio.server->answer(mixKey("filler1"), std::vector<Track>{});
    const std::vector<Track> batch = radio.batch(RadioSource::station(Station::deepCuts), idSet({"s3"}));
    // Mix tracks come first, then the pool's remaining tracks in pool order. The seeds s1, s2 and
    // filler1 may return here, unlike s3, which the caller excluded.
    EXPECT_EQ(ids(batch), (std::vector<std::string>{"m1", "m2", "s1", "s2", "filler1", "filler2"}));
    EXPECT_EQ(radio.server->callCount(mixKey("filler1")), 1u) << "s3 is excluded, so filler1 is the third seed";
}

// When the pool of favourite tracks is empty, the station draws on favourite albums and artists
// instead. An empty result is an error if the fetches failed, but not if there was nothing to
// fetch.
TEST(RadioService, favouritesStationFallsBackToFavouriteAlbumsAndArtists)
{
    // With favourite tracks, favourites are never asked for.
    {
        Radio radio;
        radio.server->answer("poolTracks favourites random 100", tracks({{"f1"}}));
        radio.server->answer(mixKey("f1"), tracks({{"x"}}));
        // The favourites pool gives seeds and does not top up the batch, so f1 itself is not
        // added.
        EXPECT_EQ(ids(radio.batch(RadioSource::station(Station::favourites))), std::vector<std::string>{"x"});
        EXPECT_EQ(radio.server->callCount("favouriteItems"), 0u);
    }
    // No favourites at all: empty, no error.
    {
        Radio radio;
        radio.server->answer("poolTracks favourites random 100", std::vector<Track>{});
        radio.server->answer("favouriteItems", Favourites{});
        EXPECT_TRUE(radio.batch(RadioSource::station(Station::favourites)).empty());
    }
    // Ten favourite albums: exactly six are fetched; artists go through scope tracks, 25 each.
    {
        Radio radio;
        radio.server->answer("poolTracks favourites random 100", std::vector<Track>{});
        Favourites favourites;
        for (int i = 0; i < 10; ++i) {
            Album album;
            album.id = ItemID::jellyfin("al" + std::to_string(i));
            favourites.albums.push_back(album);
            radio.server->answer("albumTracks al" + std::to_string(i), numbered("al" + std::to_string(i) + "_", 2));
        }
        radio.server->answer("favouriteItems", favourites);
        run(radio.service.favouriteGroupTracks());
        EXPECT_EQ(radio.server->callCountWithPrefix("albumTracks "), 6u);

        Favourites artists;
        Artist artist;
        artist.id = ItemID::jellyfin("ar1");
        artists.artists.push_back(artist);
        radio.server->answer("favouriteItems", artists);
        radio.server->answer("scopeTracks artist:ar1 shuffled 25", numbered("ar", 3));
        EXPECT_EQ(run(radio.service.favouriteGroupTracks()).size(), 3u);
    }
    // Every fetch fails: the first error, or unauthorized when any fetch failed with it.
    for (const bool anyUnauthorized : {false, true}) {
        Radio radio;
        Favourites favourites;
        for (int i = 0; i < 10; ++i) {
            Album album;
            album.id = ItemID::jellyfin("al" + std::to_string(i));
            favourites.albums.push_back(album);
            // Six of ten are taken: with the odd ones unauthorized, at least one taken album is.
            const bool unauthorized = anyUnauthorized && i % 2 == 1;
            radio.server->fail("albumTracks al" + std::to_string(i),
                               unauthorized ? ServerError::unauthorized() : ServerError::notFound());
        }
        radio.server->answer("favouriteItems", favourites);
        radio.server->answer("poolTracks favourites random 100", std::vector<Track>{});
        const auto failure = failureOf(radio.service.batch(RadioSource::station(Station::favourites), {}));
        if (anyUnauthorized) {
            // Only five albums are even-numbered, so the six taken can't all be notFound. An
            // unauthorized one wins even if it isn't the first to fail.
            EXPECT_EQ(failure, ServerError::Kind::unauthorized);
        } else {
            EXPECT_EQ(failure, ServerError::Kind::notFound);
        }
        EXPECT_EQ(radio.server->callCountWithPrefix("albumTracks "), 6u);
    }
}

// The first assembly uses the mixes of the decade's three most played tracks. If that gives fewer
// than 50 tracks, a random pool of the decade is read once to fill the gap.
TEST(RadioService, decadeRadioTopsUpFromARandomPoolOnlyWhenShort)
{
    const Decade nineties{1990};
    struct Case {
        const char *name;
        int mixTracks; // tracks of the nineties in each seed mix
        bool mixesFail;
        std::size_t randomPoolQueries;
        // First case: 3 mixes of 20 make 60, cut to 50. Second: 15 mix tracks and 40 random ones
        // make 55, cut to 50. Third: the 40 random tracks stand alone, as d1 to d4 are not added.
        std::size_t batchSize;
    } cases[] = {
        {"a full first assembly", 20, false, 0, 50},
        {"a short one asks once", 5, false, 1, 50},
        {"failed seed mixes still answer from the random pool", 0, true, 1, 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Radio radio;
        // old has the most plays but is from 1985, so d1 to d3 become the seeds. 1990 and 1999 are
        // the edges of the decade, both inside it.
        radio.server->answer(
            "poolTracks decade:1990 mostPlayed 100",
            tracks({{"old", 50, 1985}, {"d1", 9, 1991}, {"d2", 8, 1999}, {"d3", 7, 1990}, {"d4", 1, 1995}}));
        for (const char *seed : {"d1", "d2", "d3"}) {
            radio.server->answer(mixKey(seed), numbered(std::string(seed) + "_", c.mixTracks, 1994));
            if (c.mixesFail)
                radio.server->fail(mixKey(seed), ServerError::unreachable());
        }
        std::vector<Track> randomPool = numbered("r", 40, 1996);
        randomPool.push_back(track({"eighties", std::nullopt, 1989}));
        radio.server->answer("poolTracks decade:1990 random 100", randomPool);
        const std::vector<Track> batch = radio.batch(RadioSource::decade(nineties));
        EXPECT_EQ(radio.server->callCount("poolTracks decade:1990 random 100"), c.randomPoolQueries);
        EXPECT_EQ(batch.size(), c.batchSize);
        for (const Track &t : batch)
            EXPECT_TRUE(nineties.contains(t)) << t.id().rawValue;
    }
}

// Autoplay asks for a mix of 30 per given track. A lone notFound is dropped, while one
// unauthorized fails the whole batch; if no mix answers, the first error is reported unless
// another is unauthorized.
TEST(RadioService, autoplayContinuesFromTheMixesOfTheLastTracks)
{
    const Date now = Date::fromUnixSeconds(1'700'000'000);
    // The two ages lie on either side of the limit for recent plays: six days is too recent, eight
    // is not.
    Track sixDays = track({"six"});
    sixDays.setLastPlayed(now + (-6 * 86400.0));
    Track eightDays = track({"eight"});
    eightDays.setLastPlayed(now + (-8 * 86400.0));
    const std::vector<Track> queue = tracks({{"q1"}, {"q2"}, {"q3"}});

    // No tracks: no query.
    {
        Radio radio;
        EXPECT_TRUE(run(radio.service.autoplayBatch({}, {}, now)).empty());
        EXPECT_TRUE(radio.server->calls().empty());
    }
    // One mix fails with notFound: the others are interleaved; recent plays and excluded ids are left out.
    {
        Radio radio;
        radio.server->answer(mixKey("q1", 30), std::vector<Track>{track({"a1"}), sixDays, track({"a2"})});
        radio.server->fail(mixKey("q2", 30), ServerError::notFound());
        radio.server->answer(mixKey("q3", 30),
                             std::vector<Track>{eightDays, track({"a1"}), track({"q1"}), track({"c3"})});
        // From q1's mix a1 and a2 stay, since six was played too recently. From q3's mix eight and
        // c3 stay, since a1 is a repeat and q1 is excluded. Taking turns gives a1, eight, a2, c3.
        EXPECT_EQ(ids(run(radio.service.autoplayBatch(queue, idSet({"q1"}), now))),
                  (std::vector<std::string>{"a1", "eight", "a2", "c3"}));
    }
    struct Case {
        const char *name;
        std::optional<ServerError> failures[3];
        ServerError::Kind error;
    } cases[] = {
        {"every mix fails: the first error",
         {ServerError::unreachable(), ServerError::notFound(), ServerError::other()},
         ServerError::Kind::unreachable},
        {"one unauthorized among answers",
         {std::nullopt, ServerError::unauthorized(), std::nullopt},
         ServerError::Kind::unauthorized},
        {"unauthorized wins among failures",
         {ServerError::notFound(), ServerError::notFound(), ServerError::unauthorized()},
         ServerError::Kind::unauthorized},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Radio radio;
        for (int i = 0; i < 3; ++i) {
            radio.server->answer(mixKey(queue[i].id().rawValue, 30), tracks({{"x"}}));
            if (c.failures[i])
                radio.server->fail(mixKey(queue[i].id().rawValue, 30), *c.failures[i]);
        }
        EXPECT_EQ(failureOf(radio.service.autoplayBatch(queue, {}, now)), c.error);
    }
}

TEST(RadioService, cancellingABatchCancelsItsHeldMixes)
{
    Radio radio;
    radio.server->answer("poolTracks library random 100", tracks({{"s1"}, {"s2"}}));
    radio.server->hold(mixKey("s1"));
    radio.server->hold(mixKey("s2"));
    CancelSource cancel;
    // The mixes are never released, so cancelling is what ends the batch. The 20 ms let it reach
    // them first, and the lambda's copy of the source cancels the token taken from the original.
    QTimer::singleShot(20, [cancel]() mutable { cancel.cancel(); });
    EXPECT_THROW(run(radio.service.batch(RadioSource::station(Station::library), {}, cancel.token())),
                 CancellationError);
}

// The parallel mixes need only the mixes slice: a fake of that slice alone serves them, and each
// outcome lands in its seed's place whatever order the answers come in.
TEST(RadioService, parallelMixesNeedOnlyTheMixesSlice)
{
    auto mixes = std::make_shared<test::ScriptedMixesAndLyrics>();
    mixes->answer("instantMix track:s1 20", tracks({{"a"}, {"b"}}));
    mixes->fail("instantMix track:s2 20", ServerError::notFound());
    mixes->answer("instantMix track:s3 20", tracks({{"c"}}));
    // With s1 held, s2 and s3 can answer before it, yet its tracks must stand at index 0.
    mixes->hold("instantMix track:s1 20");
    auto task = parallelMixes(mixes,
                              {MixSeed::track(ItemID::jellyfin("s1")), MixSeed::track(ItemID::jellyfin("s2")),
                               MixSeed::track(ItemID::jellyfin("s3"))},
                              20, {});
    QTimer::singleShot(0, [&] { mixes->release("instantMix track:s1 20"); });
    std::vector<MixOutcome> outcomes = run(std::move(task));
    ASSERT_EQ(outcomes.size(), 3u);
    // An outcome holds either tracks, at variant index 0, or a ServerError, at index 1; std::get
    // throws if the other one is there.
    EXPECT_EQ(ids(std::get<0>(outcomes[0])), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(std::get<1>(outcomes[1]).kind(), ServerError::Kind::notFound);
    EXPECT_EQ(ids(std::get<0>(outcomes[2])), (std::vector<std::string>{"c"}));
    EXPECT_EQ(firstError(outcomes)->kind(), ServerError::Kind::notFound);
}

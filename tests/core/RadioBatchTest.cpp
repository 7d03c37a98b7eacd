// Radio batches, the weighted shuffle, seed picking and the autoplay filters.
#include "OstrelCore/home/RadioBatch.h"
#include "OstrelCore/home/AutoplayFilters.h"
#include "OstrelCore/home/SeedPicking.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>

using namespace ostrel;

namespace {

// The raw id doubles as title. Play count and year stay absent unless given, which lets the tables
// tell an absent value from 0.
Track track(const std::string &raw, std::optional<int64_t> playCount = std::nullopt,
            std::optional<int64_t> year = std::nullopt)
{
    Track t;
    t.setID(ItemID::jellyfin(raw));
    t.setTitle(raw);
    t.setPlayCount(playCount);
    t.setYear(year);
    return t;
}

std::vector<Track> tracks(std::initializer_list<const char *> raws)
{
    std::vector<Track> result;
    for (const char *raw : raws)
        result.push_back(track(raw));
    return result;
}

// Joins the raw ids with single spaces, so a whole result, including its order, is compared as one
// string. An empty list gives an empty string.
std::string names(const std::vector<Track> &list)
{
    std::string joined;
    for (const Track &t : list)
        joined += (joined.empty() ? "" : " ") + t.id().rawValue;
    return joined;
}

ItemIDSet ids(std::initializer_list<const char *> raws)
{
    ItemIDSet set;
    for (const char *raw : raws)
        set.insert(ItemID::jellyfin(raw));
    return set;
}

// Hands out the given values in order and counts the draws.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::deque<uint64_t> values) : m_values(std::move(values)) {}
    uint64_t next() override
    {
        // The draw is counted even when the script has run out and 0 is handed out, so a surplus
        // draw still shows in the count.
        ++draws;
        if (m_values.empty())
            return 0;
        const uint64_t value = m_values.front();
        m_values.pop_front();
        return value;
    }
    int draws = 0;

private:
    std::deque<uint64_t> m_values;
};

// A value whose u is k / 8.
uint64_t eighths(uint64_t k)
{
    // Both shifts together multiply k by 2^61, and k * 2^61 / 2^64 is k / 8. The inner shift
    // places k / 8 on a scale of 2^53, the outer one moves it to the top 53 bits. k has to stay
    // below 8, otherwise its high bits are shifted out.
    return (k << 50) << 11;
}

} // namespace

TEST(RadioBatch, interleaveTakesPositionByPosition)
{
    EXPECT_EQ(names(interleave({})), "");
    // Round one takes a1 b1 c1, round two a2 c2, round three a3. Empty and used-up lists are
    // skipped without ending the round.
    EXPECT_EQ(names(interleave({tracks({"a1", "a2", "a3"}), {}, tracks({"b1"}), tracks({"c1", "c2"})})),
              "a1 b1 c1 a2 c2 a3");
    EXPECT_EQ(names(interleave({tracks({"x"}), tracks({"x"})})), "x x"); // nothing is filtered here
}

TEST(RadioBatch, rulesAdmit)
{
    struct Case {
        BatchRule rule;
        Track track;
        bool admitted;
    };
    // An absent play count passes the deep cuts rule like 0, and the limit lies between 1 and 2
    // plays. A decade covers its first year up to the ninth after it, 1990 to 1999; a track
    // without a year is refused.
    const Case cases[] = {
        {BatchRule::plain(), track("t", 50), true},
        {BatchRule::deepCuts(), track("t"), true},
        {BatchRule::deepCuts(), track("t", 0), true},
        {BatchRule::deepCuts(), track("t", 1), true},
        {BatchRule::deepCuts(), track("t", 2), false},
        {BatchRule::decade(Decade{1990}), track("t", 0, 1990), true},
        {BatchRule::decade(Decade{1990}), track("t", 0, 1999), true},
        {BatchRule::decade(Decade{1990}), track("t", 0, 2000), false},
        {BatchRule::decade(Decade{1990}), track("t", 0, 1989), false},
        {BatchRule::decade(Decade{1990}), track("t"), false},
    };
    // The -1 in the message stands for an absent value, which keeps it apart from a real 0.
    for (const Case &c : cases)
        EXPECT_EQ(c.rule.admits(c.track), c.admitted)
            << caseName(c.rule) << " plays " << c.track.playCount().value_or(-1) << " year "
            << c.track.year().value_or(-1);
    EXPECT_EQ(BatchRule::decade(Decade{1990}), BatchRule::decade(Decade{1990}));
    EXPECT_NE(BatchRule::decade(Decade{1990}), BatchRule::decade(Decade{2000}));
    // Equal rules must hash alike, or lookups in an unordered container keyed by them would miss.
    EXPECT_EQ(hashOf(BatchRule::deepCuts()), hashOf(BatchRule::deepCuts()));
}

TEST(RadioBatch, assembleBatchTable)
{
    // Interleaved, the two lists give a b b d c; with the repeat of b removed that is a b d c, the
    // base of the expected texts below.
    const TrackLists mixes{{track("a", 0, 1991), track("b", 5, 1992), track("c", 1, 2001)},
                           {track("b", 5, 1992), track("d", 0, 1995)}};
    // Track a appears here as well, so the top-up must skip ids already taken from the lists. The
    // other entries differ in plays and year so that each rule refuses some of them.
    const std::vector<Track> fallback{track("f1", 0, 1993), track("a", 0, 1991), track("f2", 9, 1994),
                                      track("f3", 0, 1980), track("f4", 1, 1999)};
    struct Case {
        const char *name;
        BatchRule rule;
        TrackLists lists;
        ItemIDSet excluding;
        int64_t count;
        const char *expected;
    };
    // Deep cuts, traced: b is refused with 5 plays, leaving a d c; the fallback adds f1, skips the
    // repeated a, refuses f2 with 9 plays and adds f3 and f4. For the decade, c from 2001 is
    // refused, leaving a b d, so a count of 4 needs one fallback track and a count of 3 needs
    // none.
    const Case cases[] = {
        {"plain keeps each id once at its first interleaved place", BatchRule::plain(), mixes, {}, 50, "a b d c"},
        {"plain never reads the fallback", BatchRule::plain(), mixes, {}, 10, "a b d c"},
        {"plain with no lists is empty", BatchRule::plain(), {}, {}, 50, ""},
        {"excluded ids never come back", BatchRule::plain(), mixes, ids({"b"}), 50, "a d c"},
        {"deep cuts top up from the fallback", BatchRule::deepCuts(), mixes, {}, 50, "a d c f1 f3 f4"},
        {"deep cuts with no lists take only the fallback", BatchRule::deepCuts(), {}, ids({"f3"}), 50, "f1 a f4"},
        {"decade tops up, then cuts to count", BatchRule::decade(Decade{1990}), mixes, {}, 4, "a b d f1"},
        {"decade full after the lists ignores the fallback", BatchRule::decade(Decade{1990}), mixes, {}, 3, "a b d"},
        {"decade short takes every admitted fallback track", BatchRule::decade(Decade{1990}), mixes, ids({"a"}), 50,
         "b d f1 f2 f4"},
        {"count 0 is empty", BatchRule::deepCuts(), mixes, {}, 0, ""},
        {"a negative count is empty", BatchRule::plain(), mixes, {}, -5, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ItemIDSet before = c.excluding;
        EXPECT_EQ(names(assembleBatch(c.rule, c.lists, fallback, c.excluding, c.count)), c.expected);
        EXPECT_EQ(c.excluding, before);
    }
}

TEST(WeightedShuffle, drawsOncePerTrackAndOrdersByKeyWithTiesInInputOrder)
{
    // All weight 1: the key is u itself.
    ScriptedRandom random({eighths(2), eighths(5), eighths(2), eighths(7)});
    // The keys are 0.25, 0.625, 0.25 and 0.875, sorted from high to low. a and c tie and keep
    // their input order.
    EXPECT_EQ(names(weightedShuffle(tracks({"a", "b", "c", "d"}), random)), "d b a c");
    // One draw per track means the keys are fixed before sorting; drawing inside the comparison
    // would use more draws and give the sort an inconsistent order.
    EXPECT_EQ(random.draws, 4);

    // Weight 4 (three plays): u = 1/2 gives the key 0.5^(1/4) ≈ 0.84, ahead of an unplayed u = 3/4.
    ScriptedRandom weighted({eighths(6), eighths(4)});
    EXPECT_EQ(names(weightedShuffle({track("light"), track("heavy", 3)}, weighted)), "heavy light");
    // A negative play count weighs like none.
    ScriptedRandom negative({eighths(4), eighths(6)});
    // Using -7 + 1 as the weight would give the key 0.5^(-1/6) ≈ 1.12 and put neg first; treated
    // as unplayed, its key is 0.5, behind 0.75.
    EXPECT_EQ(names(weightedShuffle({track("neg", -7), track("plain")}, negative)), "plain neg");
}

TEST(WeightedShuffle, aWeightTenTrackComesFirstAboutTenTimesAsOftenAsAWeightOneTrack)
{
    // The fixed seed makes the counts repeatable, so the tolerances below cannot fail by chance
    // from one run to the next.
    SeededRandomSource random(20261214);
    // The weight is the play count plus one: nine plays give 10.
    std::vector<Track> pool{track("heavy", 9)};
    // The light tracks switch between a count of 0 and an absent count; both must weigh 1.
    for (int i = 0; i < 5; ++i)
        pool.push_back(track("light" + std::to_string(i), i % 2 == 0 ? std::optional<int64_t>(0) : std::nullopt));
    std::map<std::string, int> firsts;
    constexpr int trials = 60000;
    for (int i = 0; i < trials; ++i)
        ++firsts[weightedShuffle(pool, random).front().id().rawValue];
    // P(heavy first) = 10 / 15; P(each light track first) = 1 / 15.
    const double heavy = firsts["heavy"];
    // With 60000 trials the standard deviation of this share is about 0.002, so the tolerance of
    // 0.01 is roughly five of them.
    EXPECT_NEAR(heavy / trials, 10.0 / 15.0, 0.01);
    for (int i = 0; i < 5; ++i) {
        const double light = firsts["light" + std::to_string(i)];
        // About 40000 against 4000 wins are expected. A light track that did not win once would
        // read as 0, and the infinite ratio would fail the check.
        EXPECT_NEAR(heavy / light, 10.0, 1.0) << "light" << i;
    }
}

TEST(WeightedShuffle, unplayedTracksShuffleUniformly)
{
    SeededRandomSource random(7);
    const std::vector<Track> pool = tracks({"a", "b", "c", "d"});
    std::map<std::string, int> firsts;
    constexpr int trials = 40000;
    for (int i = 0; i < trials; ++i)
        ++firsts[weightedShuffle(pool, random).front().id().rawValue];
    // The loop visits just the names that came first at least once. A missing name would still be
    // noticed: one of the remaining three would hold at least a third of the trials, outside 0.25
    // ± 0.015.
    for (const auto &[name, count] : firsts)
        EXPECT_NEAR(static_cast<double>(count) / trials, 0.25, 0.015) << name;
}

TEST(RadioBatch, pickRandomSeedsReturnsAtMostThree)
{
    SeededRandomSource random(1);
    for (std::size_t n = 0; n <= 6; ++n) {
        std::vector<Track> pool;
        for (std::size_t i = 0; i < n; ++i)
            pool.push_back(track("t" + std::to_string(i)));
        // The sizes run from 0 to 6, so pools below, at and above the limit of three are covered.
        EXPECT_EQ(pickRandomSeeds(pool, random).size(), std::min<std::size_t>(n, 3)) << n;
    }
}

TEST(RadioBatch, assembleMixBatchBlendsOwnAndSimilarTracks)
{
    const auto make = [](const std::string &prefix, int n) {
        std::vector<Track> list;
        for (int i = 0; i < n; ++i)
            list.push_back(track(prefix + std::to_string(i)));
        return list;
    };
    // Which tracks are drawn is random, but the alternation of kinds is not, so the batch is
    // reduced to one letter per track, read from the first letter of its id: o for own, s for
    // similar.
    const auto pattern = [](const std::vector<Track> &batch) {
        std::string shape;
        for (const Track &t : batch)
            shape += t.id().rawValue[0] == 'o' ? 'o' : 's';
        return shape;
    };
    const auto repeat = [](const std::string &unit, int times) {
        std::string s;
        for (int i = 0; i < times; ++i)
            s += unit;
        return s;
    };
    SeededRandomSource random(3);
    struct Case {
        const char *name;
        int own;
        int similar;
        int64_t limit;
        std::string expected;
    };
    // The blend repeats two own tracks and one similar. 50 tracks are 16 such rounds plus two own.
    // With 10 own tracks the rounds end after five, 15 tracks in, and 35 similar ones fill the
    // rest. When either side runs out the other continues alone, up to the limit.
    const Case cases[] = {
        {"300 own, 80 similar", 300, 80, 50, repeat("oos", 16) + "oo"},
        {"10 own, 80 similar", 10, 80, 50, repeat("oos", 5) + repeat("s", 35)},
        {"no similar", 7, 0, 50, repeat("o", 7)},
        {"no similar, many own", 70, 0, 50, repeat("o", 50)},
        {"no own", 0, 80, 50, repeat("s", 50)},
        {"limit 0", 10, 10, 0, ""},
        {"few of each", 3, 2, 50,
         "ooso"
         "s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto batch = assembleMixBatch(make("own", c.own), {make("sim", c.similar)}, {}, c.limit, random);
        EXPECT_EQ(pattern(batch), c.expected);
    }
}

TEST(RadioBatch, assembleMixBatchNeverTakesAPoolTrackAsSimilarAndHonoursExclusions)
{
    SeededRandomSource random(11);
    // own1 is in the pool twice and must come out once. In the mixes below, own3 is a pool track
    // and must not return as a similar one, and sim1 stands in both lists.
    const std::vector<Track> pool{track("own1"), track("own2"), track("own1"), track("own3")};
    const TrackLists mixes{{track("own2"), track("sim1"), track("sim2")},
                           {track("sim1"), track("own3"), track("sim3")}};
    const ItemIDSet excluding = ids({"own2", "sim2"});
    const auto batch = assembleMixBatch(pool, mixes, excluding, 50, random);
    // The order is random, so the ids are compared without it; a multiset instead of a set keeps a
    // repeated track visible.
    std::multiset<std::string> got;
    for (const Track &t : batch)
        got.insert(t.id().rawValue);
    EXPECT_EQ(got, (std::multiset<std::string>{"own1", "own3", "sim1", "sim3"}));
    EXPECT_EQ(excluding, ids({"own2", "sim2"}));
}

TEST(SeedPicking, stationSeedsTable)
{
    // a is repeated to test merging, and its 5 plays and the 2 of d fall outside deep cuts. c has
    // no count and is admitted like an unplayed track.
    const std::vector<Track> pool{track("a", 5), track("b", 1), track("a", 5), track("c"),
                                  track("d", 2), track("e", 0), track("f", 0)};
    struct Case {
        const char *name;
        Station station;
        std::vector<Track> pool;
        ItemIDSet excluding;
        const char *expected;
    };
    // Filtering comes before the cut to three: a refused or excluded track does not use up a
    // place. Deep cuts without b therefore pass over a and d and end with c e f.
    const Case cases[] = {
        {"empty pool", Station::library, {}, {}, ""},
        {"library takes the first three distinct", Station::library, pool, {}, "a b c"},
        {"deep cuts skip two or more plays", Station::deepCuts, pool, {}, "b c e"},
        {"excluded tracks give way to the next", Station::favourites, pool, ids({"a", "b", "c"}), "d e f"},
        {"deep cuts with exclusions", Station::deepCuts, pool, ids({"b"}), "c e f"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ItemIDSet before = c.excluding;
        EXPECT_EQ(names(pickSeeds(c.station, c.pool, c.excluding)), c.expected);
        EXPECT_EQ(c.excluding, before);
    }
}

TEST(SeedPicking, decadeSeedsAreTheMostPlayedInTheDecade)
{
    const std::vector<Track> pool{track("five1", 5, 1991), track("none", std::nullopt, 1995),
                                  track("nine", 9, 1999),  track("five2", 5, 1990),
                                  track("old", 50, 1989),  track("new", 50, 2000),
                                  track("noyear", 50)};
    // Sorted by plays from high to low; five1 and five2 tie and keep their pool order. old and new
    // have more plays but lie one year outside the decade, and noyear has no year to match.
    EXPECT_EQ(names(pickDecadeSeeds(pool, 1990, {})), "nine five1 five2");
    // With nine excluded, the third place goes to none, whose absent count ranks below 5 plays.
    EXPECT_EQ(names(pickDecadeSeeds(pool, 1990, ids({"nine"}))), "five1 five2 none");
    EXPECT_EQ(names(pickDecadeSeeds({}, 1990, {})), "");
    // Repeated tracks of the pool are not merged.
    EXPECT_EQ(names(pickDecadeSeeds({track("x", 1, 1990), track("x", 1, 1990)}, 1990, {})), "x x");
}

TEST(AutoplayFilters, lastThreeTracks)
{
    EXPECT_EQ(names(lastThreeTracks({})), "");
    EXPECT_EQ(names(lastThreeTracks(tracks({"a"}))), "a");
    EXPECT_EQ(names(lastThreeTracks(tracks({"a", "b"}))), "a b");
    EXPECT_EQ(names(lastThreeTracks(tracks({"a", "b", "c"}))), "a b c");
    // The last three are returned in their original order, not newest first.
    EXPECT_EQ(names(lastThreeTracks(tracks({"a", "b", "c", "d", "e"}))), "c d e");
}

TEST(AutoplayFilters, notRecentlyPlayedTable)
{
    // The current time is passed in, so the limit can be tested to the second without a clock.
    const Date now{1'000'000};
    const auto playedAt = [](const char *raw, std::optional<double> seconds) {
        Track t = track(raw);
        if (seconds)
            t.setLastPlayed(Date{*seconds});
        return t;
    };
    // 604800 seconds are 7 * 24 * 3600. A track played exactly that long ago passes, one second
    // less is too recent, and so is a date in the future. Tracks without a date pass.
    const std::vector<Track> input{playedAt("never", std::nullopt),
                                   playedAt("exactlyAWeek", 1'000'000 - 604800),
                                   playedAt("justInside", 1'000'000 - 604799),
                                   playedAt("future", 1'000'010),
                                   playedAt("never", std::nullopt),
                                   playedAt("excluded", std::nullopt),
                                   playedAt("justInside", 1), // recent first, then long ago: the later one passes
                                   playedAt("old", 0)};
    // The second never is dropped as a repeat. justInside shows that an id counts as seen once it
    // has been let through, not when it is refused; recording it earlier would lose the later
    // entry.
    EXPECT_EQ(names(notRecentlyPlayed(input, ids({"excluded"}), now)), "never exactlyAWeek justInside old");
    EXPECT_EQ(names(notRecentlyPlayed({}, {}, now)), "");
}

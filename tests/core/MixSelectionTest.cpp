// Mix ranking and the two mix rows: "Mixes for you" and "Genre and decade mixes".
#include "OstrelCore/home/HomeMix.h"
#include "OstrelCore/home/MixRanking.h"

#include <gtest/gtest.h>

#include <string>

using namespace ostrel;

namespace {

// Only id and plays have to be given; the rest default to absent, so {"a", 1} is a played track
// with no artist, year or genre. The tests fill the fields by position, so a new field belongs at
// the end, or existing initialisers would shift.
struct Spec {
    std::string id;
    std::optional<int64_t> plays;
    std::optional<std::string> artistID = std::nullopt;
    std::optional<std::string> artistName = std::nullopt;
    std::optional<int64_t> year = std::nullopt;
    std::vector<std::string> genres = {};
    std::optional<std::string> primaryArtist = std::nullopt;
};

// The one id also serves as title and artwork item. An expected cover such as
// Artwork{ItemID::jellyfin("r1"), "cover"} therefore tells exactly which track a mix took its
// picture from.
Track track(const Spec &spec)
{
    Track t;
    t.setID(ItemID::jellyfin(spec.id));
    t.setTitle(spec.id);
    t.setPlayCount(spec.plays);
    // The artist id stays unset unless given, because a track without one must drop out of the
    // artist ranking instead of being grouped under an empty id.
    if (spec.artistID)
        t.setArtistID(ItemID::jellyfin(*spec.artistID));
    t.setArtist(spec.artistName);
    t.setPrimaryArtist(spec.primaryArtist);
    t.setYear(spec.year);
    if (!spec.genres.empty())
        t.setGenres(spec.genres);
    t.setArtwork(Artwork{t.id(), "cover"});
    return t;
}

Genre genre(const std::string &raw, const std::string &name)
{
    return Genre::make(ItemID::jellyfin(raw), name);
}

// Keeps the row's order, so comparing with the result checks both which mixes were chosen and how
// they are arranged.
std::vector<std::string> ids(const std::vector<HomeMix> &mixes)
{
    std::vector<std::string> result;
    for (const auto &mix : mixes)
        result.push_back(mix.id());
    return result;
}

// n played artists: artist k (1-based) has 100 - k plays, so they rank in order 1..n.
std::vector<Track> rankedArtists(int n)
{
    std::vector<Track> tracks;
    // The count stays positive only for k below 100. A larger n would add tracks that count as
    // unplayed and so have no rank.
    for (int k = 1; k <= n; ++k)
        tracks.push_back(
            track({"t" + std::to_string(k), 100 - k, "a" + std::to_string(k), "Artist " + std::to_string(k)}));
    return tracks;
}

// Builds the ids that artist mixes report: 3 becomes "artist:jellyfin:a3", the mix kind followed
// by the item id of the artist made in rankedArtists.
std::vector<std::string> artistIDs(std::initializer_list<int> ks)
{
    std::vector<std::string> result;
    for (int k : ks)
        result.push_back("artist:jellyfin:a" + std::to_string(k));
    return result;
}

} // namespace

// The start wraps in both directions and the count is capped at the list's length, so no element
// repeats. With five elements, start 7 lands on index 2, start -6 lands on index 4 (-6 + 10), and
// a count of 9 from start 2 gives each element once. A zero or negative count gives nothing.
TEST(MixRanking, rotatingWindowTable)
{
    const std::vector<int> list{0, 1, 2, 3, 4};
    struct Case {
        int64_t start, count;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {0, 2, {0, 1}}, {3, 4, {3, 4, 0, 1}},    {7, 1, {2}}, {-1, 2, {4, 0}},
        {-6, 1, {4}},   {2, 9, {2, 3, 4, 0, 1}}, {1, 0, {}},  {1, -3, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rotatingWindow(list, c.start, c.count), c.expected) << c.start << " " << c.count;
    // An empty list has no length to wrap the start by, so it needs its own answer whatever the
    // count.
    EXPECT_TRUE(rotatingWindow(std::vector<int>{}, 0, 3).empty());
}

// Plays are summed per artist id: y has 20 + 30 = 50 and ties with z, but y was met first and
// stays ahead. The track "none" has the most plays of all and still adds no entry, since it has no
// artist id.
TEST(MixRanking, artistsRankByTotalPlaysWithTiesInFirstMetOrder)
{
    const std::vector<Track> played{track({"x1", 30, "x"}), track({"y1", 20, "y"}), track({"z1", 50, "z"}),
                                    track({"y2", 30, "y"}), track({"x2", 0, "x"}),  track({"none", 99})};
    const auto ranked = rankArtists(played);
    ASSERT_EQ(ranked.size(), 3u);
    EXPECT_EQ(ranked[0].key, ItemID::jellyfin("y")); // 50, met before z
    EXPECT_EQ(ranked[0].plays, 50);
    // The best track is the one with the most plays, not the first met: y2 has 30 against 20 for
    // y1.
    EXPECT_EQ(ranked[0].best.id(), ItemID::jellyfin("y2"));
    EXPECT_EQ(ranked[1].key, ItemID::jellyfin("z"));
    EXPECT_EQ(ranked[2].key, ItemID::jellyfin("x"));
    EXPECT_EQ(ranked[2].best.id(), ItemID::jellyfin("x1"));

    // An equal play count keeps the earlier best track.
    const auto tie = rankArtists({track({"first", 5, "a"}), track({"second", 5, "a"})});
    EXPECT_EQ(tie.at(0).best.id(), ItemID::jellyfin("first"));
    // Huge counts saturate instead of overflowing.
    const auto huge = rankArtists({track({"h1", INT64_MAX, "a"}), track({"h2", INT64_MAX, "a"})});
    EXPECT_EQ(huge.at(0).plays, INT64_MAX);
}

// An absent, zero or negative count means unplayed. The tracks that remain keep their input order.
TEST(MixRanking, playedTracksNeedAPositiveCount)
{
    const auto played =
        playedTracks({track({"a", 1}), track({"b", 0}), track({"c", std::nullopt}), track({"d", -2}), track({"e", 3})});
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].id(), ItemID::jellyfin("a"));
    EXPECT_EQ(played[1].id(), ItemID::jellyfin("e"));
}

// These tracks carry an artist, a genre and a year, so the missing plays alone are what holds back
// all three kinds of mix. The second call checks that empty rankings cope with a turn other than
// 0.
TEST(MixesForYou, nothingPlayedGivesNoMixes)
{
    const std::vector<Track> unplayed{track({"a", 0, "a", "A", 1990, {"Rock"}}),
                                      track({"b", std::nullopt, "b", "B", 2001, {"Jazz"}})};
    EXPECT_TRUE(HomeMix::mixesForYou(unplayed, {genre("g1", "Rock")}, 0).empty());
    EXPECT_TRUE(HomeMix::mixesForYou({}, {}, 5).empty());
}

// The ranking is cut to ten before the window of four is taken, so artists 11 and 12 never show.
// Turn 8 starts at the ninth artist and wraps after the tenth: 9, 10, 1, 2. Turn 10 equals turn 0,
// and turn -1 starts at the tenth artist.
TEST(MixesForYou, theTopTenArtistsRotateFourAtATime)
{
    const auto tracks = rankedArtists(12);
    struct Case {
        int64_t turn;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, artistIDs({1, 2, 3, 4})},  {1, artistIDs({2, 3, 4, 5})},   {8, artistIDs({9, 10, 1, 2})},
        {10, artistIDs({1, 2, 3, 4})}, {-1, artistIDs({10, 1, 2, 3})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ids(HomeMix::mixesForYou(tracks, {}, c.turn)), c.expected) << "turn " << c.turn;

    // With three ranked artists every turn shows all three, starting at a different one.
    const auto three = rankedArtists(3);
    EXPECT_EQ(ids(HomeMix::mixesForYou(three, {}, 0)), artistIDs({1, 2, 3}));
    EXPECT_EQ(ids(HomeMix::mixesForYou(three, {}, 1)), artistIDs({2, 3, 1}));
    EXPECT_EQ(ids(HomeMix::mixesForYou(three, {}, 2)), artistIDs({3, 1, 2}));
}

// The name comes from the artist's most played track. Its primary artist is preferred and the
// artist line is the fallback. Artist a1 leads with 1 + 9 = 10 plays against 5 for a2.
TEST(MixesForYou, artistMixesAreNamedFromTheBestTrack)
{
    std::vector<Track> tracks{
        track({"nameless", 500, "ghost"}), // neither a primary artist nor an artist line: no mix, no place
        track({"lesser", 1, "a1", "A line", std::nullopt, {}, "Primary One"}),
        track({"best", 9, "a1", "A line", std::nullopt, {}, "Primary Best"}),
        track({"lineOnly", 5, "a2", "Only a line"}),
    };
    const auto mixes = HomeMix::mixesForYou(tracks, {}, 0);
    ASSERT_EQ(mixes.size(), 2u);
    // Comparing whole mixes checks name and artwork together: both must come from "best" with 9
    // plays, although "lesser" is met first.
    EXPECT_EQ(mixes[0],
              HomeMix::artistMix(ItemID::jellyfin("a1"), "Primary Best", Artwork{ItemID::jellyfin("best"), "cover"}));
    EXPECT_EQ(mixes[1].title, "Only a line Mix");
    EXPECT_EQ(mixes[1].tileTitle, "Only a line");

    // The nameless artist does not take one of the ten places.
    std::vector<Track> crowd = rankedArtists(10);
    // With 500 plays the nameless artist would rank first and push artist 10 out of the ten. Turn
    // 9 starting at artist 10 shows that nameless artists are removed before the cut.
    crowd.insert(crowd.begin(), track({"nameless", 500, "ghost"}));
    EXPECT_EQ(ids(HomeMix::mixesForYou(crowd, {}, 9)), artistIDs({10, 1, 2, 3}));
}

// Track genres are matched to main genres before plays are added up. "Pop/Rock" counts in full for
// both, so Rock gets 40 + 25 = 65 and Pop 20 + 25 = 45. Only the first three take part in the
// rotation, so turn 3 is back at Rock and Blues is never offered.
TEST(MixesForYou, theGenreMixIsOneOfTheThreeMostPlayedMainGenreTitles)
{
    const std::vector<Track> tracks{
        track({"r1", 40, std::nullopt, std::nullopt, std::nullopt, {"Alternative Rock"}}),
        track({"j1", 30, std::nullopt, std::nullopt, std::nullopt, {"Jazz"}}),
        track({"p1", 20, std::nullopt, std::nullopt, std::nullopt, {"Pop"}}),
        track({"r2", 25, std::nullopt, std::nullopt, std::nullopt, {"Pop/Rock"}}),
        track({"b1", 10, std::nullopt, std::nullopt, std::nullopt, {"Blues"}}),
    };
    // Rock 65, Pop 45, Jazz 30, Blues 10; "Shoegaze" is no main genre's title; "Metal" was never played.
    const std::vector<Genre> genres{genre("gb", "Blues"), genre("gs", "Shoegaze"), genre("gj", "Jazz"),
                                    genre("gm", "Metal"), genre("gp", "Pop"),      genre("gr", "Rock")};
    const auto ordered = orderGenresByPlays(genres, tracks);
    std::vector<std::string> names;
    for (const auto &g : ordered)
        names.push_back(g.name);
    // Genres without plays follow the ranked ones in input order, which is why Shoegaze stands
    // before Metal.
    EXPECT_EQ(names, (std::vector<std::string>{"Rock", "Pop", "Jazz", "Blues", "Shoegaze", "Metal"}));

    const std::vector<std::string> expectedGenres{"genre:jellyfin:gr", "genre:jellyfin:gp", "genre:jellyfin:gj",
                                                  "genre:jellyfin:gr"};
    for (int64_t turn = 0; turn < 4; ++turn) {
        const auto mixes = HomeMix::mixesForYou(tracks, genres, turn);
        ASSERT_EQ(mixes.size(), 1u) << turn; // no artist ids, no years: only the genre mix
        EXPECT_EQ(mixes[0].id(), expectedGenres[static_cast<std::size_t>(turn)]) << turn;
    }
    // The genre mix carries the artwork of the main genre's best track.
    EXPECT_EQ(HomeMix::mixesForYou(tracks, genres, 0)[0].artwork, (Artwork{ItemID::jellyfin("r1"), "cover"}));
}

// Plays are added up per decade: 8 + 7 = 15 puts the 1990s ahead of the 1980s, although the single
// track from 1989 has more plays than either. A year of 0 or no year makes no decade, even with 50
// plays. The 1970s rank fourth and stay outside the rotation.
TEST(MixesForYou, decadesCountTheirYearsAndRotateAmongTheTopThree)
{
    const std::vector<Track> tracks{
        track({"a", 10, std::nullopt, std::nullopt, 1989}),
        track({"b", 8, std::nullopt, std::nullopt, 1991}),
        track({"c", 7, std::nullopt, std::nullopt, 1999}),
        track({"d", 3, std::nullopt, std::nullopt, 2005}),
        track({"e", 1, std::nullopt, std::nullopt, 1975}),
        track({"f", 50, std::nullopt, std::nullopt, 0}),
        track({"g", 50}),
    };
    // 1990s 15, 1980s 10, 2000s 3, 1970s 1.
    const std::vector<std::string> expected{"decade:1990", "decade:1980", "decade:2000", "decade:1990"};
    for (int64_t turn = 0; turn < 4; ++turn)
        EXPECT_EQ(ids(HomeMix::mixesForYou(tracks, {}, turn)),
                  std::vector<std::string>{expected[static_cast<std::size_t>(turn)]})
            << turn;
    // The decade takes its cover from its most played track, b with 8 plays rather than c with 7.
    EXPECT_EQ(HomeMix::mixesForYou(tracks, {}, 0)[0],
              HomeMix::decadeMix(1990, Artwork{ItemID::jellyfin("b"), "cover"}));
}

// One track can feed all three kinds of mix. Their order in the row is fixed and does not depend
// on play counts.
TEST(MixesForYou, artistsThenGenreThenDecade)
{
    const std::vector<Track> tracks{track({"t", 5, "a1", "Ann", 1994, {"Jazz"}})};
    EXPECT_EQ(ids(HomeMix::mixesForYou(tracks, {genre("gj", "Jazz")}, 0)),
              (std::vector<std::string>{"artist:jellyfin:a1", "genre:jellyfin:gj", "decade:1990"}));
}

// This row takes no turn: it lists every genre given and every decade found. 2003 and 2008 fall
// together into 2000, 1994 and 1991 into 1990, and the years 0 and -5 are dropped.
TEST(GenreAndDecadeMixes, everyGenreByPlaysThenEveryDecadeNewestFirst)
{
    const std::vector<Genre> genres{genre("g1", "Blues"), genre("g2", "Rock"), genre("g3", "Hip-Hop")};
    const std::vector<int64_t> years{1994, 2003, 1991, 0, -5, 2008, 1971};

    // Nothing played: genres in input order.
    const auto unplayed = HomeMix::genreAndDecadeMixes(
        genres, {track({"t", 0, std::nullopt, std::nullopt, std::nullopt, {"Rock"}})}, years);
    // The Rock track has 0 plays, so it must not move g2 ahead of g1.
    EXPECT_EQ(ids(unplayed), (std::vector<std::string>{"genre:jellyfin:g1", "genre:jellyfin:g2", "genre:jellyfin:g3",
                                                       "decade:2000", "decade:1990", "decade:1970"}));
    for (const auto &mix : unplayed)
        EXPECT_FALSE(mix.artwork.has_value());

    // Neither track names a listed genre directly. "Rap" counts for Hip-Hop with 2 plays and
    // "Indie" for Rock with 1, so both pass Blues, which has none.
    const std::vector<Track> played{track({"t1", 2, std::nullopt, std::nullopt, std::nullopt, {"Rap"}}),
                                    track({"t2", 1, std::nullopt, std::nullopt, std::nullopt, {"Indie"}})};
    EXPECT_EQ(ids(HomeMix::genreAndDecadeMixes(genres, played, {})),
              (std::vector<std::string>{"genre:jellyfin:g3", "genre:jellyfin:g2", "genre:jellyfin:g1"}));
    // Years that are not positive make no decade, so without genres the row is empty.
    EXPECT_TRUE(HomeMix::genreAndDecadeMixes({}, {}, {0, -1}).empty());
}

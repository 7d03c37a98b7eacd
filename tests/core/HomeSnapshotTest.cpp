// Home mixes and cards, and the stored home snapshot with its flat album-count array.
#include "OstrelCore/home/HomeSnapshot.h"
#include "OstrelCore/home/HomeCalendar.h"

#include "tests/core/CoreSamples.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

using test::id;

// Checks the home screen's mixes, mix cards and stored snapshot mostly by writing values to JSON
// and reading them back. The small values come first, because a snapshot nests cards, mixes and
// albums and inherits their rules on missing members. The stored fixtures then show that a full
// snapshot survives a round trip and that an older card still decodes. Album counts get separate
// care: they live in an unordered map but are stored as a flat array, so their order must not
// affect comparison. The last test damages a valid snapshot in one place at a time and expects
// JsonError.
HomeSnapshot emptySnapshot()
{
    return HomeSnapshot{};
}

} // namespace

TEST(HomeMix, idsTitlesAndSources)
{
    const HomeMix artist = HomeMix::artistMix(id("abc"), "Nina Simone", std::nullopt);
    // The ID is the kind, the item's source and its raw value joined by colons, so two mixes of
    // different kinds over the same raw value "abc" cannot collide.
    EXPECT_EQ(artist.id(), "artist:jellyfin:abc");
    EXPECT_EQ(artist.title, "Nina Simone Mix");
    EXPECT_EQ(artist.tileTitle, "Nina Simone");
    EXPECT_EQ(artist.source, RadioSource::seed(MixSeed::artist(id("abc"))));

    const HomeMix genre = HomeMix::genreMix(Genre::make(id("abc"), "Jazz"), Artwork{id("t"), "x"});
    EXPECT_EQ(genre.id(), "genre:jellyfin:abc");
    EXPECT_EQ(genre.title, "Jazz Mix");
    EXPECT_EQ(genre.source, RadioSource::seed(MixSeed::genre(id("abc"))));

    // A decade belongs to no library item, so its ID has only two parts, the kind and the start
    // year.
    const HomeMix decade = HomeMix::decadeMix(1980, std::nullopt);
    EXPECT_EQ(decade.id(), "decade:1980");
    EXPECT_EQ(decade.title, "1980s Mix");
    EXPECT_EQ(decade.tileTitle, "1980s");
    EXPECT_EQ(decade.source, RadioSource::decade(Decade{1980}));

    HomeMix renamed = artist;
    renamed.title = "Other";
    // Equality covers the title while the ID comes from the kind alone, so a retitled mix is a
    // changed value that still has the same identity.
    EXPECT_NE(renamed, artist);
    EXPECT_EQ(renamed.id(), artist.id());
}

TEST(HomeMix, jsonFormLeavesOutMissingArtworkAndNeedsExactlyOneKind)
{
    const HomeMix mix = HomeMix::decadeMix(1990, std::nullopt);
    const Json written = Json::parse(encodeJson(mix));
    EXPECT_FALSE(written.contains("artwork"));
    // The kind is an object with one member named after the case, and its unnamed payload sits
    // under "_0".
    EXPECT_EQ(written["kind"], Json::parse(R"({"decade":{"_0":{"start":1990}}})"));
    EXPECT_EQ(decodeJson<HomeMix>(encodeJson(mix)), mix);

    Json twoKinds = written;
    // The added artist payload is well formed in itself, so the failure can only come from there
    // being two cases.
    twoKinds["kind"]["artist"] = Json::parse(R"({"_0":{"kind":"jellyfin","rawValue":"a"}})");
    try {
        (void)fromJson<HomeMix>(twoKinds);
        ADD_FAILURE() << "two kinds decoded";
    } catch (const JsonError &error) {
        EXPECT_EQ(std::string(error.what()), invalidCaseCountMessage);
    }
    Json noSource = written;
    noSource.erase("source");
    EXPECT_THROW((void)fromJson<HomeMix>(noSource), JsonError);
}

TEST(HomeMixCard, artistLineFlagAndItsMissingMember)
{
    const HomeMix mix = HomeMix::decadeMix(1970, std::nullopt);
    struct Case {
        std::optional<std::string> artists;
        bool answered;
        bool showsLine;
    };
    // The line is hidden in one combination only: the artists were answered for and there are
    // none. An unanswered card keeps the line although it has no names yet.
    const Case cases[] = {
        {std::nullopt, false, true}, {std::nullopt, true, false}, {"A, B", false, true}, {"A, B", true, true}};
    for (const Case &c : cases) {
        const HomeMixCard card{mix, c.artists, std::nullopt, c.answered};
        EXPECT_EQ(card.showsArtistLine(), c.showsLine);
        EXPECT_EQ(card.id(), "decade:1970");
        const Json written = Json::parse(encodeJson(card));
        EXPECT_EQ(written["artistLineAnswered"], c.answered);
        EXPECT_EQ(written.contains("artists"), c.artists.has_value());
        EXPECT_FALSE(written.contains("palette"));
        EXPECT_EQ(decodeJson<HomeMixCard>(encodeJson(card)), card);
    }
    Json stored = Json::parse(encodeJson(HomeMixCard{mix, "A", std::nullopt, true}));
    // Cards stored before the flag existed lack this member. It reads as false, so such a card
    // counts as unanswered and keeps its artist line.
    stored.erase("artistLineAnswered");
    const HomeMixCard old = fromJson<HomeMixCard>(stored);
    EXPECT_FALSE(old.artistLineAnswered);
    EXPECT_TRUE(old.showsArtistLine());
    // The tolerance covers the flag alone: a card without its mix is still refused.
    EXPECT_THROW((void)decodeJson<HomeMixCard>(R"({"artistLineAnswered":true})"), JsonError);
    EXPECT_THROW((void)decodeJson<HomeMixCard>(R"([])"), JsonError);
}

TEST(HomeSnapshot, storedFixtureDecodesAndRoundTrips)
{
    const std::string fixture = test::readFixture("json/home/snapshot.json").toStdString();
    const HomeSnapshot snapshot = decodeJson<HomeSnapshot>(fixture);
    EXPECT_EQ(snapshot.mixTurn, 2946);
    EXPECT_EQ(snapshot.day, 8838);
    ASSERT_EQ(snapshot.mixes.size(), 2u);
    EXPECT_EQ(snapshot.mixes[0].id(), "artist:jellyfin:art-1");
    ASSERT_TRUE(snapshot.mixes[0].palette.has_value());
    EXPECT_EQ(snapshot.mixes[0].palette->colours.size(), 1u);
    EXPECT_EQ(snapshot.mixes[1].mix, HomeMix::decadeMix(1980, std::nullopt));
    ASSERT_EQ(snapshot.genreAndDecadeMixes.size(), 1u);
    EXPECT_EQ(snapshot.genreAndDecadeMixes[0], HomeMix::genreMix(Genre::make(id("gen-2"), "Jazz"), std::nullopt));
    ASSERT_EQ(snapshot.onThisDay.size(), 1u);
    EXPECT_EQ(snapshot.onThisDay[0].id(), id("alb-9"));
    // The year is stored beside the album rather than worked out on reading, so the fixture's two
    // values have to agree.
    EXPECT_EQ(releaseYear(*snapshot.onThisDay[0].album.releaseDate), snapshot.onThisDay[0].year);
    // In the file these two entries are one flat array that alternates item ID and count.
    EXPECT_EQ(snapshot.albumCounts, (AlbumCounts{{id("alb-1"), 11}, {id("alb-9"), 10}}));
    EXPECT_EQ(snapshot.serverName, "Home server");
    EXPECT_EQ(snapshot.hasFavourites, true);
    EXPECT_EQ(snapshot.serverPlayed.at(0).playCount(), 14);

    // The counts' pairs stand in no particular order: compare them as a set.
    Json written = Json::parse(encodeJson(snapshot));
    Json expected = Json::parse(fixture);
    EXPECT_EQ(fromJson<AlbumCounts>(written["albumCounts"]), fromJson<AlbumCounts>(expected["albumCounts"]));
    // Two albums give four elements, an ID and a count for each.
    EXPECT_EQ(written["albumCounts"].size(), 4u);
    // With the counts compared as maps above, the rest can be compared exactly, which also shows
    // that no other member was lost or added.
    written.erase("albumCounts");
    expected.erase("albumCounts");
    EXPECT_EQ(written, expected);
    EXPECT_EQ(decodeJson<HomeSnapshot>(encodeJson(snapshot)), snapshot);
}

TEST(HomeSnapshot, anOldCardWithoutTheFlagStillDecodes)
{
    // Besides the missing flag, this fixture has no mix turn and no favourites answer. Both must
    // read as absent, not as zero or false.
    const HomeSnapshot snapshot =
        decodeJson<HomeSnapshot>(test::readFixture("json/home/snapshot-old-card.json").toStdString());
    ASSERT_EQ(snapshot.mixes.size(), 1u);
    EXPECT_FALSE(snapshot.mixes[0].artistLineAnswered);
    EXPECT_EQ(snapshot.mixes[0].artists, "Nina Simone");
    EXPECT_FALSE(snapshot.mixTurn.has_value());
    EXPECT_FALSE(snapshot.hasFavourites.has_value());
}

TEST(HomeSnapshot, anEmptySnapshotWritesOnlyTheRequiredMembers)
{
    const HomeSnapshot empty = emptySnapshot();
    // Empty lists are still written because reading requires them, while absent optionals such as
    // the mix turn leave no member behind.
    EXPECT_EQ(Json::parse(encodeJson(empty)),
              Json::parse(R"({"mixes":[],"genreAndDecadeMixes":[],"onThisDay":[],"recentlyAdded":[],
        "playlists":[],"serverPlayed":[],"albumCounts":[]})"));
    EXPECT_EQ(decodeJson<HomeSnapshot>(encodeJson(empty)), empty);
}

TEST(HomeSnapshot, albumCountsCompareAsASetWhateverTheInsertionOrder)
{
    HomeSnapshot a = emptySnapshot();
    HomeSnapshot b = emptySnapshot();
    // Forty entries inserted in opposite orders make it likely that the two maps iterate
    // differently, so a hash that depended on iteration order would show up here.
    for (int i = 0; i < 40; ++i)
        a.albumCounts[ItemID::jellyfin("album" + std::to_string(i))] = i;
    for (int i = 39; i >= 0; --i)
        b.albumCounts[ItemID::jellyfin("album" + std::to_string(i))] = i;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashOf(a), hashOf(b));
    // The entry held 0, so this changes one value and no key, and the comparison has to look at
    // the counts too.
    b.albumCounts[ItemID::jellyfin("album0")] = 7;
    EXPECT_NE(a, b);
}

TEST(HomeSnapshot, malformedStoredFormsFail)
{
    const Json valid = Json::parse(test::readFixture("json/home/snapshot.json").toStdString());
    struct Case {
        const char *name;
        std::function<void(Json &)> damage;
    };
    // In the flat array index 0 is an ID and index 1 its count. Pushing one more ID onto the
    // fixture's four elements makes five, which leaves an ID without a count.
    const Case cases[] = {
        {"odd album counts",
         [](Json &j) { j["albumCounts"].push_back(Json::parse(R"({"kind":"jellyfin","rawValue":"x"})")); }},
        {"count not an integer", [](Json &j) { j["albumCounts"][1] = 1.5; }},
        {"id not an item id", [](Json &j) { j["albumCounts"][0] = "jellyfin:alb-1"; }},
        {"counts as an object", [](Json &j) { j["albumCounts"] = Json::object(); }},
        {"missing mixes", [](Json &j) { j.erase("mixes"); }},
        {"missing album counts", [](Json &j) { j.erase("albumCounts"); }},
        {"year missing on an On this day album", [](Json &j) { j["onThisDay"][0].erase("year"); }},
        {"mix turn as text", [](Json &j) { j["mixTurn"] = "3"; }},
        {"favourites as a number", [](Json &j) { j["hasFavourites"] = 1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so one kind of damage cannot hide behind another.
        Json damaged = valid;
        c.damage(damaged);
        EXPECT_THROW((void)fromJson<HomeSnapshot>(damaged), JsonError);
    }
}

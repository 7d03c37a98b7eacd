// History subjects and entries, play contexts and their builders: equality, identity and JSON forms.
#include "OstrelCore/home/PlayContext.h"
#include "OstrelCore/home/HistoryEntry.h"
#include "OstrelCore/home/HistorySubject.h"

#include "tests/core/CoreSamples.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace ostrel;

namespace {

using test::id;

Artwork art(const char *item, const char *tag)
{
    return Artwork{id(item), tag};
}

// Comparing parsed values instead of text keeps spacing in the expected JSON from mattering.
Json parsed(const std::string &text)
{
    return Json::parse(text);
}

// Passes only if decoding throws a JsonError; another exception type leaves the helper and fails
// the test. An empty message means that the error's wording is not checked.
void expectDecodeFails(const std::string &text, const std::string &message)
{
    try {
        (void)decodeJson<HistorySubject>(text);
        // Reached only when decoding succeeded. The failure is not fatal, so the remaining calls
        // of the test still run.
        ADD_FAILURE() << "decoded: " << text;
    } catch (const JsonError &error) {
        if (!message.empty()) {
            EXPECT_EQ(std::string(error.what()), message) << text;
        }
    }
}

} // namespace

// A subject is an object with one member named after its case, with the payload under "_0". Nested
// values repeat the pattern, so a radio seeded by an album has "_0" twice on the way to the item
// id. Each row is checked in both directions, because encoding and decoding could otherwise drift
// apart unnoticed.
TEST(HistorySubject, jsonFormsOfEveryCase)
{
    struct Case {
        HistorySubject subject;
        const char *json;
    };
    const Case cases[] = {
        {HistorySubject::album(id("a")), R"({"album":{"_0":{"kind":"jellyfin","rawValue":"a"}}})"},
        {HistorySubject::playlist(id("p")), R"({"playlist":{"_0":{"kind":"jellyfin","rawValue":"p"}}})"},
        {HistorySubject::artist(id("r")), R"({"artist":{"_0":{"kind":"jellyfin","rawValue":"r"}}})"},
        {HistorySubject::radio(MixSeed::album(id("a"))),
         R"({"radio":{"_0":{"album":{"_0":{"kind":"jellyfin","rawValue":"a"}}}}})"},
        {HistorySubject::station(Station::favourites), R"({"station":{"_0":"favourites"}})"},
        {HistorySubject::mix(RadioSource::decade(Decade{1990})), R"({"mix":{"_0":{"decade":{"_0":{"start":1990}}}}})"},
        {HistorySubject::mix(RadioSource::station(Station::deepCuts)),
         R"({"mix":{"_0":{"station":{"_0":"deepCuts"}}}})"},
    };
    for (const Case &c : cases) {
        // Neither expectation below prints which row it belongs to, so the trace adds the JSON to
        // a failure.
        SCOPED_TRACE(c.json);
        EXPECT_EQ(parsed(encodeJson(c.subject)), parsed(c.json));
        EXPECT_EQ(decodeJson<HistorySubject>(c.json), c.subject);
    }
}

// Exactly one known case member must be present. An empty object has none, album beside artist
// makes two, and an unknown name counts as none, so all three give the same message.
TEST(HistorySubject, malformedObjectsFailToDecode)
{
    const std::string invalidCount(invalidCaseCountMessage);
    expectDecodeFails(R"({})", invalidCount);
    expectDecodeFails(
        R"({"album":{"_0":{"kind":"jellyfin","rawValue":"a"}},"artist":{"_0":{"kind":"jellyfin","rawValue":"a"}}})",
        invalidCount);
    expectDecodeFails(R"({"unknown":{"_0":"x"}})", invalidCount);
    // Here the count is right but the payload is missing, which is a different error, so its
    // wording is left open.
    expectDecodeFails(R"({"album":{}})", "");
    // Payload names are matched exactly: "favourites" decodes, the capitalised form does not.
    expectDecodeFails(R"({"station":{"_0":"Favourites"}})", "");
    // The one-member rule also holds for the nested payload, and its message comes through
    // unchanged.
    expectDecodeFails(R"({"mix":{"_0":{"station":{"_0":"library"},"decade":{"_0":{"start":1990}}}}})", invalidCount);
    expectDecodeFails(R"(["album"])", "");
    // A foreign member beside exactly one case member does not count.
    EXPECT_EQ(decodeJson<HistorySubject>(R"({"station":{"_0":"library"},"note":1})"),
              HistorySubject::station(Station::library));
}

// The case is part of a subject's identity: an album and a playlist with the same id differ, and
// so do a station and a mix made from that station. Equal subjects must also hash alike, or hashed
// containers would keep duplicates.
TEST(HistorySubject, equalityFollowsCaseAndPayload)
{
    EXPECT_NE(HistorySubject::album(id("x")), HistorySubject::playlist(id("x")));
    EXPECT_EQ(HistorySubject::album(id("x")), HistorySubject::album(id("x")));
    EXPECT_EQ(hashOf(HistorySubject::album(id("x"))), hashOf(HistorySubject::album(id("x"))));
    EXPECT_EQ(HistorySubject::mix(RadioSource::decade(Decade{1990})),
              HistorySubject::mix(RadioSource::decade(Decade{1990})));
    EXPECT_NE(HistorySubject::mix(RadioSource::station(Station::library)), HistorySubject::station(Station::library));
    std::unordered_set<HistorySubject> set{HistorySubject::album(id("x")), HistorySubject::album(id("x")),
                                           HistorySubject::artist(id("x"))};
    // Three subjects go in and the repeated album collapses. The artist stays although its id is
    // the same.
    EXPECT_EQ(set.size(), 2u);
}

// An absent member is left out when encoding, while decoding accepts a null as absent too. Subject
// and date have no default, so leaving out either one throws.
TEST(HistoryEntry, optionalMembersAreLeftOutAndDatesAreRequired)
{
    const HistoryEntry bare{
        HistorySubject::station(Station::library), std::nullopt, std::nullopt, std::nullopt, std::nullopt, Date{12.5}};
    EXPECT_EQ(parsed(encodeJson(bare)), parsed(R"({"subject":{"station":{"_0":"library"}},"date":12.5})"));
    EXPECT_EQ(decodeJson<HistoryEntry>(encodeJson(bare)), bare);
    EXPECT_EQ(
        decodeJson<HistoryEntry>(R"({"subject":{"station":{"_0":"library"}},"title":null,"artwork":null,"date":12.5})"),
        bare);
    EXPECT_THROW((void)decodeJson<HistoryEntry>(R"({"subject":{"station":{"_0":"library"}}})"), JsonError);
    EXPECT_THROW((void)decodeJson<HistoryEntry>(R"({"date":1})"), JsonError);
    // A member may be missing but not of the wrong type: a number as title throws instead of being
    // read as absent.
    EXPECT_THROW((void)decodeJson<HistoryEntry>(R"({"subject":{"station":{"_0":"library"}},"title":3,"date":1})"),
                 JsonError);

    // Equality includes the date but the id does not. Playing the same subject again gives a
    // different entry with the same id, so the id alone cannot tell two plays apart.
    HistoryEntry later = bare;
    later.date = Date{13};
    EXPECT_NE(later, bare);
    EXPECT_EQ(later.id(), bare.id());
}

// Each row sets a builder's result beside a context written out by hand, in the order title,
// subject, subtitle, artwork, tile title. The album row shows that an album's subtitle is its
// artist.
TEST(PlayContext, buildersTable)
{
    // The lambda is called on the spot, so the album can be changed after construction and still
    // end up const.
    const Album album = [] {
        Album made{id("alb"), "Kind of Blue", "Miles Davis", id("art"), 1959};
        made.isFavourite = true;
        made.setArtwork(art("alb", "t"));
        return made;
    }();
    // Only the artist differs from the album above, so the subtitle must become absent rather than
    // an empty string.
    Album albumWithoutArtist = album;
    albumWithoutArtist.artist.reset();
    const Playlist playlist{id("pl"), "Morning", 12, 3600.0, art("pl", "p"), Date{5}};
    const Artist artist{id("art"), "Miles Davis", "Jazz", 40, art("art", "ph"), std::nullopt, std::nullopt};
    // An artist mix gives a context without a tile title, while the genre and decade mixes carry
    // theirs over as "Jazz" and "1980s".
    const HomeMix artistMix = HomeMix::artistMix(id("art"), "Miles Davis", art("trk", "x"));
    const HomeMix genreMix = HomeMix::genreMix(Genre::make(id("gen"), "Jazz"), art("trk", "y"));
    const HomeMix decadeMix = HomeMix::decadeMix(1980, std::nullopt);

    // The radio rows show that " Radio" is appended without looking at the name: an empty name
    // gives " Radio", and "Talk Radio" gives "Talk Radio Radio".
    struct Case {
        const char *name;
        PlayContext context;
        PlayContext expected;
    };
    const Case cases[] = {
        {"album",
         PlayContext::album(album),
         {"Kind of Blue", HistorySubject::album(id("alb")), "Miles Davis", art("alb", "t"), std::nullopt}},
        {"album without artist",
         PlayContext::album(albumWithoutArtist),
         {"Kind of Blue", HistorySubject::album(id("alb")), std::nullopt, art("alb", "t"), std::nullopt}},
        {"playlist",
         PlayContext::playlist(playlist),
         {"Morning", HistorySubject::playlist(id("pl")), std::nullopt, art("pl", "p"), std::nullopt}},
        {"artist",
         PlayContext::artist(artist),
         {"Miles Davis", HistorySubject::artist(id("art")), std::nullopt, art("art", "ph"), std::nullopt}},
        {"radio",
         PlayContext::radio(MixSeed::album(id("alb")), "Kind of Blue", art("alb", "t")),
         {"Kind of Blue Radio", HistorySubject::radio(MixSeed::album(id("alb"))), std::nullopt, art("alb", "t"),
          std::nullopt}},
        {"radio of an empty name",
         PlayContext::radio(MixSeed::track(id("t")), "", std::nullopt),
         {" Radio", HistorySubject::radio(MixSeed::track(id("t"))), std::nullopt, std::nullopt, std::nullopt}},
        {"radio name ending in Radio",
         PlayContext::radio(MixSeed::artist(id("r")), "Talk Radio", std::nullopt),
         {"Talk Radio Radio", HistorySubject::radio(MixSeed::artist(id("r"))), std::nullopt, std::nullopt,
          std::nullopt}},
        {"library station",
         PlayContext::station(Station::library),
         {"Library radio", HistorySubject::station(Station::library), {}, {}, {}}},
        {"deep cuts",
         PlayContext::station(Station::deepCuts),
         {"Deep cuts", HistorySubject::station(Station::deepCuts), {}, {}, {}}},
        {"favourites",
         PlayContext::station(Station::favourites),
         {"Favourites", HistorySubject::station(Station::favourites), {}, {}, {}}},
        {"artist mix",
         PlayContext::mix(artistMix),
         {"Miles Davis Mix", HistorySubject::mix(RadioSource::seed(MixSeed::artist(id("art")))), std::nullopt,
          art("trk", "x"), std::nullopt}},
        {"genre mix",
         PlayContext::mix(genreMix),
         {"Jazz Mix", HistorySubject::mix(RadioSource::seed(MixSeed::genre(id("gen")))), std::nullopt, art("trk", "y"),
          "Jazz"}},
        {"decade mix",
         PlayContext::mix(decadeMix),
         {"1980s Mix", HistorySubject::mix(RadioSource::decade(Decade{1980})), std::nullopt, std::nullopt, "1980s"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.context, c.expected);
        // The table doubles as a round-trip check, covering contexts with different members
        // absent.
        EXPECT_EQ(decodeJson<PlayContext>(encodeJson(c.context)), c.context);
    }
}

// History is keyed by subject, so a context that has only a title gives no entry. Otherwise title,
// subtitle, artwork and tile title are carried over and the date is the one passed in.
TEST(PlayContext, historyEntryNeedsASubject)
{
    const PlayContext titleOnly{"Artists"};
    EXPECT_FALSE(titleOnly.historyEntry(Date{10}).has_value());

    const PlayContext context{"Jazz Mix", HistorySubject::mix(RadioSource::decade(Decade{1950})), "sub", art("a", "t"),
                              "Jazz"};
    const auto entry = context.historyEntry(Date{42.5});
    // The entry is dereferenced next, so the test has to stop here if there is none.
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(*entry, (HistoryEntry{*context.subject, std::string("Jazz Mix"), std::string("sub"), art("a", "t"),
                                    std::string("Jazz"), Date{42.5}}));
}

// A null subject and an unknown member both disappear when decoding, so encoding again yields the
// title alone.
TEST(PlayContext, jsonFormKeepsOnlyPresentMembers)
{
    const PlayContext titleOnly = decodeJson<PlayContext>(R"({"title":"Folder","subject":null,"extra":[1]})");
    EXPECT_EQ(titleOnly, PlayContext{"Folder"});
    EXPECT_EQ(encodeJson(titleOnly), R"({"title":"Folder"})");
    // The title is the one required member.
    EXPECT_THROW((void)decodeJson<PlayContext>(R"({"subtitle":"x"})"), JsonError);
    // A subject that is present must be valid: an empty object throws and is not taken for an
    // absent subject.
    EXPECT_THROW((void)decodeJson<PlayContext>(R"({"title":"x","subject":{}})"), JsonError);

    // The stored file must decode to what the genre mix builder produces and encode back to equal
    // JSON, so a change to either the format or the builder shows up here.
    const QByteArray fixture = test::readFixture("json/home/play-context.json");
    const PlayContext decoded = decodeJson<PlayContext>(fixture.toStdString());
    EXPECT_EQ(decoded, PlayContext::mix(HomeMix::genreMix(Genre::make(id("gen-2"), "Jazz"), art("alb-4", "t4"))));
    EXPECT_EQ(parsed(encodeJson(decoded)), parsed(fixture.toStdString()));
}

// Each variant changes one thing, so an equality that skipped a field would fail. otherTag keeps
// the artwork's item and changes only its tag, and noTile sets an absent value against a present
// one.
TEST(PlayContext, contextsDifferingInOneOptionalFieldAreUnequal)
{
    const PlayContext base{"Mix", HistorySubject::station(Station::library), std::nullopt, art("a", "t1"), "Jazz"};
    PlayContext otherTile = base;
    otherTile.tileTitle = "Blues";
    PlayContext otherTag = base;
    otherTag.artwork = art("a", "t2");
    PlayContext noTile = base;
    noTile.tileTitle.reset();
    EXPECT_NE(base, otherTile);
    EXPECT_NE(base, otherTag);
    EXPECT_NE(base, noTile);
    // The hash must depend on the contents alone, so a separate copy gives the same value.
    EXPECT_EQ(hashOf(base), hashOf(PlayContext(base)));
}

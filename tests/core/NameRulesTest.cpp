// Index letters, album anchors, compilation and soundtrack tests, type-to-select, main genres and
// artist album blocks.
#include "OstrelCore/library/NameRules.h"
#include "OstrelCore/library/ArtistAlbumBlock.h"
#include "OstrelCore/library/MainGenre.h"
#include "OstrelCore/library/TypeSelectBuffer.h"

#include "tests/core/CoreSamples.h"

#include <gtest/gtest.h>

#include <array>

using namespace ostrel;

namespace {

using test::id;

// The result is a plain letter from A to Z or "#". The name is trimmed, its first whole character
// is folded to drop case and accents, and the outcome counts only if it is a single ASCII letter.
// "  Élan" loses its spaces, É folds to E, and the index shows "E". Digits, punctuation, emoji and
// missing or blank names all end up under "#".
TEST(NameRulesTest, indexLetterTable)
{
    // The name is optional because a missing name must be accepted and filed like an empty one.
    struct Case {
        std::optional<std::string> name;
        const char *letter;
    };
    const Case cases[] = {
        {std::nullopt, "#"},
        {"", "#"},
        {"   ", "#"},
        {"-foo", "#"},
        {"abba", "A"},
        {"q", "Q"},
        {"Zo\u00EB", "Z"},     // an ASCII start, then ASCII: the first letter as it is
        {"A\u030Angstr", "A"}, // A + combining ring: one character, folded
        {"\u00C9mile", "E"},   // É
        {"E\u0301mile", "E"},  // E + combining acute: one character
        {" zed", "Z"},
        {"  \u00E9lan", "E"},
        {"1999", "#"},
        {"\u00DFeta", "#"},              // ß folds to two letters
        {"\uFB01sh", "#"},               // the ﬁ ligature folds to two letters
        {"\u00D8resund", "#"},           // Ø is a letter of its own
        {"\u3000Ichi", "I"},             // ideographic space is whitespace
        {"\nNewline", "#"},              // a line break is not trimmed
        {"\u0151r", "O"},                // ő
        {"\u00E7a", "C"},                // ç
        {"\xF0\x9F\x8E\xB5 Notes", "#"}, // 🎵
    };
    for (const Case &c : cases)
        EXPECT_EQ(indexLetter(c.name), c.letter) << (c.name ? *c.name : "<none>");
}

// Without a sort name the title decides the album's index letter, so most tests can leave the last
// argument out.
Album album(const std::string &raw, const std::string &title, std::optional<std::string> sortName = std::nullopt)
{
    Album a;
    a.id = id(raw);
    a.title = title;
    a.sortName = std::move(sortName);
    return a;
}

// An anchor is the first album of its letter, but a pinned album gets the letter only when no
// ordinary one has it. Bach is pinned, so Beatles becomes the anchor for B although it comes
// later. Once Beatles is gone, Bach takes the letter, which keeps B reachable.
TEST(NameRulesTest, letterAnchorsPreferOrdinaryAlbums)
{
    const Album bach = album("bach", "Bach"), beatles = album("beatles", "Beatles"), air = album("air", "Air");
    const std::unordered_set<ItemID> pinned{bach.id};
    EXPECT_EQ(letterAnchors({bach, beatles, air}, pinned),
              (std::map<std::string, ItemID>{{"A", air.id}, {"B", beatles.id}}));
    EXPECT_EQ(letterAnchors({bach, air}, pinned), (std::map<std::string, ItemID>{{"A", air.id}, {"B", bach.id}}));
    // no pins: one pass, first album of each letter
    EXPECT_EQ(letterAnchors({bach, beatles, air}, {}), (std::map<std::string, ItemID>{{"A", air.id}, {"B", bach.id}}));
    // the sort name wins over the title
    const Album theBand = album("band", "The Band", "Band");
    EXPECT_EQ(letterAnchors({theBand}, {}), (std::map<std::string, ItemID>{{"B", theBand.id}}));
}

// The pins are a set and carry no order of their own. Pinning c and a therefore gives a, c, as in
// the album list, followed by the others in list order. A pin that matches no album has no effect.
TEST(NameRulesTest, pinnedFirstKeepsEachGroupsOrder)
{
    const Album a = album("a", "A"), b = album("b", "B"), c = album("c", "C"), d = album("d", "D");
    EXPECT_EQ(pinnedFirst({a, b, c, d}, {c.id, a.id}), (std::vector<Album>{a, c, b, d}));
    EXPECT_EQ(pinnedFirst({a, b}, {id("zzz")}), (std::vector<Album>{a, b}));
    EXPECT_EQ(pinnedFirst({b, a}, {}), (std::vector<Album>{b, a}));
}

// A usable id text decides alone, so "abc" gives false even beside a matching name. The text is
// split at "/" and ";", and one matching piece is enough, whatever its letter case. If it is
// absent or holds only empty pieces, the names are consulted: one of them must equal "Various
// Artists" as a whole, ignoring case and surrounding whitespace.
TEST(NameRulesTest, variousArtistsTable)
{
    using Names = std::vector<std::string>;
    struct Case {
        Names names;
        std::optional<std::string> ids;
        bool expected;
    };
    const Case cases[] = {
        {{"Various Artists"}, std::nullopt, true},
        {{" various artists "}, "", true},
        {{" various artists "}, "abc", false}, // an id is present and it is not the one
        {{}, "x / 89AD4AC3-39F7-470E-963A-56509C546377", true},
        {{}, "89ad4ac3-39f7-470e-963a-56509c546377;abc", true},
        {{"Various Artists Band"}, std::nullopt, false}, // a whole-name comparison
        {{"Someone", "VARIOUS ARTISTS"}, " / ; ", true}, // only empty pieces: the names decide
        {{}, std::nullopt, false},
        {{"Various Artists\n"}, std::nullopt, true},
        {{"\u00a0Various ARTISTS\u2003"}, std::nullopt, true}, // non-ASCII spaces are trimmed too
        {{"V\u00e1rious Artists"}, std::nullopt, false},
        {{"Various Artist"}, std::nullopt, false},
    };
    // The cases have no label, so the index is what identifies a failing row.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(isVariousArtists(cases[i].names, cases[i].ids), cases[i].expected) << "case " << i;
}

// Either a genre or the title is enough. A genre must match as a whole after trimming, so
// "Soundtracks" fails here, although classify does put that name under the soundtrack main genre.
// Titles are searched for phrases regardless of case, and "OST" must stand as a word of its own,
// which keeps "HOSTILE" out.
TEST(NameRulesTest, soundtrackTable)
{
    using Genres = std::vector<std::string>;
    struct Case {
        const char *title;
        Genres genres;
        bool expected;
    };
    const Case cases[] = {
        {"Blade Runner", {"Film"}, true},
        {"Blade Runner", {" Soundtrack\n"}, true},
        {"Blade Runner", {"Soundtracks"}, false},
        {"Music from the Motion Picture", {}, true},
        {"Songs From The Television Show", {}, true},
        {"The Original SOUNDTRACK", {}, true},
        {"Ghost", {}, false},
        {"Best OST Ever", {}, true},
        {"best ost ever", {}, true},
        {"HOSTILE", {}, false},
        {"OST", {}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isSoundtrack(c.title, c.genres), c.expected) << c.title;
}

TEST(TypeSelectBufferTest, keystrokesJoinWithinOneSecond)
{
    TypeSelectBuffer buffer;
    const Date t{1000};
    EXPECT_EQ(buffer.type("a", t), "a");
    EXPECT_EQ(buffer.type("b", t + 0.5), "ab");
    EXPECT_TRUE(buffer.continues(t + 1.4));
    // This also shows that continues only asks: had the call at 1.4 counted as a keystroke, 1.5
    // would still join.
    EXPECT_FALSE(buffer.continues(t + 1.5));
    EXPECT_TRUE(buffer.continues(t + -10.0)); // a keystroke in the future counts as recent
    EXPECT_EQ(buffer.type("c", t + 2.5), "c");
    buffer.reset();
    EXPECT_EQ(buffer, TypeSelectBuffer{});
    // Reset must forget the time as well as the text. Otherwise this instant, the very moment of
    // the last keystroke, would still continue.
    EXPECT_FALSE(buffer.continues(t + 2.5));
    EXPECT_FALSE(buffer.continues(t));
}

// Rows are searched from the first index up to, but not including, the second. Case and accents
// are folded on both sides, so "É" finds " eve" at row 2, whose leading space is trimmed. An empty
// prefix, an empty range and a reversed range find nothing, and the row without a name is passed
// over.
TEST(TypeSelectBufferTest, firstMatchFoldsBothSides)
{
    const std::vector<std::optional<std::string>> rows{"Zed", std::nullopt, " eve", "Eva"};
    const auto name = [&](int64_t row) { return rows[static_cast<std::size_t>(row)]; };
    EXPECT_EQ(TypeSelectBuffer::firstMatch("\u00C9", 0, 3, name), 2);
    EXPECT_EQ(TypeSelectBuffer::firstMatch("", 0, 3, name), std::nullopt);
    EXPECT_EQ(TypeSelectBuffer::firstMatch("e", 3, 3, name), std::nullopt);
    EXPECT_EQ(TypeSelectBuffer::firstMatch("e", 3, 1, name), std::nullopt);
    // Row 2 folds to "eve" and does not begin with "eva", so the search goes on to row 3, which is
    // inside the range only because the end is 4 here.
    EXPECT_EQ(TypeSelectBuffer::firstMatch("EVA", 0, 4, name), 3);
    EXPECT_EQ(TypeSelectBuffer::firstMatch(" e", 0, 4, name), std::nullopt); // the prefix is not trimmed
    EXPECT_EQ(TypeSelectBuffer::firstMatch("q", 0, 4, name), std::nullopt);
}

// Rows the predicate marks are set aside, not excluded. Row 2 comes first and matches "ev", but as
// long as it is marked the unmarked row 3 is preferred.
TEST(TypeSelectBufferTest, firstMatchSkippingTriesTheOtherRowsFirst)
{
    const std::vector<std::optional<std::string>> rows{"x", "y", "eve", "Eva"};
    const auto name = [&](int64_t row) { return rows[static_cast<std::size_t>(row)]; };
    EXPECT_EQ(TypeSelectBuffer::firstMatchSkipping(
                  "ev", 0, 4, [](int64_t row) { return row == 2; }, name),
              3);
    // Both matching rows are marked now, so the search falls back to them and returns the earlier
    // one.
    EXPECT_EQ(TypeSelectBuffer::firstMatchSkipping(
                  "ev", 0, 4, [](int64_t row) { return row >= 2; }, name),
              2);
}

using Genres = std::vector<MainGenre>;

// One name can belong to several main genres, or to none. The result has a fixed order that does
// not follow the wording: "Latin Jazz" gives jazz before world. Words count as a whole, so
// "Metalcore" is not metal, and "Dub" and "Dubstep" go to different genres. The "&" is not read as
// "and": "Drum and Bass" is recognised while "Drum & Bass" is not.
TEST(MainGenreTest, classifyTable)
{
    using G = MainGenre;
    struct Case {
        const char *name;
        Genres expected;
    };
    const Case cases[] = {
        {"Alternative Rock", {G::rock}},
        {"Pop/Rock", {G::pop, G::rock}},
        {"Latin Jazz", {G::jazz, G::world}},
        {"Electropop", {G::electronic, G::pop}},
        {"Trip-Hop", {G::electronic}},
        {"Hip-Hop/Rap", {G::hipHop}},
        {"Metalcore", {}},
        {"Drum & Bass", {}},
        {"Drum and Bass", {G::electronic}},
        {"", {}},
        {"Dubstep", {G::electronic}},
        {"Dub", {G::reggae}},
        {"Europop", {G::pop}},
        {"Op\u00E9ra", {G::classical}},
        {"OPERA", {G::classical}},
        {"Bandes Originales", {G::soundtrack}},
        {"Singer & Songwriter", {G::folkAndCountry}},
        {"Singer/Songwriter", {G::folkAndCountry}},
        {"\u00C9lectronique", {G::electronic}},
        {"R&B", {G::rAndBSoul}},
        {"Bossa Nova", {G::jazz, G::world}},
        {"Synth-Pop", {G::electronic, G::pop}},
        {"Soundtracks", {G::soundtrack}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(classify(c.name), c.expected) << c.name;
}

// The key is the name in lower case without accents, with hyphens and slashes turned into spaces
// and one space added at each end. A word at the edge is then bounded by spaces just like one in
// the middle. "&" is kept, so "R&B" stays one word.
TEST(MainGenreTest, keysAndRawTexts)
{
    EXPECT_EQ(genreKey("Hip-Hop/Rap"), " hip hop rap ");
    EXPECT_EQ(genreKey("Singer/Songwriter"), " singer songwriter ");
    EXPECT_EQ(genreKey("R&B"), " r&b ");
    EXPECT_EQ(genreKey("\u00C9lectronique"), " electronique ");
    // Separators alone leave no word, so only the two added spaces remain, the same key as for an
    // empty name.
    EXPECT_EQ(genreKey(" -,/ "), "  ");
    EXPECT_EQ(genreKey(""), "  ");
    // The raw value is the case's own name and is matched exactly; it is not the display title, so
    // the capital letter makes it fail.
    EXPECT_EQ(fromRawValue<MainGenre>("Rock"), std::nullopt);
    EXPECT_EQ(fromRawValue<MainGenre>("rock"), MainGenre::rock);
    const auto all = allCases<MainGenre>();
    // A new main genre changes this count, and one added at either end also changes the checks on
    // the first and last case.
    ASSERT_EQ(all.size(), 14u);
    EXPECT_EQ(all.front(), MainGenre::blues);
    EXPECT_EQ(all.back(), MainGenre::world);
    EXPECT_EQ(title(MainGenre::rAndBSoul), "R&B and Soul");
    EXPECT_EQ(title(MainGenre::folkAndCountry), "Folk and Country");
    EXPECT_EQ(encodeJson(MainGenre::hipHop), "\"hipHop\"");
}

// A server genre with the same key as the main genre's title wins whatever its size, so "Hip-Hop"
// with 3 beats "Rap" with 40. Without such a match the largest count wins, and the earlier entry
// on a tie.
TEST(MainGenreTest, representativeTable)
{
    const ServerGenre rap{id("rap"), "Rap", 40}, hipHop{id("hh"), "Hip-Hop", 3}, trap{id("trap"), "Trap", 40};
    EXPECT_EQ(representative(MainGenre::hipHop, {rap, hipHop}), hipHop); // same key as the title
    EXPECT_EQ(representative(MainGenre::hipHop, {rap, trap}), rap);      // the earliest of the largest
    const ServerGenre rnb{id("rnb"), "R&B", 10}, soul{id("soul"), "Soul", 12};
    // Neither key equals that of the title "R&B and Soul", so the counts decide: 12 against 10.
    EXPECT_EQ(representative(MainGenre::rAndBSoul, {rnb, soul}), soul);
    const ServerGenre hipHopSpaced{id("hh2"), "hip hop", 1};
    // "hip hop" and "Hip-Hop" share one key, so the different spelling still counts as the title
    // and a count of 1 is enough.
    EXPECT_EQ(representative(MainGenre::hipHop, {rap, hipHopSpaced}), hipHopSpaced);
    EXPECT_EQ(representative(MainGenre::rock, {}), std::nullopt);
}

// Without albumRaw the album id stays unset, which is how the tests make a track that belongs to
// no album.
Track blockTrack(const std::string &raw, std::optional<std::string> albumRaw, std::optional<int64_t> disc,
                 std::optional<int64_t> index, const std::string &title)
{
    Track t;
    t.setID(id(raw));
    t.setTitle(title);
    if (albumRaw)
        t.setAlbumID(id(*albumRaw));
    t.setDiscNumber(disc);
    t.setIndexNumber(index);
    return t;
}

ArtistAlbum artistAlbum(const std::string &raw, const std::string &title, std::optional<int64_t> year)
{
    ArtistAlbum a;
    a.album.id = id(raw);
    a.album.title = title;
    a.album.year = year;
    return a;
}

// A block holds an ArtistAlbum, which in turn holds the Album, hence the two steps to reach the
// id.
std::vector<std::string> blockIDs(const std::vector<ArtistAlbumBlock> &blocks)
{
    return test::rawIDs(blocks, [](const ArtistAlbumBlock &block) { return block.album.album.id; });
}

// Years ascend and an album without a year comes last. Within a year, numbers in titles compare by
// value: "Album 9" precedes "Album 10", where a plain text comparison would reverse them.
TEST(ArtistAlbumBlockTest, blocksAreOrderedByYearThenTitle)
{
    const std::optional<int64_t> none;
    const auto a = artistAlbum("A", "A", 2001), b = artistAlbum("B", "B", none), c = artistAlbum("C", "C", 1999);
    // Each album gets one track, because an album without tracks forms no block and would vanish
    // from the result.
    const std::vector<Track> tracks{blockTrack("a1", "A", 1, 1, "x"), blockTrack("b1", "B", 1, 1, "x"),
                                    blockTrack("c1", "C", 1, 1, "x")};
    EXPECT_EQ(blockIDs(ArtistAlbumBlock::blocks({a, b, c}, tracks)), (std::vector<std::string>{"C", "A", "B"}));

    const auto ten = artistAlbum("10", "Album 10", 2000), nine = artistAlbum("9", "Album 9", 2000);
    const std::vector<Track> more{blockTrack("t10", "10", 1, 1, "x"), blockTrack("t9", "9", 1, 1, "x")};
    EXPECT_EQ(blockIDs(ArtistAlbumBlock::blocks({ten, nine}, more)), (std::vector<std::string>{"9", "10"}));

    // no tracks: no block; tracks without an album or of unlisted albums: in no block
    const std::vector<Track> stray{blockTrack("s1", std::nullopt, 1, 1, "x"), blockTrack("s2", "Z", 1, 1, "x"),
                                   blockTrack("c2", "C", 1, 2, "x")};
    EXPECT_EQ(blockIDs(ArtistAlbumBlock::blocks({a, c}, stray)), (std::vector<std::string>{"C"}));
    EXPECT_TRUE(ArtistAlbumBlock::blocks({}, tracks).empty());
}

// Order is by disc, then track number, then title. A missing disc counts as disc 1, which puts
// noDisc2 between t1 and t3. A missing number goes to the end of its own disc, still before disc
// 2. On equal numbers the title decides regardless of case: "alpha" precedes "Beta", though a byte
// comparison would put the capital first.
TEST(ArtistAlbumBlockTest, tracksFollowDiscNumberAndTitle)
{
    const std::optional<int64_t> none;
    const std::vector<Track> tracks{
        blockTrack("d2t1", "A", 2, 1, "x"),   blockTrack("noNumber", "A", 1, none, "x"),
        blockTrack("t3", "A", 1, 3, "x"),     blockTrack("noDisc2", "A", none, 2, "x"),
        blockTrack("t4b", "A", 1, 4, "Beta"), blockTrack("t4a", "A", 1, 4, "alpha"),
        blockTrack("t1", "A", 1, 1, "x"),
    };
    const auto blocks = ArtistAlbumBlock::blocks({artistAlbum("A", "A", 2000)}, tracks);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(test::rawIDs(blocks[0].tracks, &Track::id),
              (std::vector<std::string>{"t1", "noDisc2", "t3", "t4a", "t4b", "noNumber", "d2t1"}));
    // trackOrder answers whether its first argument comes before the second: t1 precedes t3, but
    // the track without a number does not.
    EXPECT_TRUE(ArtistAlbumBlock::trackOrder(tracks[6], tracks[2]));
    EXPECT_FALSE(ArtistAlbumBlock::trackOrder(tracks[1], tracks[2]));
}

} // namespace

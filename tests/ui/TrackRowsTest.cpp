// Row building and sorting of the track table: the flat, disc and block arrangements, their numbers,
// banding and play lists, and the order of every column with its tie-break.
#include "OstrelUI/table/TrackRows.h"
#include "TableTestTracks.h"

#include <gtest/gtest.h>

using namespace ostrel;
using ostrel::test::numberedTracks;
using ostrel::test::tableTrack;

namespace {

// Without a value, the build leaves the disc arrangement aside. As a named object it also serves
// as the default reference argument of build() below.
const std::optional<std::vector<DiscGroup>> noSections;
const std::optional<std::vector<TrackTableBlock>> noBlocks;

// The sort keys are made anew from the same vector that the rows are built from, so both speak of
// the same offsets. The result holds offsets rather than titles, so a test has to read it back
// against that very vector.
TrackRows build(const std::vector<Track> &tracks, TrackSort sort,
                const std::optional<std::vector<DiscGroup>> &sections = noSections,
                const std::optional<std::vector<TrackTableBlock>> &blocks = noBlocks)
{
    TrackSortKeys keys(tracks, LocalizedCollator(""));
    return TrackRows::build({tracks, sections, blocks, sort}, keys);
}

// The rows in a short form: "h" heading, "b" block, "s<height>" spacer, "<offset>" track.
std::vector<std::string> shape(const TrackRows &rows)
{
    std::vector<std::string> items;
    for (const RowItem &item : rows.items) {
        switch (item.kind()) {
        case RowItem::Kind::heading:
            items.push_back("h");
            break;
        case RowItem::Kind::block:
            items.push_back("b");
            break;
        case RowItem::Kind::spacer:
            // The height is cut to a whole number, so a spacer 54.0 tall reads "s54" and the
            // tables below can compare plain strings.
            items.push_back("s" + std::to_string(int(item.height())));
            break;
        case RowItem::Kind::track:
            items.push_back(std::to_string(item.track()->offset));
            break;
        }
    }
    return items;
}

std::vector<int64_t> numbers(const TrackRows &rows, const std::vector<Track> &tracks)
{
    std::vector<int64_t> shown;
    // The test asks whether the row has an offset, not what the offset is: headings, blocks and
    // spacers are skipped, while the track at offset 0 still counts, as the leading 1 in the flat
    // list shows.
    for (std::size_t row = 0; row < rows.count(); ++row)
        if (rows.offset(row))
            shown.push_back(rows.number(row, tracks));
    return shown;
}

// Sorts titled tracks and answers the titles in row order.
std::vector<std::string> sortedTitles(const std::vector<Track> &tracks, TrackSort sort)
{
    const TrackRows rows = build(tracks, sort);
    std::vector<std::string> titles;
    // The offsets in shown point into the given vector and stand in row order, so looking up each
    // one yields the titles as the table displays them.
    for (int64_t offset : rows.shown)
        titles.push_back(tracks[std::size_t(offset)].title());
    return titles;
}

} // namespace

TEST(TrackRows, flatListKeepsEachTracksPositionAsItsNumber)
{
    const std::vector<Track> tracks = numberedTracks(10);
    const TrackRows ascending = build(tracks, {});
    EXPECT_EQ(ascending.shown, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(numbers(ascending, tracks), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    // Sorting by number downwards turns the rows round but not the numbers: offset 9 comes first
    // and still shows 10, because a flat row's number is its offset plus one.
    const TrackRows descending = build(tracks, {TrackColumn::number, false});
    EXPECT_EQ(descending.shown, (std::vector<int64_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(numbers(descending, tracks), (std::vector<int64_t>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST(TrackRows, discSectionsShowHeadingsOnlyInTheGivenOrder)
{
    std::vector<Track> tracks = numberedTracks(6);
    // One explicit index number in the middle of the second disc. Offsets 3 and 5 fall back to
    // their places in that disc, 1 and 3, and offset 4 shows 7, which gives 1, 7, 3.
    tracks[4].setIndexNumber(7);
    const std::vector<Track> first(tracks.begin(), tracks.begin() + 3);
    const std::vector<Track> second(tracks.begin() + 3, tracks.end());
    const std::optional<std::vector<DiscGroup>> discs = std::vector<DiscGroup>{{1, first, 60}, {2, second, 60}};

    const TrackRows given = build(tracks, {}, discs);
    EXPECT_EQ(shape(given), (std::vector<std::string>{"h", "0", "1", "2", "h", "3", "4", "5"}));
    EXPECT_EQ(numbers(given, tracks), (std::vector<int64_t>{1, 2, 3, 1, 7, 3})); // index number, else place
    // Six rows instead of eight: a sort by title, or by number downwards, drops both headings,
    // since the rows no longer follow the discs.
    EXPECT_EQ(build(tracks, {TrackColumn::title, true}, discs).count(), 6u);
    EXPECT_EQ(build(tracks, {TrackColumn::number, false}, discs).count(), 6u);

    // A single section without a disc number needs no heading, so the rows equal the flat list.
    const std::optional<std::vector<DiscGroup>> single = std::vector<DiscGroup>{{std::nullopt, tracks, 60}};
    EXPECT_EQ(shape(build(tracks, {}, single)), (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
}

TEST(TrackRows, repeatedTracksAreEachUsedOnceInOrder)
{
    // x stands at offsets 0 and 2. The group's first x takes offset 0 and its second takes offset
    // 2, so a repeated track never yields the same row twice.
    const std::vector<Track> tracks{tableTrack("x", "X"), tableTrack("y", "Y"), tableTrack("x", "X")};
    const std::vector<Track> group{tableTrack("x", "X"), tableTrack("x", "X"), tableTrack("x", "X"),
                                   tableTrack("z", "Z")};
    const std::optional<std::vector<DiscGroup>> discs = std::vector<DiscGroup>{{1, group, std::nullopt}};
    // Two occurrences of x in the list: the third in the group and z (not in the list) get no row;
    // y, which no group lists, gets no row either.
    EXPECT_EQ(shape(build(tracks, {}, discs)), (std::vector<std::string>{"h", "0", "2"}));
}

TEST(TrackRows, blocksHoldTheirTracksAndASpacerAsTallAsTheAccessory)
{
    // The expected spacers start at 110 for an empty block beside an accessory 120 tall, and
    // shrink by 28 for each track: two tracks leave 110 - 56 = 54. Four would leave -2, so the
    // lower limit of 12 applies, as it does for a height that is not a number. A negative count
    // acts as zero and takes no tracks from the next block. With eight tracks and blocks of 6, 6
    // and 1, the second gets the remaining two and the third none.
    const std::vector<Track> tracks = numberedTracks(8);
    const struct {
        const char *name;
        std::vector<TrackTableBlock> blocks;
        std::vector<std::string> shape;
    } cases[] = {
        {"two tracks", {{"a", 2, "1", 120}}, {"b", "0", "1", "s54"}},
        {"four tracks", {{"a", 4, "1", 120}}, {"b", "0", "1", "2", "3", "s12"}},
        {"empty block", {{"a", 0, "1", 120}}, {"b", "s110"}},
        {"negative count", {{"a", -3, "1", 120}, {"b", 1, "1", 0}}, {"b", "s110", "b", "0", "s12"}},
        {"fewer than the tracks", {{"a", 1, "", 0}, {"b", 2, "", 0}}, {"b", "0", "s12", "b", "1", "2", "s12"}},
        {"more than the tracks",
         {{"a", 6, "", 0}, {"b", 6, "", 0}, {"c", 1, "", 0}},
         {"b", "0", "1", "2", "3", "4", "5", "s12", "b", "6", "7", "s12", "b", "s12"}},
        {"not a number", {{"a", 1, "", std::numeric_limits<double>::quiet_NaN()}}, {"b", "0", "s12"}},
    };
    for (const auto &c : cases) {
        const TrackRows rows = build(tracks, {}, noSections, c.blocks);
        EXPECT_EQ(shape(rows), c.shape) << c.name;
        // A block without tracks still has its own row, so the count matches the blocks given, not
        // the blocks that were filled.
        EXPECT_EQ(rows.blockRows.size(), c.blocks.size()) << c.name;
    }
}

TEST(TrackRows, sortingWithBlocksStaysInsideEachBlock)
{
    std::vector<Track> tracks{tableTrack("a", "a"), tableTrack("b", "b"), tableTrack("c", "c"), tableTrack("d", "d")};
    tracks[0].setArtist("Zed");
    tracks[1].setArtist("Amy");
    tracks[2].setArtist("Moe");
    tracks[3].setArtist("Bob");
    // The tracks are dealt out two and two in the given order before sorting. Zed and Amy swap
    // inside the first block, Moe and Bob inside the second, though Bob would come before Moe and
    // Zed in a sort of the whole list. Each block takes four rows, so the second begins at row 4.
    const std::optional<std::vector<TrackTableBlock>> blocks =
        std::vector<TrackTableBlock>{{"one", 2, "", 0}, {"two", 2, "", 0}};
    const TrackRows rows = build(tracks, {TrackColumn::artist, true}, noSections, blocks);
    EXPECT_EQ(shape(rows), (std::vector<std::string>{"b", "1", "0", "s12", "b", "3", "2", "s12"}));
    EXPECT_EQ(rows.shown, (std::vector<int64_t>{1, 0, 3, 2}));
    EXPECT_EQ(rows.blockRows, (std::vector<std::size_t>{0, 4}));
}

TEST(TrackRows, bandingAlternatesOverTheTrackRowsOfTheWholeTable)
{
    const std::vector<Track> tracks = numberedTracks(3);
    const std::optional<std::vector<DiscGroup>> discs =
        std::vector<DiscGroup>{{1, {tracks[0], tracks[1]}, std::nullopt}, {2, {tracks[2]}, std::nullopt}};
    const TrackRows rows = build(tracks, {}, discs);
    // The rows are heading, 0, 1, heading, 2. Counting tracks alone, the second is banded and the
    // third is not; counting table rows instead would band row 1 and leave row 2 plain.
    EXPECT_EQ(rows.banded, (std::vector<bool>{false, false, true, false, false}));
}

TEST(TrackRows, playingARowPlaysTheShownTracksFromIt)
{
    std::vector<Track> tracks{tableTrack("a", "Cherry"), tableTrack("b", "Apple"), tableTrack("c", "Banana")};
    const TrackRows rows = build(tracks, {TrackColumn::title, true});
    // Sorted by title, row 2 is Cherry, the last one. The list still carries the two tracks above
    // it, and the index says where playing begins, so going back to them stays possible.
    const std::optional<TrackRows::PlayList> list = rows.playList(2, tracks);
    ASSERT_TRUE(list);
    std::vector<std::string> ids;
    for (const Track &track : list->tracks)
        ids.push_back(track.id().rawValue);
    EXPECT_EQ(ids, (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(list->index, 2u);

    const std::optional<std::vector<DiscGroup>> discs = std::vector<DiscGroup>{{1, tracks, std::nullopt}};
    EXPECT_FALSE(build(tracks, {}, discs).playList(0, tracks)); // the heading
    EXPECT_FALSE(rows.playList(3, tracks));                     // below the last row
}

TEST(TrackSorting, textColumnsFoldCaseAndOrderDigitsByValue)
{
    std::vector<Track> tracks;
    // "Éclair" is given before "eclair" but sorts after it, so an accent does count, while "apple"
    // and "Apple" tie and keep their given order.
    for (const char *title : {"banana", "Éclair", "apple", "Track 10", "eclair", "Apple", "Track 2", ""})
        tracks.push_back(tableTrack(title, title));
    EXPECT_EQ(sortedTitles(tracks, {TrackColumn::title, true}),
              (std::vector<std::string>{"", "apple", "Apple", "banana", "eclair", "Éclair", "Track 2", "Track 10"}));
    // Descending is the exact reverse, ties included.
    EXPECT_EQ(sortedTitles(tracks, {TrackColumn::title, false}),
              (std::vector<std::string>{"Track 10", "Track 2", "Éclair", "eclair", "banana", "Apple", "apple", ""}));
}

TEST(TrackSorting, equalKeysKeepTheGivenOrderAscendingAndItsReverseDescending)
{
    const std::vector<Track> tracks{tableTrack("1", "Same"), tableTrack("2", "same"), tableTrack("3", "Same")};
    // The ids tell the rows apart where the titles cannot, since "Same" and "same" are equal keys.
    // A stable sort with a reversed comparison would leave 1, 2, 3 when descending; the expected
    // 3, 2, 1 needs the whole order turned round.
    const auto ids = [&](TrackSort sort) {
        std::vector<std::string> result;
        for (int64_t offset : build(tracks, sort).shown)
            result.push_back(tracks[std::size_t(offset)].id().rawValue);
        return result;
    };
    EXPECT_EQ(ids({TrackColumn::title, true}), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(ids({TrackColumn::title, false}), (std::vector<std::string>{"3", "2", "1"}));
}

TEST(TrackSorting, missingValuesSortLastAscendingAndFirstDescending)
{
    // A duration that is not a number ranks with the missing one, so tracks 1 and 3 keep their
    // given order behind 100 and 200. A play count of 0 is a real value and sorts before 3. For
    // favourites, ascending puts the marked track first, and an unset flag ranks the same as
    // false.
    std::vector<Track> tracks = numberedTracks(4);
    tracks[0].setDuration(200);
    tracks[1].setDuration(std::nullopt);
    tracks[2].setDuration(100);
    tracks[3].setDuration(std::numeric_limits<double>::quiet_NaN());
    tracks[0].setYear(2001);
    tracks[2].setYear(1999);
    tracks[1].setPlayCount(3);
    tracks[3].setPlayCount(0);
    tracks[0].setLastPlayed(Date{50});
    tracks[3].setLastPlayed(Date{10});
    tracks[2].setIsFavourite(true);
    tracks[1].setIsFavourite(false);
    const struct {
        TrackSort sort;
        std::vector<int64_t> shown;
    } cases[] = {
        {{TrackColumn::time, true}, {2, 0, 1, 3}},       {{TrackColumn::time, false}, {3, 1, 0, 2}},
        {{TrackColumn::year, true}, {2, 0, 1, 3}},       {{TrackColumn::plays, true}, {3, 1, 0, 2}},
        {{TrackColumn::lastPlayed, true}, {3, 0, 1, 2}}, {{TrackColumn::favourite, true}, {2, 0, 1, 3}},
        {{TrackColumn::favourite, false}, {3, 1, 0, 2}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(build(tracks, c.sort).shown, c.shown) << rawValue(c.sort.column) << " " << c.sort.ascending;
}

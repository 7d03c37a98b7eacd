// The capped listening history and its merge rule, and its stored JSON form.
#include "OstrelCore/home/ListeningHistory.h"

#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <string>

using namespace ostrel;

namespace {

// Equal numbers give equal subjects, which is what makes two entries count as the same one when
// histories are merged.
HistorySubject album(int n)
{
    return HistorySubject::album(ItemID::jellyfin("album-" + std::to_string(n)));
}

// Dates are small plain numbers, since only their order matters to the rules. The two fields left
// empty are not covered by the cases built with this helper.
HistoryEntry entry(HistorySubject subject, double date, std::optional<std::string> title = std::nullopt,
                   std::optional<Artwork> artwork = std::nullopt)
{
    return HistoryEntry{std::move(subject), std::move(title), std::nullopt,
                        std::move(artwork), std::nullopt,     Date{date}};
}

// The history of n albums, album-0 the newest, dated n, n - 1, ..., 1.
ListeningHistory historyOf(int n)
{
    std::vector<HistoryEntry> entries;
    for (int i = 0; i < n; ++i)
        entries.push_back(entry(album(i), n - i, "Album " + std::to_string(i)));
    // The entries are passed in already sorted, newest first, so the tests start from a valid
    // history without relying on make().
    return ListeningHistory{entries};
}

// Reduces entries to their subjects, so a test can check the order alone, apart from dates and
// titles.
std::vector<HistorySubject> subjects(const std::vector<HistoryEntry> &entries)
{
    std::vector<HistorySubject> result;
    for (const auto &e : entries)
        result.push_back(e.subject);
    return result;
}

} // namespace

TEST(ListeningHistory, recordingANewSubjectPutsItFirst)
{
    // 100 is later than the dates 3, 2 and 1 already there, so the entry comes first by its date.
    const ListeningHistory history = historyOf(3).recording(entry(album(9), 100));
    ASSERT_EQ(history.entries.size(), 4u);
    EXPECT_EQ(history.entries.front().subject, album(9));
}

TEST(ListeningHistory, theCapDropsTheOldestOnlyPastSixty)
{
    // 59 entries plus one is exactly the cap, so nothing may be dropped: album-58, dated 1, is
    // still last.
    const ListeningHistory full = historyOf(59).recording(entry(album(100), 1000));
    EXPECT_EQ(full.entries.size(), 60u);
    EXPECT_EQ(full.entries.back().subject, album(58));

    const ListeningHistory over = full.recording(entry(album(101), 1001));
    ASSERT_EQ(over.entries.size(), 60u);
    EXPECT_EQ(over.entries.front().subject, album(101));
    EXPECT_EQ(over.entries.back().subject, album(57)); // album-58, the oldest, fell off
}

TEST(ListeningHistory, aSubjectMetAgainKeepsOneEntryNewestDateAndMissingFieldsFromTheOlder)
{
    const Artwork cover{ItemID::jellyfin("c"), "t"};
    const ListeningHistory base = ListeningHistory{
        {entry(album(1), 30, "Newest"), entry(album(2), 20, "Two", cover), entry(album(3), 10, "Three")}};

    struct Case {
        const char *name;
        HistoryEntry recorded;
        std::vector<HistorySubject> order;
        HistoryEntry expected; // the entry of album-2 afterwards
    };
    // Of two entries for one subject, the later date wins and its fields go first; the other only
    // fills the gaps. Recording album-2 at 40 moves it ahead of album-1 at 30, and its missing
    // title becomes "Two". Recorded at 5, it changes nothing, as the stored entry at 20 has both
    // fields. On equal dates the stored entry counts as the winner, so "Other" and its artwork are
    // ignored.
    const Case cases[] = {
        {"later date moves to the front, keeps the old title and artwork",
         entry(album(2), 40),
         {album(2), album(1), album(3)},
         entry(album(2), 40, "Two", cover)},
        {"later date with a new title takes the new title",
         entry(album(2), 40, "Renamed"),
         {album(2), album(1), album(3)},
         entry(album(2), 40, "Renamed", cover)},
        {"earlier date keeps the stored date, place and fields",
         entry(album(2), 5, "Old name"),
         {album(1), album(2), album(3)},
         entry(album(2), 20, "Two", cover)},
        {"equal date keeps the stored fields first",
         entry(album(2), 20, "Other", Artwork{ItemID::jellyfin("d"), "u"}),
         {album(1), album(2), album(3)},
         entry(album(2), 20, "Two", cover)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ListeningHistory after = base.recording(c.recorded);
        EXPECT_EQ(subjects(after.entries), c.order);
        // Searches by subject because the entry's place differs between the cases.
        const auto found = std::find_if(after.entries.begin(), after.entries.end(),
                                        [](const HistoryEntry &e) { return e.subject == album(2); });
        // Has to stop the test here, as the next line dereferences the iterator.
        ASSERT_NE(found, after.entries.end());
        EXPECT_EQ(*found, c.expected);
    }

    // An earlier entry fills only what the stored one lacks.
    const ListeningHistory filled =
        ListeningHistory{{entry(album(2), 20)}}.recording(entry(album(2), 5, "Filled", cover));
    // The date stays 20 although title and artwork came from the entry dated 5: filling gaps does
    // not move an entry.
    EXPECT_EQ(filled.entries, (std::vector<HistoryEntry>{entry(album(2), 20, "Filled", cover)}));
}

TEST(ListeningHistory, equalDatesKeepTheOrderFirstMet)
{
    // album-4 leads with date 9. The other four share date 5 and must keep the order of the first
    // list followed by the second: 1, 2, 3, 0. This needs a stable sort or an explicit tie-break,
    // and having album-0 last rules out ordering by number.
    const auto merged = ListeningHistory::merge({entry(album(1), 5), entry(album(2), 5)},
                                                {entry(album(3), 5), entry(album(4), 9), entry(album(0), 5)});
    EXPECT_EQ(subjects(merged), (std::vector<HistorySubject>{album(4), album(1), album(2), album(3), album(0)}));
}

TEST(ListeningHistory, makeCollapsesDuplicatesSortsAndCaps)
{
    // The result mixes both entries: date 2 from the later one, and the title from the earlier
    // one, as the later has none.
    const ListeningHistory two = ListeningHistory::make({entry(album(1), 1, "first"), entry(album(1), 2)});
    EXPECT_EQ(two.entries, (std::vector<HistoryEntry>{entry(album(1), 2, "first")}));

    // Added oldest first, so sorting must come before capping. Dates 69 to 10 remain; cutting the
    // unsorted list at 60 would instead keep 0 to 59 and lose the newest ten.
    std::vector<HistoryEntry> many;
    for (int i = 0; i < 70; ++i)
        many.push_back(entry(album(i), i));
    const ListeningHistory capped = ListeningHistory::make(many);
    ASSERT_EQ(capped.entries.size(), 60u);
    EXPECT_EQ(capped.entries.front().subject, album(69));
    EXPECT_EQ(capped.entries.back().subject, album(10));
    EXPECT_TRUE(ListeningHistory::make({}).entries.empty());
}

TEST(ListeningHistory, playlistStartsKeepTheTitleAndArtworkOfAnEarlierEntry)
{
    const ItemID playlist = ItemID::jellyfin("pl");
    const Artwork cover{playlist, "tag"};
    const ListeningHistory history{
        {entry(album(1), 50), entry(HistorySubject::playlist(playlist), 10, "Road trip", cover)}};

    // A start brings only an ID and a date. The known playlist moves from 10 to 60, ahead of
    // album-1 at 50, and keeps its title and cover from the stored entry. The unknown one is added
    // at 55 with no title, between the two.
    const ListeningHistory later =
        history.mergingStarts({PlaylistStart{playlist, Date{60}}, PlaylistStart{ItemID::jellyfin("new"), Date{55}}});
    ASSERT_EQ(later.entries.size(), 3u);
    EXPECT_EQ(later.entries[0], entry(HistorySubject::playlist(playlist), 60, "Road trip", cover));
    EXPECT_EQ(later.entries[1], entry(HistorySubject::playlist(ItemID::jellyfin("new")), 55));
    EXPECT_EQ(later.entries[2].subject, album(1));

    // A start at 1 is older than the stored 10, so the history comes back equal, with no second
    // entry for the playlist.
    const ListeningHistory earlier = history.mergingStarts({PlaylistStart{playlist, Date{1}}});
    EXPECT_EQ(earlier, history);
}

TEST(ListeningHistory, anInvalidDateSortsLastInsteadOfBreakingTheOrder)
{
    // NaN compares false with every number. A plain date comparison would then break the strict
    // ordering that std::sort requires, which is undefined behaviour, so the merge has to handle
    // such a date explicitly.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // album-1 occurs in both lists, once with NaN and once with date 2. They collapse into one
    // entry, which leaves three, dated 7, 3 and 2.
    const auto merged = ListeningHistory::merge({entry(album(1), nan), entry(album(2), 3)},
                                                {entry(album(3), 7), entry(album(1), 2, "named")});
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].subject, album(3));
    EXPECT_EQ(merged[1].subject, album(2));
    EXPECT_EQ(merged[2], entry(album(1), 2, "named")); // a real date is newer than none
}

TEST(ListeningHistory, storedFormDecodesUnchangedAndRoundTrips)
{
    const std::string fixture = test::readFixture("json/home/history.json").toStdString();
    const ListeningHistory stored = decodeJson<ListeningHistory>(fixture);
    ASSERT_EQ(stored.entries.size(), 8u);
    // Kept as stored, out of date order included.
    EXPECT_EQ(stored.entries[7].subject, HistorySubject::album(ItemID::jellyfin("alb-old")));
    EXPECT_EQ(stored.entries[0].date, Date{787000000.25});
    EXPECT_EQ(stored.entries[1], entry(HistorySubject::playlist(ItemID::jellyfin("pl-7")), 786990000));
    EXPECT_EQ(stored.entries[5].subject, HistorySubject::mix(RadioSource::decade(Decade{1990})));
    EXPECT_EQ(stored.entries[6].subject,
              HistorySubject::mix(RadioSource::seed(MixSeed::genre(ItemID::jellyfin("gen-2")))));
    // Compares parsed JSON, so spacing and member order in the fixture don't matter, but a field
    // lost or added when writing does.
    EXPECT_EQ(Json::parse(encodeJson(stored)), Json::parse(fixture));

    // The next recording merges it into date order.
    const ListeningHistory merged = stored.recording(entry(album(1), 1));
    // The entry stored at index 7 moves up to index 1, while the new one, dated 1, goes last.
    // Sorting is thus done on recording and not on reading.
    EXPECT_EQ(merged.entries[1].subject, HistorySubject::album(ItemID::jellyfin("alb-old")));
    EXPECT_EQ(merged.entries.back().subject, album(1));

    // A history of 70 stored entries decodes whole; the next recording caps it.
    ListeningHistory seventy;
    // Pushed directly into entries, oldest first, which goes past both the sorting and the cap.
    for (int i = 0; i < 70; ++i)
        seventy.entries.push_back(entry(album(i), i));
    const ListeningHistory reread = decodeJson<ListeningHistory>(encodeJson(seventy));
    EXPECT_EQ(reread.entries.size(), 70u);
    EXPECT_EQ(reread.recording(entry(album(1000), 1000)).entries.size(), 60u);

    EXPECT_TRUE(decodeJson<ListeningHistory>(R"({"entries":[]})").entries.empty());
    // An empty list is a valid history, but a missing one is an error, so damaged data is not
    // mistaken for a history with nothing in it.
    EXPECT_THROW((void)decodeJson<ListeningHistory>(R"({})"), JsonError);
    // The entry holds a subject and nothing else, not even a date. One such entry fails the whole
    // decode instead of being skipped.
    EXPECT_THROW((void)decodeJson<ListeningHistory>(
                     R"({"entries":[{"subject":{"album":{"_0":{"kind":"jellyfin","rawValue":"a"}}}}]})"),
                 JsonError);
}

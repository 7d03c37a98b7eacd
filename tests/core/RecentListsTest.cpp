// Recent playlists, played-album groups and the "Recently played" row.
#include "OstrelCore/home/RecentLists.h"

#include "tests/core/CoreSamples.h"

#include <gtest/gtest.h>

#include <string>

using namespace ostrel;

namespace {

using test::id;
using test::rawIDs;

// Checks how recent playlists are ordered, how played tracks are grouped by album, and how server
// tracks, the listening history and the playlists merge into one row. The builders at the top make
// playlists, history entries and tracks from short raw IDs, so a test states little beyond the IDs
// and dates that matter to it. Dates are plain numbers, and a larger one is more recent. The tests
// call the functions directly on their own data and share no state, so their order does not
// matter.
Playlist playlist(const std::string &raw, std::optional<double> created)
{
    return Playlist{
        id(raw),      "Playlist " + raw,         std::nullopt,
        std::nullopt, Artwork{id(raw), "cover"}, created ? std::optional<Date>(Date{*created}) : std::nullopt};
}

// Leaves subtitle, artwork and tile title unset; a test that needs one of them sets it on the
// returned entry.
HistoryEntry played(HistorySubject subject, double date, std::optional<std::string> title = std::nullopt)
{
    return HistoryEntry{std::move(subject), std::move(title), std::nullopt, std::nullopt, std::nullopt, Date{date}};
}

// An album brings its ID, title and artwork together, so a track without one has none of the
// three. The artwork tag carries the track's own ID: track 2 of album L gets "art-2", which lets a
// test tell whose artwork an entry took.
Track track(const std::string &raw, std::optional<std::string> album, std::optional<double> lastPlayed)
{
    Track t;
    t.setID(id(raw));
    t.setTitle("Track " + raw);
    if (album) {
        t.setAlbumID(id(*album));
        t.setAlbumTitle("Album " + *album);
        t.setArtwork(Artwork{id(*album), "art-" + raw});
    }
    t.setArtist("Artist of " + raw);
    if (lastPlayed)
        t.setLastPlayed(Date{*lastPlayed});
    return t;
}

// Keeps the order but drops dates and titles, for checks where the sequence alone matters.
std::vector<HistorySubject> subjects(const std::vector<HistoryEntry> &entries)
{
    std::vector<HistorySubject> result;
    for (const auto &e : entries)
        result.push_back(e.subject);
    return result;
}

} // namespace

TEST(RecentPlaylists, playedFirstByLastPlayThenByCreationDate)
{
    // One undated playlist stands first in the input, so a sort that left it in place would show.
    // "old" and "same" share the date 10 to provoke a tie.
    const std::vector<Playlist> playlists{playlist("undated1", std::nullopt),
                                          playlist("old", 10),
                                          playlist("p1", 5),
                                          playlist("new", 90),
                                          playlist("p2", 1),
                                          playlist("undated2", std::nullopt),
                                          playlist("p3", 100),
                                          playlist("same", 10)};
    // Without plays the creation date decides: 100, 90, 10, 10, 5, 1, then the undated ones. Ties
    // and undated playlists keep their input order.
    EXPECT_EQ(rawIDs(recentPlaylists(playlists, std::vector<HistoryEntry>{}), &Playlist::id),
              (std::vector<std::string>{"p3", "new", "old", "same", "p1", "p2", "undated1", "undated2"}));

    // The album entry shares its raw ID with the playlist "new", yet must not count as a play of
    // that playlist.
    const std::vector<HistoryEntry> history{
        played(HistorySubject::playlist(id("p2")), 50), played(HistorySubject::album(id("new")), 99),
        played(HistorySubject::playlist(id("p1")), 50), played(HistorySubject::playlist(id("p3")), 20),
        played(HistorySubject::playlist(id("p3")), 70)}; // the last entry of a playlist wins
    // p3 leads with 70; its earlier 20 would have put it third. p1 and p2 tie at 50, and p1 comes
    // first although the history lists p2 before it.
    EXPECT_EQ(rawIDs(recentPlaylists(playlists, ListeningHistory{history}), &Playlist::id),
              (std::vector<std::string>{"p3", "p1", "p2", "new", "old", "same", "undated1", "undated2"}));
}

TEST(RecentPlaylists, duplicatesStayAndNothingIsLost)
{
    const std::vector<Playlist> playlists{playlist("a", 1), playlist("a", 1), playlist("b", 2)};
    // One play of "a" lifts both of its copies above "b", although "b" was created later.
    EXPECT_EQ(rawIDs(recentPlaylists(playlists, {played(HistorySubject::playlist(id("a")), 3)}), &Playlist::id),
              (std::vector<std::string>{"a", "a", "b"}));
}

TEST(PlayedAlbumGroups, groupsByAlbumSkippingUnplacedAndRepeatedTracks)
{
    const std::vector<Track> tracks{
        track("1", "A", 10), track("2", "B", 9), track("3", std::nullopt, 8), track("4", "A", std::nullopt),
        track("1", "A", 7),  track("5", "A", 6), track("6", "B", 5),          track("7", "C", 4)};
    // Track 3 has no album and track 4 no last play, so neither is placed. Groups come in the
    // order in which their albums first appear.
    const auto groups = playedAlbumGroups(tracks);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].album, id("A"));
    ASSERT_EQ(groups[0].tracks.size(), 2u);
    EXPECT_EQ(groups[0].tracks[0].id(), id("1"));
    EXPECT_EQ(groups[0].tracks[0].lastPlayed(), Date{10}); // the first listing of a repeated track stays
    EXPECT_EQ(groups[0].tracks[1].id(), id("5"));
    EXPECT_EQ(groups[1].album, id("B"));
    EXPECT_EQ(groups[2].album, id("C"));

    // Two distinct tracks of the first album and four of the second: only the first needs a count.
    const std::vector<Track> twoAlbums{track("1", "X", 1), track("2", "X", 1), track("2", "X", 1), track("3", "Y", 1),
                                       track("4", "Y", 1), track("5", "Y", 1), track("6", "Y", 1)};
    // Track 2 of X is listed twice but counts once. Counted twice it would give X three tracks,
    // and three played tracks need no count, as the "L" album below shows.
    EXPECT_EQ(albumsNeedingCounts(twoAlbums), std::vector<ItemID>{id("X")});
}

TEST(RecentlyPlayed, shortAlbumsNeedACountCoveringAllTheirTracks)
{
    const std::vector<Track> twoPlayed{track("1", "S", 10), track("2", "S", 20)};
    struct Case {
        const char *name;
        std::optional<int64_t> count;
        bool yields;
    };
    // With two distinct tracks played, the album qualifies when its count is 1 or 2. A count of 3
    // exceeds the tracks played, and 0 is treated like a missing count.
    const Case cases[] = {
        {"count 1", 1, true},
        {"count 2", 2, true},
        {"count 3", 3, false},
        {"count 0", 0, false},
        {"missing", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AlbumCounts counts;
        if (c.count)
            counts[id("S")] = *c.count;
        const auto entries = recentlyPlayed(std::vector<HistoryEntry>{}, twoPlayed, counts, {}, 60);
        EXPECT_EQ(entries.size(), c.yields ? 1u : 0u);
    }
    // Three distinct played tracks qualify with an empty count map. The newest, at 3, stands in
    // the middle, so taking the first or the last track would fail the check.
    const std::vector<Track> threePlayed{track("1", "L", 1), track("2", "L", 3), track("3", "L", 2)};
    const auto entries = recentlyPlayed(std::vector<HistoryEntry>{}, threePlayed, {}, {}, 60);
    ASSERT_EQ(entries.size(), 1u);
    // The most recent track gives the date, title, subtitle and artwork.
    EXPECT_EQ(entries[0], (HistoryEntry{HistorySubject::album(id("L")), std::string("Album L"),
                                        std::string("Artist of 2"), Artwork{id("L"), "art-2"}, std::nullopt, Date{3}}));
}

TEST(RecentlyPlayed, mergesServerAlbumsWithTheHistory)
{
    const std::vector<Track> server{track("1", "A", 40), track("2", "A", 41), track("3", "A", 42)};
    // The history knows album A from earlier, with a subtitle the server's entry also has and a tile title it lacks.
    HistoryEntry known = played(HistorySubject::album(id("A")), 10, "Old title");
    known.tileTitle = "kept";
    const std::vector<HistoryEntry> history{played(HistorySubject::station(Station::library), 50), known};
    // Both sources name album A, and the row holds it once. Its date moves from 10 to 42, which
    // still leaves it behind the station at 50.
    const auto entries = recentlyPlayed(history, server, {}, {}, 60);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].subject, HistorySubject::station(Station::library));
    EXPECT_EQ(entries[1].subject, HistorySubject::album(id("A")));
    EXPECT_EQ(entries[1].date, Date{42});
    // The server's title replaces "Old title", while the tile title survives.
    EXPECT_EQ(entries[1].title, "Album A");
    EXPECT_EQ(entries[1].tileTitle, "kept");
}

TEST(RecentlyPlayed, playlistEntriesAreCompletedFromThePlaylistsOrDropped)
{
    const Playlist roadTrip = playlist("road", 1);
    Playlist duplicate = playlist("road", 2);
    duplicate.name = "Second copy";
    HistoryEntry titled = played(HistorySubject::playlist(id("gone-but-titled")), 30, "Kept as is");
    // The second entry has neither a title nor a matching playlist, so it is the one dropped. The
    // third also lacks a playlist, but its own title is enough to keep it.
    const std::vector<HistoryEntry> history{played(HistorySubject::playlist(id("road")), 50),
                                            played(HistorySubject::playlist(id("gone")), 40), titled};

    const auto entries = recentlyPlayed(history, {}, {}, {roadTrip, duplicate}, 60);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].title, "Playlist road"); // the first playlist with the id wins
    // Both copies carry the same artwork, so this shows that artwork is filled in; the title above
    // shows from which copy.
    EXPECT_EQ(entries[0].artwork, roadTrip.artwork);
    EXPECT_EQ(entries[1], titled);
}

TEST(RecentlyPlayed, theLimitKeepsTheNewest)
{
    std::vector<HistoryEntry> history;
    // The dates run down from 100 for artist0 to 41 for artist59.
    for (int i = 0; i < 60; ++i)
        history.push_back(played(HistorySubject::artist(id("artist" + std::to_string(i))), 100 - i));
    const std::vector<Track> server{track("1", "Z", 200), track("2", "Z", 201), track("3", "Z", 202)};
    const auto sixty = recentlyPlayed(history, server, {}, {}, 60);
    // Album Z at 202 joins the 60 artists, making 61 entries, so the limit cuts the oldest,
    // artist59.
    ASSERT_EQ(sixty.size(), 60u);
    EXPECT_EQ(sixty.front().subject, HistorySubject::album(id("Z")));
    EXPECT_EQ(sixty.back().subject, HistorySubject::artist(id("artist58")));
    EXPECT_EQ(subjects(recentlyPlayed(history, server, {}, {}, 2)),
              (std::vector<HistorySubject>{HistorySubject::album(id("Z")), HistorySubject::artist(id("artist0"))}));
    EXPECT_TRUE(recentlyPlayed(history, server, {}, {}, 0).empty());
}

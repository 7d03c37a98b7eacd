// The artists browser model: its stored selection and pane height, the restored artist's check
// against the first artist list, overlapping and stale answers, the solo block and the summary line.
#include "OstrelScreens/artists/ArtistsBrowserModel.h"
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "tests/screens/library/LibraryModelRig.h"

#include <cmath>
#include <limits>

using namespace ostrel;
using namespace ostrel::test;

namespace {

using Selection = ArtistsBrowserModel::Selection;

// Also the exact text the choice test expects back, so the order of the two keys and the lack of
// spaces count as much as the values.
constexpr const char *abbaJSON = R"({"kind":"jellyfin","rawValue":"abba"})";

class ArtistsBrowserTest : public LibraryModelRig {
protected:
    std::unique_ptr<ArtistsBrowserModel> make()
    {
        // Every call builds a new model over the same context, compilation list and settings
        // store. A second make() in one test therefore acts like a restart: it starts from what
        // the first model stored.
        return std::make_unique<ArtistsBrowserModel>(context, &compilations, defaults);
    }
    // The answers load() needs with All selected.
    void serveAll()
    {
        // The compilations answer is empty, ABBA and Blur are the artists listed, and Arrival (a1)
        // is the one album. Tests lean on these values: a stored artist other than the two counts
        // as no longer listed.
        server->answer("albums name compilations", std::vector<Album>{});
        server->answer("albumArtists", std::vector<Artist>{artist("abba", "ABBA"), artist("blur", "Blur")});
        server->answer("albums name", std::vector<Album>{album("a1", "Arrival")});
    }
    // The title is the raw id and the album title is made from the album's id, so a1 gives "Album
    // a1", unlike the "Arrival" of the served record. Without a number the index number stays
    // unset.
    static Track trackOf(const std::string &raw, const std::string &album, std::optional<int64_t> number = {})
    {
        Track made;
        made.setID(ItemID::jellyfin(raw));
        made.setTitle(raw);
        made.setAlbumID(ItemID::jellyfin(album));
        made.setAlbumTitle("Album " + album);
        made.setIndexNumber(number);
        made.setPrimaryArtist("ABBA");
        return made;
    }

    std::shared_ptr<MemorySettingsStore> defaults = std::make_shared<MemorySettingsStore>();
    CompilationList compilations{context};
};

// An empty stored value means the key is not written at all, which is a different case from a
// stored zero.
struct HeightCase {
    std::optional<double> stored;
    double height;
};

class BrowserHeightTest : public ArtistsBrowserTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(BrowserHeightTest, isRestoredAtLeast140OrElse196)
{
    if (GetParam().stored)
        defaults->setDouble(ArtistsBrowserModel::browserHeightKey, *GetParam().stored);
    EXPECT_EQ(make()->browserHeight(), GetParam().height);
}

// Finite heights above zero are raised to at least 140: 90 becomes 140, while 140 and 300 stay.
// Zero, a missing key, a negative number, infinity and NaN give 196 instead, so an unusable value
// falls back to the default rather than to the minimum.
INSTANTIATE_TEST_SUITE_P(Heights, BrowserHeightTest,
                         ::testing::Values(HeightCase{90, 140}, HeightCase{140, 140}, HeightCase{300, 300},
                                           HeightCase{0, 196}, HeightCase{std::nullopt, 196}, HeightCase{-5, 196},
                                           HeightCase{std::numeric_limits<double>::infinity(), 196},
                                           HeightCase{std::nan(""), 196}));

TEST_F(ArtistsBrowserTest, everyHeightAssignedIsStored)
{
    auto model = make();
    model->setBrowserHeight(250);
    EXPECT_EQ(defaults->doubleValue(ArtistsBrowserModel::browserHeightKey), 250);
    // Taking the key away makes the second write visible; with the old value still there, a
    // skipped write would pass unnoticed.
    defaults->remove(ArtistsBrowserModel::browserHeightKey);
    model->setBrowserHeight(250); // unchanged, stored again all the same
    EXPECT_EQ(defaults->doubleValue(ArtistsBrowserModel::browserHeightKey), 250);
}

TEST_F(ArtistsBrowserTest, anArtistChosenIsStoredAndRestoredUnconfirmedAllAndCompilationsAreNot)
{
    serveAll();
    server->answer("artistTracks abba", ArtistTracks{});
    auto model = make();
    model->select(Selection::ofArtist(ItemID::jellyfin("abba")));
    EXPECT_EQ(defaults->stringValue(ArtistsBrowserModel::lastArtistKey), abbaJSON);

    auto restored = make();
    EXPECT_EQ(restored->selection(), Selection::ofArtist(ItemID::jellyfin("abba")));
    // No artist list has arrived yet for this model, so the stored id is selected but nothing has
    // shown that the artist still exists.
    EXPECT_FALSE(restored->isArtistConfirmed());

    restored->select(Selection::compilations());
    EXPECT_FALSE(defaults->contains(ArtistsBrowserModel::lastArtistKey));
    EXPECT_EQ(make()->selection(), Selection::all());
}

TEST_F(ArtistsBrowserTest, aRestoredArtistNoLongerListedGivesAllAndForgetsIt)
{
    defaults->setString(ArtistsBrowserModel::lastArtistKey, R"({"kind":"jellyfin","rawValue":"gone"})");
    serveAll();
    auto model = make();
    awaitBlocking(model->load());
    EXPECT_EQ(model->selection(), Selection::all());
    EXPECT_TRUE(model->isArtistConfirmed());
    EXPECT_TRUE(model->blocks().empty());
    EXPECT_EQ(model->blocksState(), LoadState::ready);
    EXPECT_FALSE(defaults->contains(ArtistsBrowserModel::lastArtistKey));
    // The check against the list comes before any request for the artist's tracks, so an artist
    // that is gone costs no call.
    EXPECT_EQ(server->callCountWithPrefix("artistTracks"), 0u);
}

TEST_F(ArtistsBrowserTest, aRestoredArtistStillListedIsConfirmedAndItsBlocksLoad)
{
    defaults->setString(ArtistsBrowserModel::lastArtistKey, abbaJSON);
    serveAll();
    // The tracks are answered as 2, 1 and expected as t1, t2, so the model has to order a block by
    // index number and not by arrival.
    server->answer("artistTracks abba", ArtistTracks{{ArtistAlbum{album("a1", "Arrival"), false, 2}},
                                                     {trackOf("t2", "a1", 2), trackOf("t1", "a1", 1)}});
    auto model = make();
    awaitBlocking(model->load());
    EXPECT_TRUE(model->isArtistConfirmed());
    ASSERT_EQ(model->blocks().size(), 1u);
    EXPECT_EQ(ids(model->blocks()[0].tracks), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(model->selectedArtist()->name, "ABBA");
}

TEST_F(ArtistsBrowserTest, aStoredValueThatIsNotJSONGivesAllAndStaysUntilTheNextChoice)
{
    defaults->setString(ArtistsBrowserModel::lastArtistKey, "{not json");
    auto model = make();
    EXPECT_EQ(model->selection(), Selection::all());
    EXPECT_TRUE(defaults->contains(ArtistsBrowserModel::lastArtistKey));
}

TEST_F(ArtistsBrowserTest, theNewerOfTwoOverlappingArtistListsWinsWhicheverArrivesFirst)
{
    serveAll();
    server->hold("albumArtists");
    auto model = make();
    start(model->load());
    start(model->load());
    // A held call takes the answer in place when it is released. The newest call therefore gets
    // New, and the older one, let go after the swap to Old, brings a late list that must not
    // replace it.
    server->answer("albumArtists", std::vector<Artist>{artist("new", "New")});
    server->releaseNewest("albumArtists");
    ASSERT_TRUE(finished(1));
    server->answer("albumArtists", std::vector<Artist>{artist("old", "Old")});
    server->release("albumArtists");
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(ids(model->artists()), std::vector<std::string>{"new"});
}

TEST_F(ArtistsBrowserTest, anAnswerForAnArtistNoLongerSelectedIsDroppedAndTheHeadingStays)
{
    serveAll();
    server->answer("artistTracks abba",
                   ArtistTracks{{ArtistAlbum{album("a1", "Arrival"), false, 1}}, {trackOf("t1", "a1", 1)}});
    auto model = make();
    awaitBlocking(model->load());
    model->select(Selection::ofArtist(ItemID::jellyfin("abba")));
    ASSERT_TRUE(runEventsUntil([&] { return model->blocksArtist() == ItemID::jellyfin("abba"); }));

    // Holding both artists keeps Blur's request open, and any new one for ABBA after the selection
    // goes back. Blur's answer then arrives while ABBA is selected, which is the stale case.
    server->hold("artistTracks blur");
    server->answer("artistTracks blur",
                   ArtistTracks{{ArtistAlbum{album("b1", "Parklife"), false, 1}}, {trackOf("t9", "b1", 1)}});
    server->hold("artistTracks abba");
    model->select(Selection::ofArtist(ItemID::jellyfin("blur")));
    EXPECT_EQ(model->selectedArtist()->name, "ABBA"); // the previous heading until Blur's blocks land
    model->select(Selection::ofArtist(ItemID::jellyfin("abba")));
    server->release("artistTracks blur");
    settle();
    EXPECT_EQ(model->blocksArtist(), ItemID::jellyfin("abba"));
    EXPECT_EQ(ids(model->blocks()[0].tracks), std::vector<std::string>{"t1"});
    server->release("artistTracks abba");
    settle();
}

TEST_F(ArtistsBrowserTest, anAlbumUnderAllThatIsNotFoundOrEmptyShowsNoBlock)
{
    serveAll();
    auto model = make();
    awaitBlocking(model->load());
    // A missing album ends as ready with no block, not as an error state, yet the error still
    // reaches the handler once.
    server->fail("albumTracks a1", ServerError::notFound());
    model->selectAlbum(ItemID::jellyfin("a1"));
    ASSERT_TRUE(runEventsUntil([&] { return model->soloState() == LoadState::ready; }));
    EXPECT_FALSE(model->soloBlock());
    EXPECT_EQ(*reported, std::vector{ServerError::Kind::notFound});

    server->answer("albumTracks a2", std::vector<Track>{});
    model->selectAlbum(ItemID::jellyfin("a2"));
    ASSERT_TRUE(runEventsUntil([&] { return model->soloState() == LoadState::ready; }));
    EXPECT_FALSE(model->soloBlock());

    server->answer("albumTracks a1", std::vector<Track>{trackOf("t1", "a1", 1)});
    server->stopFailing("albumTracks a1");
    model->selectAlbum(ItemID::jellyfin("a1"));
    ASSERT_TRUE(runEventsUntil([&] { return model->soloBlock().has_value(); }));
    // trackOf() titles the album "Album a1", so "Arrival" has to come from the album list that
    // load() brought.
    EXPECT_EQ(model->soloBlock()->album.album.title, "Arrival"); // the shown album's own record
    EXPECT_EQ(model->visibleBlocks().size(), 1u);
}

TEST_F(ArtistsBrowserTest, aFailedArtistListKeepsWhatIsShown)
{
    serveAll();
    auto model = make();
    server->fail("albumArtists", ServerError::unreachable());
    awaitBlocking(model->load());
    // With no earlier list to keep, the failure sets the state. After a successful load the same
    // call failing leaves the state at ready and both artists in place.
    EXPECT_EQ(model->artistsState(), LoadState::unreachable);
    server->stopFailing("albumArtists");
    awaitBlocking(model->load());
    server->fail("albumArtists", ServerError::other());
    awaitBlocking(model->load());
    EXPECT_EQ(model->artistsState(), LoadState::ready);
    EXPECT_EQ(model->artists().size(), 2u);
}

// The two lists run side by side and need the same length, since the test indexes tracks with the
// position in appearsOnly.
struct SummaryCase {
    std::vector<bool> appearsOnly; // one block per entry
    std::vector<int> tracks;       // tracks of each block
    std::string summary;
};

class ArtistSummaryTest : public ArtistsBrowserTest, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(ArtistSummaryTest, countsAlbumsCompilationsAndSongs)
{
    ArtistTracks answer;
    // The serial runs on across blocks so that no two tracks share an id: 10, 8 and 5 tracks
    // become t0 to t22, the 23 songs of the first case.
    int serial = 0;
    for (std::size_t i = 0; i < GetParam().appearsOnly.size(); ++i) {
        const std::string id = "b" + std::to_string(i);
        answer.albums.push_back(
            ArtistAlbum{album(id, id, {}, 2000 + static_cast<int64_t>(i)), GetParam().appearsOnly[i], std::nullopt});
        for (int t = 0; t < GetParam().tracks[i]; ++t)
            answer.tracks.push_back(trackOf("t" + std::to_string(serial++), id, t + 1));
    }
    server->answer("artistTracks abba", answer);
    auto model = make();
    model->select(Selection::ofArtist(ItemID::jellyfin("abba")));
    ASSERT_TRUE(runEventsUntil([&] { return model->blocksState() == LoadState::ready; }));
    EXPECT_EQ(model->artistSummary(), GetParam().summary);
}

// A count of zero drops its part of the line, except for songs: one compilation alone shows no
// albums part, and an artist with nothing still reads "0 songs".
INSTANTIATE_TEST_SUITE_P(
    Summaries, ArtistSummaryTest,
    ::testing::Values(SummaryCase{{false, false, true}, {10, 8, 5}, "2 albums \u00b7 1 compilation \u00b7 23 songs"},
                      SummaryCase{{true}, {5}, "1 compilation \u00b7 5 songs"}, SummaryCase{{}, {}, "0 songs"}));

TEST_F(ArtistsBrowserTest, aBrowserGoneWhileItsLoadsRunIsNeverTouched)
{
    serveAll();
    server->hold("albumArtists");
    server->hold("albums name");
    auto model = make();
    server->hold("artistTracks abba");
    server->answer("artistTracks abba", ArtistTracks{});
    start(model->load());
    model->select(Selection::ofArtist(ItemID::jellyfin("abba")));
    // The model goes while answers are still held back, so the releases below resume its loads
    // after its destruction. load() must still finish, and nothing may be reported.
    model.reset();
    server->release("albumArtists");
    server->release("albums name");
    server->release("artistTracks abba");
    ASSERT_TRUE(finished(1));
    settle();
    EXPECT_TRUE(reported->empty());
}

} // namespace

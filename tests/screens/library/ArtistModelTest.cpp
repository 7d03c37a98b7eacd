// The artist page's model: a downloaded artist shown at once and refreshed for its top tracks, the
// offline page built from downloaded albums, load and refresh failures, the years text and shuffle.
#include "OstrelScreens/library/artist/ArtistModel.h"
#include "tests/screens/library/DetailFixture.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

using K = ServerError::Kind;

// The name is the same for every id, so tests here tell artists and their details apart by ids,
// albums and tracks, not by name.
Artist artistNamed(const std::string &raw)
{
    Artist artist;
    artist.id = ItemID::jellyfin(raw);
    artist.name = "Miles";
    return artist;
}

// The year stays empty unless given, which stands for an album with no known year and is what the
// years text test relies on.
Album albumFrom(const std::string &raw, std::optional<int64_t> year = std::nullopt)
{
    Album album;
    album.id = ItemID::jellyfin(raw);
    album.year = year;
    return album;
}

// A missing detail gives an empty list, so a comparison fails with a readable difference instead
// of dereferencing an empty optional. It also means that no detail and a detail without albums
// look the same here.
std::vector<std::string> albumIDs(const std::optional<ArtistDetail> &detail)
{
    std::vector<std::string> out;
    if (detail)
        for (const Album &album : detail->albums)
            out.push_back(album.id.rawValue);
    return out;
}

// The stored artist and the served one overlap on purpose: both have albums "a" and "b", while "c"
// and the tracks t7 and t8 exist only in the server's answer. Seeing any of those three shows that
// server data got through.
class ArtistModelTest : public DetailFixture {
protected:
    // Artist "ar" is downloaded with albums "a" (t1 on disk) and "b" (t2 not on disk yet).
    void downloadArtist()
    {
        downloads->artistAlbums["ar"] = {"a", "b"};
        downloads->albums["a"] = {track(1)};
        downloads->albums["b"] = {track(2)};
        // Album "b" has no other track, so with t2 missing it has nothing to play offline and
        // drops out there, while online it is still listed.
        downloads->missing = {"t2"};
        downloads->states["artist:jellyfin:ar"] = DownloadState{DownloadState::Kind::downloaded};
    }
    ArtistDetail served() const
    {
        return ArtistDetail{artistNamed("ar"), {albumFrom("a"), albumFrom("b"), albumFrom("c")}, {track(7), track(8)}};
    }
};

// The load has two stages: the stored copy makes the model ready before the server has replied,
// and the reply then adds only the top tracks.
TEST_F(ArtistModelTest, aDownloadedArtistOnlineShowsItsStoredAlbumsAtOnceThenItsTopTracks)
{
    downloadArtist();
    server->hold("artistDetail ar");
    server->answer("artistDetail ar", served());
    ArtistModel model(artistNamed("ar"), makeLibrary());
    QCoro::Task<void> loading = model.load();
    // The request is still held here, so ready can only come from the store. Top tracks are empty
    // at this point because the store supplies none.
    EXPECT_EQ(model.state(), LoadState::ready);
    EXPECT_EQ(albumIDs(model.detail()), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(model.detail()->topTracks.empty());
    server->release("artistDetail ar");
    awaitBlocking(std::move(loading));
    EXPECT_EQ(ids(model.topTracks()), (std::vector<std::string>{"t7", "t8"}));
    EXPECT_EQ(ids(model.detail()->topTracks), (std::vector<std::string>{"t7", "t8"}));
    // The server's third album does not join the stored copy.
    EXPECT_EQ(albumIDs(model.detail()), (std::vector<std::string>{"a", "b"}));
}

// Offline the second stage is left out altogether, so the top tracks stay empty and no failure has
// to be handled.
TEST_F(ArtistModelTest, aDownloadedArtistOfflineShowsOnlyAlbumsOnDiskWithoutARequest)
{
    downloadArtist();
    downloads->online = false;
    ArtistModel model(artistNamed("ar"), makeLibrary());
    awaitBlocking(model.load());
    EXPECT_EQ(model.state(), LoadState::ready);
    EXPECT_EQ(albumIDs(model.detail()), std::vector<std::string>{"a"});
    EXPECT_TRUE(model.detail()->topTracks.empty());
    EXPECT_TRUE(server->calls().empty());
}

// Clearing the state removes the artist's own download, but the link from the artist to "a" and
// "b" remains, and that is enough to build the page. With nothing missing, both albums are kept,
// unlike the case above.
TEST_F(ArtistModelTest, offlineAnArtistNotDownloadedIsBuiltFromItsDownloadedAlbums)
{
    downloadArtist();
    downloads->states.clear(); // the albums were downloaded on their own
    downloads->missing = {};
    downloads->online = false;
    ArtistModel model(artistNamed("ar"), makeLibrary());
    awaitBlocking(model.load());
    EXPECT_EQ(model.state(), LoadState::ready);
    EXPECT_EQ(albumIDs(model.detail()), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(server->calls().empty());
}

// Being offline does not by itself stop the request. It is skipped when the store can fill the
// page; here the store is empty, so the server is asked and its failure decides the state.
TEST_F(ArtistModelTest, offlineWithNothingDownloadedTheRequestFailsUnreachable)
{
    downloads->online = false;
    server->fail("artistDetail ar", ServerError::unreachable());
    ArtistModel model(artistNamed("ar"), makeLibrary());
    awaitBlocking(model.load());
    EXPECT_EQ(server->calls(), std::vector<std::string>{"artistDetail ar"});
    EXPECT_EQ(reportedKinds(), std::vector<K>{K::unreachable});
    EXPECT_EQ(model.state(), LoadState::unreachable);
}

// A failed refresh is reported but does not change the state, because the stored albums are
// already on show. This differs from a load with nothing stored, where the failure sets the state.
TEST_F(ArtistModelTest, aFailedRefreshIsReportedAndThePageStaysReady)
{
    downloadArtist();
    server->fail("artistDetail ar", ServerError::notFound());
    ArtistModel model(artistNamed("ar"), makeLibrary());
    awaitBlocking(model.load());
    EXPECT_EQ(reportedKinds(), std::vector<K>{K::notFound});
    EXPECT_EQ(model.state(), LoadState::ready);
    EXPECT_EQ(albumIDs(model.detail()), (std::vector<std::string>{"a", "b"}));
}

// Three loads overlap on one held key, and only the newest may change or report anything. The
// first starts without a stored copy; the second and third find one and are waiting only for their
// refresh.
TEST_F(ArtistModelTest, aSecondLoadDropsTheFirstLoadsAnswerAndItsRefresh)
{
    // First load: not downloaded, its server answer held.
    server->hold("artistDetail ar");
    server->answer("artistDetail ar", served());
    ArtistModel model(artistNamed("ar"), makeLibrary());
    QCoro::Task<void> first = model.load();
    // Second load: the artist is downloaded now; its refresh waits on the same held answer.
    downloadArtist();
    QCoro::Task<void> second = model.load();
    server->fail("artistDetail ar", ServerError::unreachable());
    QCoro::Task<void> third = model.load(); // takes the newest number: both answers above are stale
    // One release frees all three requests. Whatever the two older loads receive, they must drop
    // it without a report.
    server->release("artistDetail ar");
    awaitBlocking(std::move(first));
    awaitBlocking(std::move(second));
    awaitBlocking(std::move(third));
    // Had a stale answer been applied, t7 and t8 would be here and album "c" would join the list
    // below.
    EXPECT_TRUE(model.topTracks().empty());
    EXPECT_EQ(albumIDs(model.fetched()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(reportedKinds(), std::vector<K>{K::unreachable}); // the third's refresh only
}

// Without a detail there is nothing to play from, so the call ends quietly and does not load one
// itself.
TEST_F(ArtistModelTest, playNeedsADetail)
{
    ArtistModel model(artistNamed("ar"), makeLibrary());
    awaitBlocking(model.play(0));
    EXPECT_TRUE(server->calls().empty());
}

// Shuffle asks the server for the artist's tracks itself, so it works without a load. An empty
// answer and a failed request both end in a notice, and the later one replaces the earlier.
TEST_F(ArtistModelTest, shufflingAnArtistWithoutTracksSaysSo)
{
    server->answer("scopeTracks artist:ar shuffled 50", std::vector<Track>{});
    ArtistModel model(artistNamed("ar"), makeLibrary());
    awaitBlocking(model.shuffle());
    EXPECT_EQ(model.notice(), std::optional<std::string>("Nothing to play here yet."));
    server->fail("scopeTracks artist:ar shuffled 50", ServerError::unreachable());
    awaitBlocking(model.shuffle());
    EXPECT_EQ(model.notice(), std::optional<std::string>("Can't reach your Jellyfin server."));
}

// Albums without a year are skipped, and the order of the list does not matter: 2003, 1998, 2010
// gives "1998 – 2010". When the smallest and largest are equal, one year is shown alone, and
// without any year there is no text at all, not an empty one.
TEST(ArtistYearsText, spansTheSmallestAndLargestYear)
{
    struct Case {
        std::vector<std::optional<int64_t>> years;
        std::optional<std::string> text;
    };
    for (const Case &c : {Case{{2003, 1998, 2010}, "1998 \u2013 2010"}, Case{{2001, 2001}, "2001"},
                          Case{{std::nullopt, 1975, std::nullopt}, "1975"}, Case{{std::nullopt}, std::nullopt},
                          Case{{}, std::nullopt}}) {
        std::vector<Album> albums;
        // Every album has the same id, so the result must come from the years alone.
        for (const auto &year : c.years)
            albums.push_back(albumFrom("x", year));
        EXPECT_EQ(ArtistModel::yearsText(albums), c.text);
    }
}

} // namespace

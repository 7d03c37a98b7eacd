// The album page's model: a downloaded copy wins over the server (every stored track online, the ones
// on disk offline, no request), the server's detail otherwise, the unreachable fall-back, stale and
// cancelled loads, and the values the page reads.
#include "OstrelScreens/library/album/AlbumModel.h"
#include "OstrelScreens/library/album/AlbumPage.h"
#include "tests/screens/library/DetailFixture.h"

#include <QSignalSpy>

using namespace ostrel;
using namespace ostrel::test;

namespace {

using K = ServerError::Kind;

// Only the id and title are set; every other field keeps its default. Because the title is "Blue"
// unless a test passes another, a title such as "Kept" later shows that the detail came from
// somewhere other than the album handed to the model.
Album albumNamed(const std::string &raw, const std::string &title = "Blue")
{
    Album album;
    album.id = ItemID::jellyfin(raw);
    album.title = title;
    return album;
}

// One row of the table: album, online and serverError are the input, and the remaining fields are
// what the model must show, send and report. The name becomes part of the test's name, so it has
// to be unique and made of characters GoogleTest accepts there.
struct SourceCase {
    const char *name;
    std::string album;
    bool online;
    std::optional<K> serverError; // none: the server answers t5, t6
    std::vector<std::string> tracks;
    std::vector<std::string> calls;
    LoadState state;
    std::vector<K> reports;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// SourceCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SourceCase &c, std::ostream *out)
{
    *out << c.name;
}

class AlbumSourceTest : public DetailFixture, public ::testing::WithParamInterface<SourceCase> {};

// The same store is built for every row, so rows differ only in the album asked for, the online
// flag and the server's reply. Each row checks the request log as well as the tracks, because a
// stored copy that still caused a request would otherwise go unnoticed.
TEST_P(AlbumSourceTest, loadTakesTheDownloadedCopyBeforeTheServer)
{
    const SourceCase &c = GetParam();
    // Album "a" is downloaded with t1 and t2 (t2 not on disk yet); album "b" only through the
    // downloaded artist "ar" (t3); t4 of album "z" is on disk only through the downloaded playlist "p".
    downloads->albums["a"] = {track(1), track(2)};
    // Album "b" gets no such entry: it counts as downloaded only through the artist's state and
    // the artist's album list below.
    downloads->whole.insert("album:jellyfin:a");
    downloads->albums["b"] = {track(3)};
    downloads->artistAlbums["ar"] = {"b"};
    downloads->states["artist:jellyfin:ar"] = DownloadState{DownloadState::Kind::downloaded};
    downloads->playlists["p"] = {track(4)};
    downloads->whole.insert("playlist:jellyfin:p");
    // This is what separates the first two rows: online, "a" shows t1 and t2; offline, t2 is taken
    // out and only t1 is left.
    downloads->missing = {"t2"};
    downloads->online = c.online;
    // The same text scripts the reply and appears in the call log, so it must match the expected
    // entry "albumDetail z" letter for letter.
    const std::string key = "albumDetail " + c.album;
    // Rows for "a" and "b" script a server answer too. If the model wrongly asked the server, t5
    // and t6 would appear instead of the stored tracks.
    if (c.serverError)
        server->fail(key, ServerError(*c.serverError));
    else
        server->answer(key, AlbumDetail{albumNamed(c.album, "From the server"), {track(5), track(6)}});

    AlbumModel model(albumNamed(c.album), makeLibrary());
    awaitBlocking(model.load());
    EXPECT_EQ(ids(model.tracks()), c.tracks);
    EXPECT_EQ(server->calls(), c.calls);
    EXPECT_EQ(model.state(), c.state);
    EXPECT_EQ(reportedKinds(), c.reports);
}

// Album "z" has no stored copy in any row. In its offline row t4 is on disk through the playlist,
// yet the model still sends the request, ends unreachable and shows no tracks, so a single kept
// track must not pass for a downloaded album. The lambda turns each row's name into the test's
// suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlbumSourceTest,
    ::testing::Values(
        SourceCase{"downloadedOnlineShowsEveryStoredTrackWithoutARequest",
                   "a",
                   true,
                   {},
                   {"t1", "t2"},
                   {},
                   LoadState::ready,
                   {}},
        SourceCase{"downloadedOfflineShowsOnlyTheTracksOnDisk", "a", false, {}, {"t1"}, {}, LoadState::ready, {}},
        SourceCase{"anAlbumOfADownloadedArtistShowsItsStoredTracks", "b", true, {}, {"t3"}, {}, LoadState::ready, {}},
        SourceCase{
            "notDownloadedComesFromTheServer", "z", true, {}, {"t5", "t6"}, {"albumDetail z"}, LoadState::ready, {}},
        SourceCase{"offlineATrackKeptThroughAPlaylistMakesNoCopy",
                   "z",
                   false,
                   K::unreachable,
                   {},
                   {"albumDetail z"},
                   LoadState::unreachable,
                   {K::unreachable}},
        SourceCase{
            "anotherErrorFails", "z", true, K::notFound, {}, {"albumDetail z"}, LoadState::failed, {K::notFound}}),
    [](const auto &info) { return std::string(info.param.name); });

// A failed reload moves the state to failed but leaves the last good detail in place, so state and
// tracks have to be read separately: failed does not mean empty.
TEST_F(DetailFixture, anAlbumReloadAnsweredNotFoundKeepsItsTracksAndFails)
{
    server->answer("albumDetail z", AlbumDetail{albumNamed("z"), {track(5), track(6)}});
    AlbumModel model(albumNamed("z"), makeLibrary());
    awaitBlocking(model.load());
    // The failure takes over from the answer scripted earlier for the same key, so the second load
    // gets notFound while the first one got t5 and t6.
    server->fail("albumDetail z", ServerError::notFound());
    awaitBlocking(model.load());
    EXPECT_EQ(model.state(), LoadState::failed);
    EXPECT_EQ(ids(model.tracks()), (std::vector<std::string>{"t5", "t6"}));
    EXPECT_EQ(reportedKinds(), std::vector<K>{K::notFound});
}

// The store is consulted twice: before the request, when it has nothing for "a", and again once
// the server turns out to be unreachable. Only the second look can find the copy, so dropping it
// would leave the page unreachable although the music is there.
TEST_F(DetailFixture, anUnreachableAlbumShowsADownloadThatAppearedWhileTheRequestWasOut)
{
    server->hold("albumDetail a");
    server->fail("albumDetail a", ServerError::unreachable());
    downloads->online = false;
    AlbumModel model(albumNamed("a"), makeLibrary());
    // A QCoro task starts running at the call, so by the next line the load has already passed its
    // first look at the store and waits for the held reply. The task is kept so that it can be
    // awaited after the release.
    QCoro::Task<void> loading = model.load();
    EXPECT_EQ(model.state(), LoadState::loading);
    // The artist download covering it is stored meanwhile (found only through the held tracks).
    downloads->albums["a"] = {track(1)};
    // The title differs from the "Blue" given to the model, which lets the check below tell the
    // stored album from the page's own.
    downloads->savedAlbums["a"] = albumNamed("a", "Kept");
    downloads->missing = {};
    server->release("albumDetail a");
    awaitBlocking(std::move(loading));
    EXPECT_EQ(model.state(), LoadState::ready);
    EXPECT_EQ(model.fetched()->album.title, "Kept");
    // A fallback that finds a copy replaces the error, so the unreachable failure is not reported.
    EXPECT_TRUE(reported.empty());
}

// The two sources hold different tracks, t1 on the server and t2 in the store, so the track shown
// at the end tells which load won. The older load finishes last and still must not overwrite the
// newer one.
TEST_F(DetailFixture, theFirstOfTwoAlbumLoadsIsDroppedEvenWhenItAnswersLast)
{
    server->hold("albumDetail z");
    server->answer("albumDetail z", AlbumDetail{albumNamed("z", "From the server"), {track(1)}});
    AlbumModel model(albumNamed("z"), makeLibrary());
    QCoro::Task<void> first = model.load();
    // The album is downloaded meanwhile: the second load shows the stored copy at once.
    downloads->albums["z"] = {track(2)};
    downloads->whole.insert("album:jellyfin:z");
    // This returns while the server's reply is still held, which it could not do if the second
    // load waited for that request.
    awaitBlocking(model.load());
    server->release("albumDetail z");
    awaitBlocking(std::move(first));
    // An assertion rather than an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(model.fetched());
    EXPECT_EQ(ids(model.fetched()->tracks), std::vector<std::string>{"t2"});
    // Each of the two loads took a number, and the late answer carries 1 while the model is at 2,
    // which is why it is dropped.
    EXPECT_EQ(model.generation(), 2);
}

// The cancel comes before the release, so the failure reaches a load that is already cancelled.
// Such a load leaves the model as it was, which is why the state stays loading instead of becoming
// unreachable; a new load is what would move it on.
TEST_F(DetailFixture, aCancelledAlbumLoadReportsNothing)
{
    server->hold("albumDetail z");
    server->fail("albumDetail z", ServerError::unreachable());
    AlbumModel model(albumNamed("z"), makeLibrary());
    CancelSource page;
    QCoro::Task<void> loading = model.load(page.token());
    page.cancel();
    server->release("albumDetail z");
    awaitBlocking(std::move(loading));
    EXPECT_EQ(model.state(), LoadState::loading);
    EXPECT_TRUE(reported.empty());
}

// Both values depend on the tracks and not on the load state: they are absent before a load, and
// the playlist request is still absent after a successful load that brought no tracks.
TEST_F(DetailFixture, theAlbumsBadgeAndAddToPlaylistRequestNeedTracks)
{
    AlbumModel model(albumNamed("z"), makeLibrary());
    EXPECT_FALSE(model.formatBadge());
    EXPECT_FALSE(model.addToPlaylistRequest());

    server->answer("albumDetail z", AlbumDetail{albumNamed("z"), {}});
    awaitBlocking(model.load());
    EXPECT_FALSE(model.addToPlaylistRequest());

    Track flac = track(1);
    // The badge is built from these values: codec "flac" becomes FLAC, 44100 becomes 44.1 and the
    // bit depth follows as 16, giving "FLAC 44.1 / 16".
    flac.setFormat(AudioFormat{.codec = "flac", .bitDepth = 16, .sampleRate = 44100, .isLossless = true});
    Track aac = track(2);
    aac.setFormat(AudioFormat{.codec = "aac"});
    // Both tracks share one format, so the badge can name it. The same track twice also yields two
    // entries in the request: duplicates are not merged.
    server->answer("albumDetail z", AlbumDetail{albumNamed("z", "Blue"), {flac, flac}});
    awaitBlocking(model.load());
    EXPECT_EQ(model.formatBadgeText(), "FLAC 44.1 / 16");
    const auto request = model.addToPlaylistRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->title, "Blue");
    EXPECT_EQ(request->tracks.size(), 2u);
    // Each call makes a request with a new id, so two requests for the same album can be told
    // apart. A caller that needs a stable id has to keep the request it got.
    EXPECT_NE(model.addToPlaylistRequest()->id, request->id);

    // One differing track is enough to give up the exact format, and the badge then says "Mixed
    // formats".
    server->answer("albumDetail z", AlbumDetail{albumNamed("z"), {flac, aac}});
    awaitBlocking(model.load());
    EXPECT_EQ(model.formatBadgeText(), "Mixed formats");
}

// The edit's mark is laid over the album's own flag, which stays true throughout. When the server
// refuses, the mark goes away and the flag shows through again, so the value runs true, false,
// true.
TEST_F(DetailFixture, theAlbumsFavouriteIsTheEditsMarkOverItsOwnFlag)
{
    Album album = albumNamed("z");
    album.isFavourite = true;
    AlbumModel model(album, makeLibrary());
    EXPECT_TRUE(model.isFavourite());
    server->fail("setFavourite z false", ServerError::unreachable());
    // Holding the reply keeps the edit pending, which leaves room to check the value before the
    // failure arrives.
    server->hold("setFavourite z false");
    QCoro::Task<void> toggling = model.toggleFavourite();
    EXPECT_FALSE(model.isFavourite()); // at once
    server->release("setFavourite z false");
    awaitBlocking(std::move(toggling));
    EXPECT_TRUE(model.isFavourite()); // the server refused
}

// No load comes first: both actions take the id from the album given to the constructor, so they
// work on a page that has no detail yet.
TEST_F(DetailFixture, theAlbumsDownloadActionsNameTheShownAlbum)
{
    AlbumModel model(albumNamed("z"), makeLibrary());
    awaitBlocking(model.download());
    awaitBlocking(model.removeDownload());
    EXPECT_EQ(downloads->requests,
              (std::vector<std::string>{"download album:jellyfin:z", "removeDownload album:jellyfin:z"}));
}

// The page follows a download while it is shown: the status line counts what is done, then gives the
// size on disk, and the shown copy becomes the download's, each as the store tells of the change.
TEST_F(DetailFixture, theAlbumPageFollowsADownloadWhileShown)
{
    server->answer("albumDetail z", AlbumDetail{albumNamed("z"), {track(1), track(2), track(3)}});
    AlbumPage page(albumNamed("z"), makeLibrary());
    awaitBlocking(page.model()->load());
    ASSERT_EQ(page.trackCount(), 3);
    EXPECT_FALSE(page.statusText().contains("download"));
    // The spy is attached after the load, so the counts below cover only the store's two
    // notifications.
    QSignalSpy shown(&page, &AlbumPage::shownChanged);

    downloads->albums["z"] = {track(1), track(2), track(3)};
    downloads->missing = {"t2", "t3"};
    // The figures agree with the store set up above: three tracks with t2 and t3 missing leave one
    // done, hence "downloading 1 of 3".
    downloads->states["album:jellyfin:z"] = DownloadState::downloading(1, 3);
    // The store is changed in full before it notifies, so the page reads one consistent picture
    // and emits shownChanged once.
    downloads->notifyChanged();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(page.statusText().endsWith("downloading 1 of 3")) << page.statusText().toStdString();

    // The server's album is titled "Blue", so this title can only come from the saved copy. No
    // second load is made: the notification alone switches the page over.
    Album kept = albumNamed("z", "Blue (kept)");
    downloads->savedAlbums["z"] = kept;
    downloads->missing.clear();
    downloads->states.erase("album:jellyfin:z");
    downloads->whole.insert("album:jellyfin:z");
    downloads->sizes = {{"t1", 4'000'000}, {"t2", 4'000'000}, {"t3", 4'000'000}};
    downloads->notifyChanged();
    EXPECT_EQ(shown.count(), 2);
    EXPECT_EQ(page.title(), "Blue (kept)");
    // Only the ending is compared, which leaves the figure and its formatting open.
    EXPECT_TRUE(page.statusText().endsWith("MB downloaded")) << page.statusText().toStdString();
}

} // namespace

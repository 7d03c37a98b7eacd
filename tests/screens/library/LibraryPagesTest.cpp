// The library pages' state behind their QML: the album page's texts and its play disc over a real
// Player (fake engine, scripted server), the artists browser's columns, block headings and status line
// over its model, and the links of the category grids' rows.
#include "OstrelPlatform/settings/MemorySettingsStore.h"
#include "OstrelScreens/artists/ArtistsBrowserColumns.h"
#include "OstrelScreens/library/album/AlbumPage.h"
#include "OstrelScreens/library/context/LibraryLinks.h"
#include "OstrelScreens/library/context/LibraryRows.h"
#include "tests/playback/PlayerFixture.h"
#include "tests/screens/library/LibraryModelRig.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Checks the texts and row data that the library pages hand to QML, from pure text functions up to
// models fed by a scripted server. The text tests pass tracks and albums straight in and compare
// the finished string. The page and browser tests script the server's answers first, wait for the
// load to finish and only then read labels, columns or the status line, because what they read
// depends on the loaded lists. The tracks built here and the album helper below share the album id
// "al", which ties them together without further setup.
Track songOf(const std::string &raw, std::optional<double> seconds, std::optional<int64_t> disc = {},
             std::optional<std::string> artist = {})
{
    Track made;
    made.setID(ItemID::jellyfin(raw));
    made.setTitle(raw);
    made.setAlbumID(ItemID::jellyfin("al"));
    made.setDuration(seconds);
    made.setDiscNumber(disc);
    made.setArtist(std::move(artist));
    return made;
}

// Only the year varies; the id matches the album id that songOf gives its tracks, so the two can
// be combined in one page or block.
Album albumOf(std::optional<int64_t> year)
{
    Album made;
    made.id = ItemID::jellyfin("al");
    made.title = "Blue";
    made.year = year;
    return made;
}

// --- the album page's texts --------------------------------------------------------------------------

struct MetaCase {
    const char *name;
    std::optional<int64_t> year;
    // No value means that the detail has not arrived, while an empty list means that it arrived
    // without tracks. The line differs: the first gives the year alone, the second adds "0 songs".
    std::optional<std::vector<Track>> tracks;
    bool tabsShell;
    const char *meta;
};

class AlbumMetaLine : public ::testing::TestWithParam<MetaCase> {};

TEST_P(AlbumMetaLine, joinsWhatIsKnown)
{
    // The tracks go in as a pointer that is null before the detail arrives. It points into the
    // test parameter, which outlives the call.
    EXPECT_EQ(AlbumPageTexts::metaLine(albumOf(GetParam().year), GetParam().tracks ? &*GetParam().tracks : nullptr,
                                       GetParam().tabsShell),
              QString::fromUtf8(GetParam().meta));
}

// Twelve tracks of 240 seconds make 2880 seconds, which the desktop line shows as 48 min.
const std::vector<Track> twelve = [] {
    std::vector<Track> tracks;
    for (int i = 0; i < 12; ++i)
        tracks.push_back(songOf("t" + std::to_string(i), 240));
    return tracks;
}();

// The last argument turns each case's name into part of the test's name, where GoogleTest accepts
// only letters, digits and underscores and needs each name to be unique. A new case must keep to
// that.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlbumMetaLine,
    ::testing::Values(MetaCase{"beforeTheDetailOnlyTheYear", 2019, std::nullopt, false, "2019"},
                      MetaCase{"withoutAYearBeforeTheDetailNothing", std::nullopt, std::nullopt, false, ""},
                      MetaCase{"onTheDesktopSongsAndDuration", 2019, twelve, false, "2019 · 12 songs · 48 min"},
                      MetaCase{"inTheTabsShellTracksAlone", 2019, twelve, true, "2019 · 12 tracks"},
                      MetaCase{"oneSongWithoutDuration", std::nullopt, std::vector{songOf("a", std::nullopt)}, false,
                               "1 song"},
                      MetaCase{"noTracksCountZero", 2001, std::vector<Track>{}, false, "2001 · 0 songs"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AlbumPageTextsTest, theFooterCountsDiscsFromTwoAndTheDownloadWhileItRunsOrWhyItStopped)
{
    // Three tracks of 600 seconds give 30 min, and the disc numbers 1, 2 and 2 count as two discs.
    // The pairs further down are all on disc 1, so their texts have no disc part.
    const std::vector<Track> twoDiscs{songOf("a", 600, 1), songOf("b", 600, 2), songOf("c", 600, 2)};
    EXPECT_EQ(AlbumPageTexts::statusText(twoDiscs, DownloadState{}, std::nullopt),
              QString::fromUtf8("3 songs · 30 min · 2 discs"));
    EXPECT_EQ(AlbumPageTexts::statusText({songOf("a", 600, 1), songOf("b", 600, 1)}, DownloadState::downloading(1, 2),
                                         int64_t(5000000)),
              QString::fromUtf8("2 songs · 20 min · downloading 1 of 2"))
        << "the progress wins over the size";
    // The third argument marks the download as stopped. With no free space passed along, the text
    // can only say that the disk is full.
    EXPECT_EQ(AlbumPageTexts::statusText({songOf("a", 600, 1), songOf("b", 600, 1)},
                                         DownloadState::downloading(1, 2, true), int64_t(5000000)),
              QString::fromUtf8("2 songs · 20 min · download stopped at 1 of 2: the disk is full"));
    // The fourth argument is the free space in bytes: 19 << 20 is 19 × 1,048,576 = 19,922,944,
    // shown as 19 MB. Passing it replaces the plain reason with the one that names the reserve.
    EXPECT_EQ(AlbumPageTexts::statusText({songOf("a", 600, 1), songOf("b", 600, 1)},
                                         DownloadState::downloading(1, 2, true, int64_t(19) << 20), int64_t(5000000)),
              QString::fromUtf8("2 songs · 20 min · download stopped at 1 of 2: Ostrel keeps 256 MB free on this "
                                "disk, and 19 MB is free now"));
}

TEST(AlbumPageTextsTest, severalArtistsCountAMissingArtistAsOneOfItsOwn)
{
    EXPECT_FALSE(AlbumPageTexts::hasSeveralArtists({songOf("a", 1, {}, "X"), songOf("b", 1, {}, "X")}));
    // Two tracks without an artist count as the same one, so an album with no artist tags at all
    // does not look like a mixed one.
    EXPECT_FALSE(AlbumPageTexts::hasSeveralArtists({songOf("a", 1), songOf("b", 1)}));
    EXPECT_TRUE(AlbumPageTexts::hasSeveralArtists({songOf("a", 1, {}, "X"), songOf("b", 1)}));
    EXPECT_TRUE(AlbumPageTexts::hasSeveralArtists({songOf("a", 1, {}, "X"), songOf("b", 1, {}, "Y")}));
}

// --- the album page's play disc over a real Player -------------------------------------------------------

class AlbumPageDisc : public PlayerFixture {
protected:
    void SetUp() override
    {
        // The player has to exist first, because the context below takes a raw pointer to it.
        makePlayer();
        library = LibraryContext::make(
            {.server = server, .player = player.get(), .downloads = nullptr, .watch = nullptr, .onServerError = {}});
    }
    // A page of album "al" whose detail lists tracks t1 and t2 of the fixture.
    std::unique_ptr<AlbumPage> openPage()
    {
        serve(album(2));
        // The fixture's tracks are copied and moved to album "al", so that the detail's tracks
        // name the album the page is opened for.
        std::vector<Track> tracks = album(2);
        for (Track &t : tracks)
            t.setAlbumID(ItemID::jellyfin("al"));
        // The answer must be scripted before the load below, which asks for this album's detail.
        server->answer("albumDetail al", AlbumDetail{albumOf(1959), tracks});
        auto page = std::make_unique<AlbumPage>(albumOf(1959), library);
        // Waiting here means that a test gets a page whose tracks are already known, so a press on
        // the disc has something to queue.
        awaitBlocking(page->model()->load());
        return page;
    }

    LibraryContext library;
};

TEST_F(AlbumPageDisc, playStartsTheAlbumFromItsFirstTrackThenPausesAndResumesIt)
{
    auto page = openPage();
    // The spy is attached after the page has loaded, so only changes from the test's own steps are
    // counted.
    QSignalSpy told(page.get(), &AlbumPage::playStateChanged);
    EXPECT_EQ(page->discLabel(), "Play");

    page->playPressed();
    // Starting playback runs asynchronously; the queue is read only after the pending work has
    // settled.
    settle();
    ASSERT_EQ(queueTitles(), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(player->currentIndex(), std::optional<int64_t>(0));
    // The test sets the fake engine's state by hand, and the label follows the state the engine
    // reports rather than the press itself.
    engine->setState(AudioEngineState::playing);
    EXPECT_EQ(page->discLabel(), "Pause");
    EXPECT_EQ(page->discSymbol(), "pause.fill");
    EXPECT_GT(told.count(), 0) << "the disc is told when the player moves";

    page->playPressed();
    settle();
    EXPECT_EQ(engine->commands().back(), "pause") << "pressed while playing, it pauses without restarting";
    // The album is still the one in the player, so a paused engine gives Resume and not Play.
    engine->setState(AudioEngineState::paused);
    EXPECT_EQ(page->discLabel(), "Resume");
    EXPECT_EQ(page->discSymbol(), "play.fill");
}

TEST_F(AlbumPageDisc, anotherAlbumPlayingLeavesTheDiscOnPlay)
{
    auto page = openPage();
    // The queue holds tracks, but nothing in its context says that they come from this page's
    // album. The disc must not claim them, even while the engine is playing.
    play(album(2)); // the fixture's context has no subject
    engine->setState(AudioEngineState::playing);
    EXPECT_EQ(page->playState(), 0);
    EXPECT_EQ(page->discLabel(), "Play");
}

// --- the artists browser's columns ----------------------------------------------------------------------

class ArtistsBrowserColumnsTest : public LibraryModelRig {
protected:
    void SetUp() override
    {
        // The model is built before it is handed to the columns, which are given plain pointers to
        // it and to the compilation list.
        model = std::make_unique<ArtistsBrowserModel>(context, &compilations, defaults);
        columns.setModel(model.get());
        columns.setCompilations(&compilations);
    }
    void serveAll(std::vector<Album> compilationAlbums = {})
    {
        // Answers are matched by the request's text, so the compilations and the full album list
        // are scripted apart although both begin with "albums name".
        server->answer("albums name compilations", std::move(compilationAlbums));
        server->answer("albumArtists", std::vector<Artist>{artist("abba", "ABBA"), artist("blur", "Blur", "Blur!")});
        server->answer("albums name", std::vector<Album>{album("a1", "Arrival", "ABBA", 1976), album("v1", "Hits")});
    }
    // The columns are fetched anew on each call, so a test sees the state of that moment. Column 0
    // lists the artists and column 1 the albums.
    QVariantMap column(int index) const { return columns.columns().at(index).toMap(); }

    // An in-memory store made anew for each test, so no setting carries over from one test to the
    // next.
    std::shared_ptr<MemorySettingsStore> defaults = std::make_shared<MemorySettingsStore>();
    CompilationList compilations{context};
    std::unique_ptr<ArtistsBrowserModel> model;
    // Declared last and so destroyed first, while the model and the compilation list it was given
    // are still there.
    ArtistsBrowserColumns columns;
};

TEST_F(ArtistsBrowserColumnsTest, theAllRowsCountOnceTheListsAreReadyAndCompilationsArePinnedOnlyWhenThereAreSome)
{
    EXPECT_EQ(column(0).value("allTitle"), "All") << "while the first artist list loads";
    EXPECT_EQ(column(1).value("allTitle"), "All");

    serveAll();
    awaitBlocking(model->load());
    // The count joins the title only after the load; before it the row reads just "All", as
    // checked above.
    EXPECT_EQ(column(0).value("allTitle"), "All (2 artists)");
    EXPECT_EQ(column(1).value("allTitle"), "All (2 albums)");
    EXPECT_TRUE(column(0).value("pinned").toList().isEmpty()) << "no compilations: no Compilations row";
    const QVariantMap blur = column(0).value("items").toList().at(1).toMap();
    EXPECT_EQ(blur.value("id"), "jellyfin:blur");
    // The key is the third value given to the scripted artist, "Blur!", and not the displayed name
    // "Blur".
    EXPECT_EQ(blur.value("key"), "Blur!");
    EXPECT_EQ(column(1).value("items").toList().at(0).toMap().value("detail"), "1976");
    EXPECT_EQ(columns.statusText(), "2 albums");
}

TEST_F(ArtistsBrowserColumnsTest, aCompilationAlbumGivesTheCompilationsRowAndIsListedFirstUnderAll)
{
    // The album v1 is in both answers: here among the compilations and, from the helper, in the
    // full album list. That overlap is what marks its row as listed first.
    serveAll({album("v1", "Hits", "Various Artists")});
    awaitBlocking(model->load());
    const QVariantList pinned = column(0).value("pinned").toList();
    ASSERT_EQ(pinned.size(), 1);
    EXPECT_EQ(pinned.at(0).toMap().value("id"), "ostrel.compilations");
    EXPECT_EQ(pinned.at(0).toMap().value("title"), "Compilations");
    // Starting from false makes the test fail also when the row for v1 is missing altogether.
    bool hitsFirst = false;
    for (const QVariant &item : column(1).value("items").toList())
        if (item.toMap().value("id") == "jellyfin:v1")
            hitsFirst = item.toMap().value("isListedFirst").toBool();
    EXPECT_TRUE(hitsFirst);
}

TEST_F(ArtistsBrowserColumnsTest, aPickSelectsTheRowsArtistAndAnUnknownIdChangesNothing)
{
    serveAll();
    awaitBlocking(model->load());
    // An id that is in no row is ignored, so the selection stays on all artists instead of
    // becoming empty.
    columns.choose(0, "jellyfin:nobody");
    EXPECT_EQ(model->selection(), ArtistsBrowserModel::Selection::all());

    Track t1;
    t1.setID(ItemID::jellyfin("t1"));
    t1.setTitle("Fernando");
    t1.setAlbumID(ItemID::jellyfin("a1"));
    t1.setDuration(250);
    // One track lies on the artist's own album and one on an album where the artist only takes
    // part, which gives two blocks. The numbers 10 and 20 are the albums' full track counts.
    server->answer("artistTracks abba",
                   ArtistTracks{{ArtistAlbum{album("a1", "Arrival", "ABBA", 1976), false, 10},
                                 ArtistAlbum{album("v1", "Hits", "Various Artists", 1990), true, 20}},
                                {t1, [] {
                                     Track t2;
                                     t2.setID(ItemID::jellyfin("t2"));
                                     t2.setAlbumID(ItemID::jellyfin("v1"));
                                     return t2;
                                 }()}});
    columns.choose(0, "jellyfin:abba");
    ASSERT_EQ(model->selection(), ArtistsBrowserModel::Selection::ofArtist(ItemID::jellyfin("abba")));
    // The pick returns before the artist's tracks are there, so events are run until both blocks
    // exist, for at most ten seconds.
    ASSERT_TRUE(runEventsUntil([&] { return model->blocks().size() == 2; }, std::chrono::seconds(10)));
    EXPECT_EQ(column(0).value("selection"), "jellyfin:abba");
    const QVariantList albums = column(1).value("items").toList();
    ASSERT_EQ(albums.size(), 2);
    EXPECT_EQ(albums.at(1).toMap().value("detail"), QString::fromUtf8("Compilation · 1990"));
    // Only the first track has a duration: 250 seconds are 4 minutes and 10 seconds, shown as 4
    // min. The second still counts as a song.
    EXPECT_EQ(columns.statusText(), QString::fromUtf8("2 songs · 4 min · 2 albums"));

    columns.choose(1, "jellyfin:v1");
    EXPECT_EQ(model->albumFilter(), std::optional(ItemID::jellyfin("v1"))) << "narrowed without a request";
    EXPECT_EQ(columns.blocks().size(), 1);
    // An empty id stands for the All row: it clears the album filter and brings the other block
    // back.
    columns.choose(1, "");
    EXPECT_EQ(model->albumFilter(), std::nullopt);
}

// The album's track count matters only when the artist merely takes part. The first case passes 12
// and still reads "2 songs", while the third passes 20 and reads "2 of 20 songs".
struct MetasCase {
    const char *name;
    bool appearsOnly;
    std::optional<int64_t> albumTrackCount;
    std::optional<int64_t> year;
    QStringList metas;
};

class BlockMetas : public ::testing::TestWithParam<MetasCase> {};

TEST_P(BlockMetas, areLongestFirst)
{
    Album album = albumOf(GetParam().year);
    album.artist = "Various Artists";
    // Two songs with 300 seconds between them, since the second has no duration. That is where the
    // "5 min" in the expected texts comes from.
    const ArtistAlbumBlock block{ArtistAlbum{album, GetParam().appearsOnly, GetParam().albumTrackCount},
                                 {songOf("a", 300), songOf("b", std::nullopt)}};
    // The list has three entries in each case, so a short text is repeated instead of left out:
    // without a year the first two are the same.
    EXPECT_EQ(ArtistsBrowserTexts::blockMetas(block), GetParam().metas);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockMetas,
    ::testing::Values(
        MetasCase{"ownAlbum",
                  false,
                  12,
                  1976,
                  {QString::fromUtf8("1976 · 2 songs · 5 min"), QString::fromUtf8("2 songs · 5 min"), "2 songs"}},
        MetasCase{"ownAlbumWithoutYear",
                  false,
                  std::nullopt,
                  std::nullopt,
                  {QString::fromUtf8("2 songs · 5 min"), QString::fromUtf8("2 songs · 5 min"), "2 songs"}},
        MetasCase{"takesPartWithTheAlbumsCount",
                  true,
                  20,
                  1990,
                  {QString::fromUtf8("Various Artists · 1990 · 2 of 20 songs"),
                   QString::fromUtf8("1990 · 2 of 20 songs"), "2 of 20 songs"}},
        MetasCase{"takesPartWithoutCount",
                  true,
                  std::nullopt,
                  std::nullopt,
                  {QString::fromUtf8("Various Artists · 2 songs"), "2 songs", "2 songs"}}),
    [](const auto &info) { return std::string(info.param.name); });

// --- the grids' links ----------------------------------------------------------------------------------------

TEST(LibraryLinksTest, aRowOpensItsPageAndNamesItsCollection)
{
    LibraryRows<Album> albums;
    albums.setValues({albumOf(1959)});
    LibraryNavigator navigator;
    LibraryLinks::open(&navigator, &albums, 0);
    ASSERT_EQ(navigator.depth(), 1);
    EXPECT_EQ(navigator.path()[0], LibraryRoute::album(albumOf(1959)));
    // The list has one row, so index 1 is just past its end.
    LibraryLinks::open(&navigator, &albums, 1);
    LibraryLinks::open(nullptr, &albums, 0);
    EXPECT_EQ(navigator.depth(), 1) << "a row outside the list, or no navigator, opens nothing";

    const QString reference = LibraryLinks::reference(&albums, 0);
    // The reference is JSON text. It is decoded before the comparison, so the test does not depend
    // on the order or spacing of its fields.
    EXPECT_EQ(decodeJson<CollectionRef>(reference.toStdString()), CollectionRef::album(albumOf(1959)));
    LibraryRows<Genre> genres;
    genres.setValues({Genre{ItemID::jellyfin("g"), "Jazz", 3, {}}});
    EXPECT_EQ(LibraryLinks::reference(&genres, 0), "") << "a genre is no collection to queue";
    EXPECT_EQ(LibraryLinks::countText(1, "track"), "1 track");
}

TEST(LibraryLinksTest, theTracksStatusSumsTheDurationsTheTracksHave)
{
    LibraryRows<Track> tracks;
    // An empty list gives no text at all, not "0 songs".
    EXPECT_EQ(LibraryLinks::tracksStatus(&tracks), "");
    tracks.setValues({songOf("a", 200), songOf("b", 100), songOf("c", std::nullopt)});
    // 200 + 100 = 300 seconds, or 5 min; the third track has no duration and adds to the song
    // count alone.
    EXPECT_EQ(LibraryLinks::tracksStatus(&tracks), QString::fromUtf8("3 songs · 5 min"));
}

} // namespace
} // namespace ostrel::test

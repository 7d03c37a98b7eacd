// The session model moves the window between tabs and pages, and the menu state follows it: a session
// over a real Player (fake engine, scripted server) with the account's library context.
#include "OstrelScreens/session/SessionModel.h"
#include "OstrelScreens/session/OstrelMenuState.h"
#include "OstrelScreens/settings/RemoteSettingsModel.h"
#include "OstrelStore/artwork/ArtworkDiskCache.h"
#include "tests/playback/PlayerFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// The title is derived from the ID, so two calls with the same text build equal albums. Tests rely
// on this when they compare a path with a freshly made route: albumNamed("a1") has ID a1 and title
// "Album a1" each time.
Album albumNamed(const std::string &raw)
{
    Album album;
    album.id = ItemID::jellyfin(raw);
    album.title = "Album " + raw;
    return album;
}

Artist artistNamed(const std::string &raw)
{
    Artist artist;
    artist.id = ItemID::jellyfin(raw);
    artist.name = "Artist " + raw;
    return artist;
}

Playlist playlistNamed(const std::string &raw)
{
    Playlist playlist;
    playlist.id = ItemID::jellyfin(raw);
    playlist.name = "Playlist " + raw;
    return playlist;
}

// Adds a session and a menu state to the player fixture. A test that needs a playing queue starts
// it first, then calls makeSession(), then attaches the menu. remote and artworkCache are
// initialised while the fixture is constructed, before SetUp() runs, so defaults and folder must
// be usable by then.
class SessionModelTest : public PlayerFixture {
protected:
    // Can be called again after session.reset() to stand for a relaunch: the new session gets the
    // same server, defaults and player, so whatever carries over has come through those.
    void makeSession()
    {
        // An existing player is kept, so that an album started before this call is still the one
        // the session finds.
        if (!player)
            makePlayer();
        // Planted before the session is constructed; its absence afterwards shows that the session
        // removed it, not that it was never there.
        defaults->setString("lastCover", "cover");
        SessionModel::Setup setup;
        setup.server = server;
        setup.defaults = defaults;
        setup.account.userName = "ada";
        // The setup takes plain pointers to remote, artworkCache and the player, so the fixture
        // has to keep all three alive for as long as the session exists.
        setup.remoteSettings = &remote;
        setup.artworkCache = &artworkCache;
        setup.library = LibraryContext::make({.server = server, .player = player.get()});
        session = std::make_unique<SessionModel>(std::move(setup));
    }

    // Goes from the outside in: the menu lets go of the session, then the session ends, and only
    // then does the base fixture take down its own parts. The session's library context was given
    // the player as a bare pointer, so the session must not outlast it.
    void TearDown() override
    {
        menu.attach(nullptr);
        session.reset();
        PlayerFixture::TearDown();
    }

    // Reads through the current session, so it needs a live one, and its result must not be kept
    // across session.reset().
    const std::vector<LibraryRoute> &libraryPath() { return session->libraryNavigator()->path(); }

    // The order of these members matters: destruction runs in reverse, so the session goes before
    // the settings model and the artwork cache it points to.
    RemoteSettingsModel remote{defaults};
    ArtworkDiskCache artworkCache{ArtworkDiskCache::Setup{.directory = folder.path() + "/art", .pruneAtStart = false}};
    std::unique_ptr<SessionModel> session;
    OstrelMenuState menu;
};

TEST_F(SessionModelTest, aNewSessionStartsOnHomeAndForgetsTheLastCover)
{
    makeSession();
    EXPECT_EQ(session->tab(), SessionTab::home);
    EXPECT_FALSE(defaults->value("lastCover"));
    EXPECT_EQ(session->settings()->userName(), QStringLiteral("ada"));
}

TEST_F(SessionModelTest, columnLayoutsAreKeptInTheSettingsAndOutliveTheSession)
{
    makeSession();
    // The width of 90 belongs to the time column, which is not in the column list, so the
    // comparisons also check that the width of an unlisted column is kept.
    const StoredColumns layout{std::vector{TrackColumn::number, TrackColumn::title}, {{TrackColumn::time, 90}}};
    session->columnLayouts()->save(layout, TrackTableKind::album);
    EXPECT_EQ(StoredColumns::load(TrackTableKind::album, *defaults), layout) << "written to the settings store";
    EXPECT_FALSE(session->columnLayouts()->load(TrackTableKind::playlist)) << "each kind has its own layout";

    // The next session (a relaunch) finds it.
    session.reset();
    makeSession();
    EXPECT_EQ(session->columnLayouts()->load(TrackTableKind::album), layout);
}

TEST_F(SessionModelTest, openingAnAlbumFromTheSettingsTabGoesToTheLibraryTab)
{
    makeSession();
    session->select(SessionTab::settings);
    session->open(LibraryRoute::album(albumNamed("a1")));
    EXPECT_EQ(session->tab(), SessionTab::library);
    EXPECT_EQ(libraryPath(), std::vector{LibraryRoute::album(albumNamed("a1"))});

    // On another tab a route goes onto that tab's own stack; Now Playing stays open.
    session->select(SessionTab::home);
    session->nowPlaying()->open();
    session->open(LibraryRoute::album(albumNamed("a2")));
    EXPECT_EQ(session->homeNavigator()->path(), std::vector{LibraryRoute::album(albumNamed("a2"))});
    // Still the single a1 entry from the first half: a2 went onto the home stack alone and was not
    // added here as well.
    EXPECT_EQ(libraryPath().size(), 1u);
    EXPECT_TRUE(session->nowPlaying()->isOpen());
}

TEST_F(SessionModelTest, anArtistIsBrowsedInTheLibraryWithTheRailsSectionPage)
{
    makeSession();
    // The path expected in each layout: empty with the sidebar, while the rail needs the artists
    // section as a page of its own.
    const struct {
        bool isRail;
        std::vector<LibraryRoute> path;
    } cases[] = {
        {false, {}},
        {true, {LibraryRoute::category(LibraryCategory::artists)}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.isRail ? "rail" : "sidebar");
        session->select(SessionTab::home);
        // Every value set here differs from the one expected below (genres, a leftover album page,
        // Now Playing open), so the checks cannot pass on the starting state or on what the
        // previous row left.
        session->libraryNavigator()->setSelected(LibraryCategory::genres);
        session->libraryNavigator()->setPath({LibraryRoute::album(albumNamed("a1"))});
        session->libraryNavigator()->setIsRail(row.isRail);
        session->nowPlaying()->open();
        server->answer("artistTracks r1", ArtistTracks{});
        // A page of the home tab asks its navigator, which hands the artist to the session.
        session->homeNavigator()->open(LibraryRoute::browseArtist(artistNamed("r1")));
        EXPECT_EQ(session->tab(), SessionTab::library);
        EXPECT_EQ(session->libraryNavigator()->selected(), LibraryCategory::artists);
        EXPECT_EQ(libraryPath(), row.path);
        EXPECT_TRUE(session->homeNavigator()->path().empty());
        EXPECT_FALSE(session->nowPlaying()->isOpen());
    }
}

TEST_F(SessionModelTest, anArtistAskedFromAPushedPageIsBrowsedAboveItSoBackReturnsThere)
{
    makeSession();
    const LibraryRoute album = LibraryRoute::album(albumNamed("a1"));
    const LibraryRoute browser = LibraryRoute::category(LibraryCategory::artists);
    server->answer("artistTracks r1", ArtistTracks{});
    for (const SessionTab tab : {SessionTab::home, SessionTab::library, SessionTab::search}) {
        session->select(tab);
        LibraryNavigator *here = tab == SessionTab::home     ? session->homeNavigator()
                                 : tab == SessionTab::search ? session->searchNavigator()
                                                             : session->libraryNavigator();
        session->libraryNavigator()->setSelected(LibraryCategory::albums);
        // The page already on the stack makes the difference: with an empty home stack the same
        // request moves to the library tab, as the test above shows, but over {album} it stays on
        // this tab and pushes the browser.
        here->setPath({album});
        here->open(LibraryRoute::browseArtist(artistNamed("r1")));
        EXPECT_EQ(session->tab(), tab);
        EXPECT_EQ(here->path(), (std::vector{album, browser}));
        EXPECT_EQ(session->libraryNavigator()->selected(), LibraryCategory::albums) << "the section under stays";
        EXPECT_EQ(session->libraryModel()->artistsBrowser()->selection(),
                  ArtistsBrowserModel::Selection::ofArtist(ItemID::jellyfin("r1")));
        // Asked again from the browser itself, nothing more is pushed.
        here->open(LibraryRoute::browseArtist(artistNamed("r1")));
        EXPECT_EQ(here->path(), (std::vector{album, browser}));
        // One entry is left: {album, browser} becomes {album}.
        here->popTo(1);
        EXPECT_EQ(here->path(), std::vector{album}) << "Back returns to the album";
    }
}

TEST_F(SessionModelTest, showingSearchClosesNowPlayingEmptiesTheSearchStackAndAsksForTheField)
{
    makeSession();
    session->searchNavigator()->setPath({LibraryRoute::album(albumNamed("a1"))});
    session->nowPlaying()->open();
    // Gives Now Playing a page of its own first, so that the empty path checked below is the work
    // of showSearch().
    session->nowPlaying()->setPath({QStringLiteral("queue")});
    QSignalSpy focus(session.get(), &SessionModel::searchFocusRequestChanged);
    session->showSearch();
    EXPECT_FALSE(session->nowPlaying()->isOpen());
    EXPECT_TRUE(session->nowPlaying()->path().isEmpty()) << "a closed Now Playing reopens on its root";
    EXPECT_EQ(session->tab(), SessionTab::search);
    EXPECT_TRUE(session->searchNavigator()->path().empty());
    EXPECT_TRUE(session->searchFocusRequest());
    // The request is still set from the first call and nothing has cleared it, so this call
    // changes nothing and the count stays at 1.
    session->showSearch();
    EXPECT_EQ(focus.count(), 1) << "told only when the request changes";
}

TEST_F(SessionModelTest, aSectionOrAPlaylistReplacesTheLibraryStack)
{
    makeSession();
    QSignalSpy tabs(session.get(), &SessionModel::tabChanged);
    session->showPlaylist(playlistNamed("p1"));
    // The second playlist replaces the first instead of stacking on it, so the path is {p2}. The
    // library tab already shows by then, which is why tabChanged is counted once for two calls.
    session->showPlaylist(playlistNamed("p2"));
    EXPECT_EQ(libraryPath(), std::vector{LibraryRoute::playlist(playlistNamed("p2"))});
    EXPECT_EQ(session->libraryNavigator()->selected(), LibraryCategory::playlists);
    EXPECT_EQ(session->selectedPlaylistIDText(), QStringLiteral("p2"));
    EXPECT_EQ(tabs.count(), 1);

    session->select(SessionTab::home);
    EXPECT_EQ(session->selectedPlaylistIDText(), QString()) << "highlighted only while the library shows";

    // Called from the home tab with p2 still on the library stack, so it has to switch the tab,
    // change the section and empty the path.
    session->showCategory(LibraryCategory::genres);
    EXPECT_TRUE(libraryPath().empty());
    EXPECT_EQ(session->libraryNavigator()->selected(), LibraryCategory::genres);
    EXPECT_EQ(session->tab(), SessionTab::library);
}

TEST_F(SessionModelTest, aNewPlaylistOpensInTheLibraryOnceTheServerMadeIt)
{
    makeSession();
    // The scripted call carries the trimmed name: "  Road trip \n" below must reach the server as
    // "Road trip" to get this answer.
    server->answer("createPlaylist Road trip", playlistNamed("p9"));
    session->select(SessionTab::search);
    awaitBlocking(session->newPlaylist("  Road trip \n"));
    EXPECT_EQ(session->tab(), SessionTab::library);
    EXPECT_EQ(libraryPath(), std::vector{LibraryRoute::playlist(playlistNamed("p9"))});
    EXPECT_EQ(session->edits()->playlistsRevision(), 1) << "every playlist list reloads";

    // A blank name asks nothing; a playlist the sidebar does not list is not opened.
    session->select(SessionTab::home);
    // Home is selected first because a created or opened playlist would move to the library tab;
    // staying on home shows that neither call did.
    awaitBlocking(session->newPlaylist("   "));
    session->openPlaylist(ItemID::jellyfin("elsewhere"));
    EXPECT_EQ(session->tab(), SessionTab::home);
}

TEST_F(SessionModelTest, aNewSearchTextReturnsTheSearchTabToItsRoot)
{
    makeSession();
    session->searchNavigator()->setPath({LibraryRoute::album(albumNamed("a1"))});
    session->setSearchText(QStringLiteral("kind of"));
    EXPECT_TRUE(session->searchNavigator()->path().empty());
    EXPECT_EQ(session->search()->queryText(), QStringLiteral("kind of"));

    // The page is put back because the first text emptied the stack; only then can the empty text
    // show that it leaves the stack alone.
    session->searchNavigator()->setPath({LibraryRoute::album(albumNamed("a1"))});
    session->setSearchText(QString());
    EXPECT_EQ(session->searchNavigator()->path().size(), 1u) << "clearing the field keeps the page";
}

TEST_F(SessionModelTest, theRouteHandlerOfNowPlayingDoesNothingOnceTheSessionIsGone)
{
    makeSession();
    // A copy of the handler, so it can still be called after the session and its Now Playing model
    // are destroyed. The call before the reset proves that the copy works; the one after it must
    // notice that the session has gone.
    const auto route = session->nowPlaying()->route;
    session->select(SessionTab::settings);
    route(LibraryRoute::album(albumNamed("a1")));
    EXPECT_EQ(session->tab(), SessionTab::library);
    session.reset();
    route(LibraryRoute::album(albumNamed("a2"))); // no crash, nothing to do
}

// makeSession() is not called, so the menu is never attached and the session pointer stays null
// through TearDown() too.
TEST_F(SessionModelTest, withoutASessionEveryMenuItemIsOff)
{
    EXPECT_FALSE(menu.enablesSessionItems());
    EXPECT_FALSE(menu.enablesNowPlaying());
    EXPECT_FALSE(menu.enablesPlayPause());
    EXPECT_FALSE(menu.enablesPrevious());
    EXPECT_FALSE(menu.enablesNext());
    EXPECT_FALSE(menu.enablesTrackItems());
    menu.select(QStringLiteral("settings")); // does nothing, and does not crash
    menu.playPause();
}

TEST_F(SessionModelTest, whileTypingOnlyPlayPreviousAndNextAreOff)
{
    // Comes before makeSession(), which then keeps this player. With three tracks and the first
    // one current there is a next entry, so Next is enabled.
    startAlbum(3);
    makeSession();
    menu.attach(session.get());
    EXPECT_TRUE(menu.enablesPlayPause());
    EXPECT_TRUE(menu.enablesNext());
    EXPECT_TRUE(menu.enablesPrevious()) << "a current entry, even the first";

    QSignalSpy published(&menu, &OstrelMenuState::snapshotChanged);
    session->setTextEditing(true);
    // At least one, since the test does not fix how many times a single change is published.
    EXPECT_GE(published.count(), 1);
    EXPECT_FALSE(menu.enablesPlayPause());
    EXPECT_FALSE(menu.enablesPrevious());
    EXPECT_FALSE(menu.enablesNext());
    EXPECT_TRUE(menu.enablesSessionItems());
    EXPECT_TRUE(menu.enablesNowPlaying());
    EXPECT_TRUE(menu.enablesTrackItems());

    session->setTextEditing(false);
    menu.toggleShuffle();
    EXPECT_TRUE(menu.isShuffled()) << "the snapshot follows the player";
    menu.toggleNowPlaying();
    EXPECT_TRUE(session->nowPlaying()->isOpen());
    menu.select(QStringLiteral("settings"));
    EXPECT_FALSE(session->nowPlaying()->isOpen()) << "choosing a tab closes Now Playing";
    EXPECT_EQ(session->tab(), SessionTab::settings);

    menu.attach(nullptr);
    EXPECT_FALSE(menu.enablesTrackItems());
    // The session is still alive here and takes the change; only its link to the menu is gone.
    session->setTextEditing(true); // a detached session no longer reaches the menu
    EXPECT_FALSE(menu.isTyping());
}

TEST_F(SessionModelTest, theMenuEmptiesWhenItsSessionGoesWithoutADetach)
{
    startAlbum(2);
    makeSession();
    menu.attach(session.get());
    EXPECT_TRUE(menu.enablesTrackItems());
    // No attach(nullptr) comes first, so the menu has to notice the destruction by itself.
    // TearDown() later detaches a menu whose session no longer exists, which must work as well.
    session.reset();
    EXPECT_FALSE(menu.enablesSessionItems());
    menu.next();
}

} // namespace
} // namespace ostrel::test

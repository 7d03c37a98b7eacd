// The library's sections, routes and navigation stacks, and the downloaded-only switch.
#include "OstrelScreens/library/context/DownloadedOnly.h"
#include "OstrelScreens/library/context/LibraryNavigator.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <unordered_set>

using namespace ostrel;

namespace {

// Drives the navigator through its public calls and checks the path, the selection and how often
// each signal fires. Routes and categories are tested first as plain values, for equality, hashing
// and raw text, because the navigator tests compare whole paths by those same rules. The navigator
// tests share a fixture whose signal spies are attached before a test's first call, so a count is
// the total since the navigator was made. Expected counts and depths therefore depend on the order
// of the calls above them, and a call added in the middle shifts the numbers after it.
Artist artistNamed(const std::string &raw, const std::string &name)
{
    Artist artist;
    artist.id = ItemID::jellyfin(raw);
    artist.name = name;
    return artist;
}

TEST(LibraryCategoryTest, eightSectionsWithTheirTitlesReadBackFromTheirRawValues)
{
    std::vector<std::string> titles;
    for (const LibraryCategory category : allLibraryCategories) {
        titles.push_back(libraryCategoryTitle(category));
        // The lookup returns an optional, so a raw value it cannot read back fails here as well as
        // one that comes back as another category.
        EXPECT_EQ(libraryCategory(rawValue(category)), category);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Artists", "Albums", "Compilations", "Soundtracks", "Playlists",
                                                "Genres", "Folders", "Favourites"}));
    // The lookup matches exactly: a title, another letter case, the singular, a leading space and
    // the empty string all give no category, so nothing is trimmed or case-folded first.
    for (const char *text : {"Albums", "ALBUMS", "album", " albums", ""})
        EXPECT_FALSE(libraryCategory(text).has_value()) << text;
}

TEST(LibraryRouteTest, routesAreEqualByCaseAndPayload)
{
    const Artist nina = artistNamed("n", "Nina");
    Artist renamed = nina;
    // Only the name differs while the id stays "n", so the case built on this artist shows that
    // route equality looks past the id.
    renamed.name = "Nina Simone";
    Album album;
    album.id = ItemID::jellyfin("n");
    struct Case {
        const char *name;
        LibraryRoute a;
        LibraryRoute b;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"the same category", LibraryRoute::category(LibraryCategory::albums),
         LibraryRoute::category(LibraryCategory::albums), true},
        {"another category", LibraryRoute::category(LibraryCategory::albums),
         LibraryRoute::category(LibraryCategory::artists), false},
        {"the same artist", LibraryRoute::artist(nina), LibraryRoute::artist(nina), true},
        {"the artist with a changed field", LibraryRoute::artist(nina), LibraryRoute::artist(renamed), false},
        {"an artist page and the browser request", LibraryRoute::artist(nina), LibraryRoute::browseArtist(nina), false},
        {"an album of the same id", LibraryRoute::artist(nina), LibraryRoute::album(album), false},
        {"two bare routes of one case", LibraryRoute::mixes(), LibraryRoute::mixes(), true},
        {"two bare routes of two cases", LibraryRoute::homeAlbums(), LibraryRoute::homePlaylists(), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        if (c.equal) {
            // Equal routes must hash alike or an unordered set would fail to find them. Unequal
            // routes are not compared by hash here, since a collision between them would be legal.
            EXPECT_EQ(hashOf(c.a), hashOf(c.b)) << c.name;
        }
    }
    // Every case hashes apart from the others, so a set of routes keeps each.
    const std::unordered_set<LibraryRoute> routes = {
        LibraryRoute::category(LibraryCategory::artists),
        LibraryRoute::genre(Genre::make(ItemID::jellyfin("n"), "Jazz")),
        LibraryRoute::folder(MusicFolder{ItemID::jellyfin("n"), "Music"}),
        LibraryRoute::artist(nina),
        LibraryRoute::browseArtist(nina),
        LibraryRoute::album(album),
        LibraryRoute::playlist(Playlist{ItemID::jellyfin("n"), "Mix"}),
        LibraryRoute::mixes(),
        LibraryRoute::recentlyPlayed(),
        LibraryRoute::onThisDay(),
        LibraryRoute::homeAlbums(),
        LibraryRoute::homePlaylists(),
    };
    // The set drops a route only if it equals one already inside, so 12 means that no two of the
    // seven routes with a payload and the five bare ones are equal, although six of them carry the
    // raw id "n".
    EXPECT_EQ(routes.size(), 12u);
    EXPECT_EQ(LibraryRoute::recentlyPlayed().kind(), LibraryRoute::Kind::recentlyPlayed);
    EXPECT_EQ(LibraryRoute::recentlyPlayed().kindName(), "recentlyPlayed");
}

// The navigator is declared before the spies because they connect to it while they are
// constructed, and members are built in the order of declaration. Each test gets a fresh fixture,
// so both counts start at 0.
class LibraryNavigatorTest : public ::testing::Test {
protected:
    LibraryNavigator navigator;
    QSignalSpy paths{&navigator, &LibraryNavigator::pathChanged};
    QSignalSpy selections{&navigator, &LibraryNavigator::selectedChanged};
};

TEST_F(LibraryNavigatorTest, startsOnArtistsWithAnEmptyPath)
{
    EXPECT_TRUE(navigator.path().empty());
    EXPECT_EQ(navigator.selected(), LibraryCategory::artists);
    EXPECT_FALSE(navigator.isRail());
    EXPECT_FALSE(navigator.browseArtist());
}

TEST_F(LibraryNavigatorTest, showingACategoryTwiceTellsOnlyOnce)
{
    navigator.showCategory(LibraryCategory::albums);
    navigator.showCategory(LibraryCategory::albums);
    EXPECT_EQ(navigator.path(), (std::vector<LibraryRoute>{LibraryRoute::category(LibraryCategory::albums)}));
    EXPECT_EQ(navigator.selected(), LibraryCategory::albums);
    EXPECT_EQ(paths.count(), 1);
    EXPECT_EQ(selections.count(), 1);
    // From deeper in the stack the path goes back to the category alone.
    navigator.open(LibraryRoute::mixes());
    navigator.showCategory(LibraryCategory::albums);
    EXPECT_EQ(navigator.depth(), 1);
    // The first show is signal 1, the repeated show adds none, opening the mixes is 2 and going
    // back to the category alone is 3. The selection was albums throughout the last two steps, so
    // its own count stays at 1.
    EXPECT_EQ(paths.count(), 3);
    EXPECT_EQ(selections.count(), 1);
}

TEST_F(LibraryNavigatorTest, openingPushesEvenAnEqualRoute)
{
    navigator.open(LibraryRoute::mixes());
    navigator.open(LibraryRoute::mixes());
    EXPECT_EQ(navigator.depth(), 2);
    EXPECT_EQ(paths.count(), 2);
    EXPECT_EQ(navigator.routeKind(1), "mixes");
    // With two routes the valid indexes are 0 and 1; an index past the end gives an empty text
    // instead of failing.
    EXPECT_EQ(navigator.routeKind(2), "");
}

TEST_F(LibraryNavigatorTest, anArtistForTheBrowserGoesToTheHandlerElseOpensTheArtistPage)
{
    const Artist nina = artistNamed("n", "Nina");
    navigator.open(LibraryRoute::browseArtist(nina));
    // Without a handler the browser request is turned into a plain artist route before it is
    // pushed, so the path holds the artist page and not the request itself.
    EXPECT_EQ(navigator.path().back(), LibraryRoute::artist(nina));
    EXPECT_EQ(paths.count(), 1);

    std::vector<std::string> browsed;
    navigator.setBrowseArtist([&](const Artist &artist) { browsed.push_back(artist.name); });
    // With a handler set, the same route is delivered to it and the path stays as it was: depth
    // and signal count are both still 1 from the first open.
    navigator.open(LibraryRoute::browseArtist(nina));
    EXPECT_EQ(browsed, (std::vector<std::string>{"Nina"}));
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(paths.count(), 1);
}

TEST_F(LibraryNavigatorTest, equalWritesTellNobody)
{
    QSignalSpy rails(&navigator, &LibraryNavigator::isRailChanged);
    navigator.setIsRail(false);
    navigator.setSelected(LibraryCategory::artists);
    navigator.setPath({});
    navigator.setSelectedText("Albums"); // not a raw value: ignored
    // The sum is 0 only if each of the three signals stayed silent, since a count cannot be
    // negative.
    EXPECT_EQ(rails.count() + selections.count() + paths.count(), 0);
    navigator.setIsRail(true);
    navigator.setSelectedText("albums");
    EXPECT_EQ(rails.count(), 1);
    EXPECT_EQ(navigator.selectedText(), "albums");
}

TEST_F(LibraryNavigatorTest, theViewPopsBackToADepth)
{
    navigator.showCategory(LibraryCategory::genres);
    navigator.open(LibraryRoute::mixes());
    navigator.open(LibraryRoute::onThisDay());
    navigator.popTo(3); // not below the depth: nothing
    navigator.popTo(-1);
    // The three signals come from the show and the two opens, so both calls to popTo above were
    // ignored without a signal.
    EXPECT_EQ(paths.count(), 3);
    // The argument is the number of routes to keep. Two routes go at once, yet the path signal
    // fires a single time, from 3 to 4.
    navigator.popTo(1);
    EXPECT_EQ(navigator.path(), (std::vector<LibraryRoute>{LibraryRoute::category(LibraryCategory::genres)}));
    EXPECT_EQ(paths.count(), 4);
}

TEST_F(LibraryNavigatorTest, forwardRetracesTheStepsBackUntilARouteIsOpened)
{
    navigator.showCategory(LibraryCategory::genres);
    navigator.open(LibraryRoute::mixes());
    navigator.open(LibraryRoute::onThisDay());
    navigator.goForward(); // nothing was dropped yet
    EXPECT_EQ(navigator.depth(), 3);
    EXPECT_FALSE(navigator.canGoForward());

    // Two routes are dropped together but come back one by one, the one nearest the remaining path
    // first: mixes at index 1, then onThisDay at index 2.
    navigator.popTo(1);
    EXPECT_TRUE(navigator.canGoForward());
    navigator.goForward();
    EXPECT_EQ(navigator.routeKind(1), "mixes");
    navigator.goForward();
    EXPECT_EQ(navigator.routeKind(2), "onThisDay");
    EXPECT_FALSE(navigator.canGoForward());

    // A route opened after a step back (or a new path) forgets the way forward.
    navigator.popTo(2);
    // The path is genres and mixes here, with onThisDay still ahead. Opening another route must
    // discard it, or forward would put back a page that did not follow this one.
    navigator.open(LibraryRoute::recentlyPlayed());
    EXPECT_FALSE(navigator.canGoForward());
    // This leaves mixes and recentlyPlayed ahead, so the category shown next has something to
    // forget.
    navigator.popTo(1);
    navigator.showCategory(LibraryCategory::albums);
    EXPECT_FALSE(navigator.canGoForward());
    // With nothing ahead the call does nothing, and the depth stays 1.
    navigator.goForward();
    EXPECT_EQ(navigator.depth(), 1);
}

// A playlist's editing entry chosen on a tile opens its page with the action: the page at that index
// takes it once; another page, a later take, or a page opened plainly afterwards gets none.
TEST_F(LibraryNavigatorTest, anActionOpenedWithARouteIsTakenOnceByItsPage)
{
    // A playlist in the form QML hands over: the id is itself a map of kind and raw value.
    const QVariant road = QVariantMap{{"id", QVariantMap{{"kind", "jellyfin"}, {"rawValue", "p1"}}}, {"name", "Road"}};
    EXPECT_FALSE(navigator.openRouteFor("nothing", road, "rename"));
    EXPECT_EQ(navigator.depth(), 0);
    ASSERT_TRUE(navigator.openRouteFor("playlist", road, "rename"));
    EXPECT_EQ(navigator.routeKind(0), "playlist");
    // Asking at the wrong index gives nothing and does not use the action up, so the page at index
    // 0 can still take it.
    EXPECT_EQ(navigator.takeAction(1), "");
    EXPECT_EQ(navigator.takeAction(0), "rename");
    EXPECT_EQ(navigator.takeAction(0), "");

    ASSERT_TRUE(navigator.openRouteFor("playlist", road, "delete"));
    ASSERT_TRUE(navigator.openRoute("playlist", road));
    // The stack now has three playlist pages. The delete action belonged to index 1 and was never
    // taken; opening index 2 without an action dropped it, so neither page gets it.
    EXPECT_EQ(navigator.takeAction(1), "");
    EXPECT_EQ(navigator.takeAction(2), "");
}

TEST(DownloadedOnlyTest, startsOffAndTellsOnlyChanges)
{
    DownloadedOnly downloadedOnly;
    QSignalSpy changes(&downloadedOnly, &DownloadedOnly::isOnChanged);
    EXPECT_FALSE(downloadedOnly.isOn());
    downloadedOnly.setOn(false);
    downloadedOnly.setOn(true);
    downloadedOnly.setOn(true);
    EXPECT_TRUE(downloadedOnly.isOn());
    // Of the three writes only the second changes the value: off to off and on to on are silent.
    EXPECT_EQ(changes.count(), 1);
}

} // namespace

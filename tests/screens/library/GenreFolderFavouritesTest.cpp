// The favourites, genres, genre and folder models: which answer applies when loads overlap, what a
// failure reports, and what is fetched only once.
#include "OstrelScreens/library/favourites/FavouritesModel.h"
#include "OstrelScreens/library/folders/FolderModel.h"
#include "OstrelScreens/library/genres/GenreModel.h"
#include "OstrelScreens/library/genres/GenresModel.h"
#include "tests/screens/library/LibraryModelRig.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// The id is the one field set, so comparing whole Favourites tells which scripted answer the model
// applied.
Favourites favouriteArtist(const std::string &raw)
{
    Favourites favourites;
    Artist artist;
    artist.id = ItemID::jellyfin(raw);
    favourites.artists = {artist};
    return favourites;
}

MusicFolder folder(const std::string &raw, const std::string &name)
{
    MusicFolder made;
    made.id = ItemID::jellyfin(raw);
    made.name = name;
    return made;
}

class FavouritesModelTest : public LibraryModelRig {
protected:
    // Built from the rig's context, which exists by then because the base class is constructed
    // first.
    FavouritesModel model{context};
};

// Both loads are under way before an answer is scripted, so each held call gets what is scripted
// when it is let go. The second load is released first and receives "new"; the first is released
// last and receives "old", which must not replace it. Two calls show that the second load did not
// join the first.
TEST_F(FavouritesModelTest, everyLoadAsksAndTheOlderAnswerArrivingLastIsDropped)
{
    server->hold("favouriteItems");
    start(model.load());
    start(model.load());
    server->answer("favouriteItems", favouriteArtist("new"));
    server->releaseNewest("favouriteItems");
    ASSERT_TRUE(finished(1));
    server->answer("favouriteItems", favouriteArtist("old"));
    server->release("favouriteItems");
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(model.favourites(), favouriteArtist("new"));
    EXPECT_EQ(server->callCount("favouriteItems"), 2u);
}

// The overlap is the same, but the late first load fails. The lists from the second load are
// already newer, so the state stays ready and the error does not reach the reporting callback.
TEST_F(FavouritesModelTest, anOlderFailureAfterANewerSuccessReportsNothing)
{
    server->hold("favouriteItems");
    start(model.load());
    start(model.load());
    server->answer("favouriteItems", favouriteArtist("new"));
    server->releaseNewest("favouriteItems");
    ASSERT_TRUE(finished(1));
    server->fail("favouriteItems", ServerError::unreachable());
    server->release("favouriteItems");
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(model.state(), LoadState::ready);
    EXPECT_TRUE(reported->empty());
}

// A failed load must not make older ones outdated. The second load fails first and the state turns
// unreachable; the first load's answer is then still the best one there is, so it is applied and
// the state becomes ready.
TEST_F(FavouritesModelTest, aNewerFailureFirstStillLetsTheOlderAnswerApply)
{
    server->hold("favouriteItems");
    start(model.load());
    start(model.load());
    server->fail("favouriteItems", ServerError::unreachable());
    server->releaseNewest("favouriteItems");
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(model.state(), LoadState::unreachable);
    // Without this the older call, still held, would fail as well when it is released.
    server->stopFailing("favouriteItems");
    server->answer("favouriteItems", favouriteArtist("old"));
    server->release("favouriteItems");
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(model.state(), LoadState::ready);
    EXPECT_EQ(model.favourites(), favouriteArtist("old"));
}

TEST_F(FavouritesModelTest, aReloadAfterAFailureShowsLoadingAndAfterReadyKeepsTheLists)
{
    server->fail("favouriteItems", ServerError::other());
    start(model.load());
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(model.state(), LoadState::failed);
    server->stopFailing("favouriteItems");
    // Holding the call keeps the second load waiting, so the state in between can be read. After a
    // failure there are no lists to keep, hence loading.
    server->hold("favouriteItems");
    server->answer("favouriteItems", favouriteArtist("a"));
    start(model.load());
    EXPECT_EQ(model.state(), LoadState::loading);
    server->release("favouriteItems");
    ASSERT_TRUE(finished(2));

    // Held again for the third load. This time the lists of the second load are on show, so the
    // state stays ready and "a" remains until the empty answer replaces it. An empty answer is a
    // result like another, not a reason to keep the old lists.
    server->hold("favouriteItems");
    server->answer("favouriteItems", Favourites{});
    start(model.load());
    EXPECT_EQ(model.state(), LoadState::ready);
    EXPECT_EQ(model.favourites(), favouriteArtist("a"));
    server->release("favouriteItems");
    ASSERT_TRUE(finished(3));
    EXPECT_EQ(model.favourites(), Favourites{});
}

// Three loads make two calls: the failed one, and one for the pair after it. A failure must not
// count as fetched, or the list could not recover.
TEST_F(LibraryModelRig, genresAreFetchedOnceButAskedAgainAfterAFailure)
{
    GenresModel genres(context);
    server->fail("genres", ServerError::unreachable());
    start(genres.load());
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(genres.state(), LoadState::unreachable);
    server->stopFailing("genres");
    server->answer("genres", std::vector<Genre>{Genre::make(ItemID::jellyfin("g1"), "Rock")});
    start(genres.load());
    start(genres.load());
    ASSERT_TRUE(finished(3));
    EXPECT_EQ(genres.state(), LoadState::ready);
    EXPECT_EQ(genres.genres().size(), 1u);
    EXPECT_EQ(server->callCount("genres"), 2u);
}

// Here the second load's answer is an empty list, and it still counts as an answer: the first
// load's later error leaves the state ready and goes unreported.
TEST_F(LibraryModelRig, anOlderGenresErrorAfterTheNewerAnswerIsNotReported)
{
    GenresModel genres(context);
    server->hold("genres");
    start(genres.load());
    start(genres.load());
    server->answer("genres", std::vector<Genre>{});
    server->releaseNewest("genres");
    ASSERT_TRUE(finished(1));
    server->fail("genres", ServerError::other());
    server->release("genres");
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(genres.state(), LoadState::ready);
    EXPECT_TRUE(reported->empty());
}

// A folder of nullopt stands for the root. The server lists Music before Audiobooks, and the index
// maps each first letter to the id of its folder: A to "a", M to "m". The second load finds the
// contents already there, so the call count stays 1.
TEST_F(LibraryModelRig, theRootFolderListsTheLibrariesWithALetterIndex)
{
    FolderModel root(std::nullopt, context);
    EXPECT_EQ(root.title(), "Folders");
    server->answer("folderContents root", FolderContents{{folder("m", "Music"), folder("a", "Audiobooks")}, {}});
    start(root.load());
    ASSERT_TRUE(finished(1));
    const std::map<std::string, ItemID> letters{{"A", ItemID::jellyfin("a")}, {"M", ItemID::jellyfin("m")}};
    EXPECT_EQ(root.index(), letters);
    start(root.load());
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(server->callCount("folderContents root"), 1u);
}

// One track is enough to rule the index out, even beside a subfolder as in "f". The result is
// nullopt, not an empty map.
TEST_F(LibraryModelRig, aFolderWithTracksHasNoLetterIndex)
{
    Track track;
    track.setID(ItemID::jellyfin("t1"));
    FolderModel mixed(folder("f", "Rock"), context);
    EXPECT_EQ(mixed.title(), "Rock");
    server->answer("folderContents f", FolderContents{{folder("s", "Singles")}, {track}});
    start(mixed.load());
    FolderModel tracksOnly(folder("g", "Jazz"), context);
    server->answer("folderContents g", FolderContents{{}, {track}});
    start(tracksOnly.load());
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(mixed.index(), std::nullopt);
    EXPECT_EQ(tracksOnly.index(), std::nullopt);
    EXPECT_EQ(tracksOnly.tracks().size(), 1u);
}

// An empty artist list is not kept as fetched, so the first two loads both ask. The third load
// asks and gets "r", and the fourth has artists already: four loads, three calls. The calls name
// the members g1 and g2, not the genre's own id g.
TEST_F(LibraryModelRig, aGenreWithoutAlbumArtistsAsksOnEveryLoad)
{
    GenreModel genre(context, Genre::make(ItemID::jellyfin("g"), "Ambient", 3,
                                          std::vector{ItemID::jellyfin("g1"), ItemID::jellyfin("g2")}));
    server->answer("albumArtistsInGenre g1,g2", std::vector<Artist>{});
    start(genre.load());
    start(genre.load());
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(server->callCount("albumArtistsInGenre g1,g2"), 2u);
    server->answer("albumArtistsInGenre g1,g2", std::vector<Artist>{artist("r", "Eno")});
    start(genre.load());
    start(genre.load());
    ASSERT_TRUE(finished(4));
    EXPECT_EQ(server->callCount("albumArtistsInGenre g1,g2"), 3u);
    EXPECT_EQ(ids(genre.artists()), std::vector<std::string>{"r"});
    // Its albums are the genre's members' albums.
    server->answer("albums name genre:g1,g2", std::vector<Album>{album("a", "Apollo")});
    start(genre.albums()->load());
    // The count runs over the whole test: four loads of the genre and one of its albums.
    ASSERT_TRUE(finished(5));
    EXPECT_EQ(ids(genre.albums()->albums()), std::vector<std::string>{"a"});
}

} // namespace

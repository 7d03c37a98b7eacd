// The search model: what a query sends, which answer applies, and what a failure keeps.
#include "OstrelScreens/library/search/SearchModel.h"
#include "tests/screens/library/LibraryModelRig.h"

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Sets a query on a SearchModel, starts searches and checks which answer ends up in the results.
// Setting the query sends nothing; search() sends the trimmed text, which the fake server sees as
// a key such as "search abba 12". Holding a key leaves a request out while a newer query, a cancel
// or the end of the model overtakes it. start() does not wait, and finished(n) waits until n
// searches in all have ended, so a test must count each search it began, dropped ones and that of
// showAbba() included.
SearchResults found(const std::string &title)
{
    SearchResults results;
    Album album;
    album.id = ItemID::jellyfin(title);
    album.title = title;
    results.albums = {album};
    return results;
}

class SearchModelTest : public LibraryModelRig {
protected:
    // Shows the results of "abba".
    void showAbba()
    {
        server->answer("search abba 12", found("Arrival"));
        model->setQuery("abba");
        start(model->search());
        // The running count is raised here, so a test that calls this first goes on from 1: its
        // own next search is number 2.
        ASSERT_TRUE(finished(++started));
    }

    // Held by pointer so that a test can destroy the model while a search is still out.
    std::unique_ptr<SearchModel> model = std::make_unique<SearchModel>(context);
    int started = 0;
};

class BlankQueryTest : public SearchModelTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(BlankQueryTest, clearsTheResultsSendsNothingAndDropsTheAnswerStillOut)
{
    showAbba();
    server->hold("search queen 12");
    server->answer("search queen 12", found("Jazz"));
    model->setQuery("queen");
    start(model->search());
    model->setQuery(GetParam());
    // Searching a blank query sends nothing but still makes the earlier request stale, so the
    // answer released below is dropped.
    start(model->search());
    server->release("search queen 12");
    // One search from showAbba() and two from here, so three in all; the blank one counts too.
    ASSERT_TRUE(finished(started + 2));

    EXPECT_TRUE(model->results().isEmpty());
    EXPECT_EQ(model->state(), LoadState::ready);
    EXPECT_EQ(server->calls(), (std::vector<std::string>{"search abba 12", "search queen 12"}));
}

// The last value is a Unicode space outside ASCII, so trimming must know more than blanks, tabs
// and line breaks.
INSTANTIATE_TEST_SUITE_P(Queries, BlankQueryTest, ::testing::Values("", "   ", " \n\t\r\n ", "\u2003"));

TEST_F(SearchModelTest, theTrimmedTextIsSentAndTypingAloneSearchesNothing)
{
    server->answer("search abba 12", found("Arrival"));
    model->setQuery("  abba \n");
    EXPECT_TRUE(server->calls().empty());
    start(model->search());
    ASSERT_TRUE(finished(1));
    EXPECT_EQ(server->calls(), std::vector<std::string>{"search abba 12"});
    EXPECT_EQ(model->results(), found("Arrival"));
}

TEST_F(SearchModelTest, shownResultsStayWithTheirStateUntilTheNextAnswerReplacesThem)
{
    server->hold("search abba 12");
    server->answer("search abba 12", found("Arrival"));
    model->setQuery("abba");
    start(model->search());
    EXPECT_EQ(model->state(), LoadState::loading); // nothing shown yet
    server->release("search abba 12");
    ASSERT_TRUE(finished(1));

    server->hold("search abbey 12");
    server->answer("search abbey 12", found("Abbey Road"));
    model->setQuery("abbey");
    start(model->search());
    // With results on screen the state stays ready while the next search runs; loading is for a
    // page that has nothing to show yet.
    EXPECT_EQ(model->state(), LoadState::ready);
    EXPECT_EQ(model->results(), found("Arrival"));
    server->release("search abbey 12");
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(model->results(), found("Abbey Road"));
}

TEST(SearchSummaryTest, tellsHowManyOfEachKindWereFoundLeavingOutKindsWithNone)
{
    SearchResults results;
    EXPECT_EQ(SearchModel::summaryOf(results), "");
    // Just the sizes matter, so default-made items will do.
    results.albums.resize(2);
    results.tracks.resize(5);
    EXPECT_EQ(SearchModel::summaryOf(results), "2 albums, 5 songs");
    results.artists.resize(1);
    results.tracks.resize(1);
    results.playlists.resize(12);
    // The order is fixed as artists, albums, songs, playlists, whichever was filled first, and a
    // count of 1 takes the singular.
    EXPECT_EQ(SearchModel::summaryOf(results), "1 artist, 2 albums, 1 song, 12 playlists");
}

TEST_F(SearchModelTest, anOlderAnswerIsDroppedEvenWhenTheNewerSearchFails)
{
    server->hold("search abba 12");
    server->answer("search abba 12", found("Arrival"));
    model->setQuery("abba");
    start(model->search());
    server->fail("search abbey 12", ServerError::unreachable());
    model->setQuery("abbey");
    start(model->search());
    // The newer search ends first, with its failure, while the older one is still held.
    ASSERT_TRUE(finished(1));
    server->release("search abba 12");
    ASSERT_TRUE(finished(2));

    // The older answer is good, but it belongs to "abba" while the query is "abbey". The failure
    // of the newer search does not bring it back.
    EXPECT_TRUE(model->results().isEmpty());
    EXPECT_EQ(model->state(), LoadState::unreachable);
    EXPECT_EQ(*reported, std::vector{ServerError::Kind::unreachable});
}

TEST_F(SearchModelTest, theSearchPageRaisingTheGenerationDropsTheAnswerOut)
{
    server->hold("search abba 12");
    server->answer("search abba 12", found("Arrival"));
    model->setQuery("abba");
    start(model->search());
    // Raising the generation is enough to make the request stale; no second search is needed.
    model->raiseGeneration(); // the query changed; the page waits before it searches again
    server->release("search abba 12");
    ASSERT_TRUE(finished(1));
    EXPECT_TRUE(model->results().isEmpty());
}

struct FailureCase {
    const char *name;
    ServerError::Kind error;
    // An unreachable server has a state of its own, while the other kinds tested here share
    // failed.
    LoadState state;
};

class SearchFailureTest : public SearchModelTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SearchFailureTest, keepsTheResultsShownAndReportsTheError)
{
    showAbba();
    server->fail("search abbey 12", ServerError(GetParam().error));
    model->setQuery("abbey");
    start(model->search());
    ASSERT_TRUE(finished(2));
    // The old results stay on screen, and the state alone tells that the last search failed.
    EXPECT_EQ(model->results(), found("Arrival"));
    EXPECT_EQ(model->state(), GetParam().state);
    EXPECT_EQ(*reported, std::vector{GetParam().error});
}

INSTANTIATE_TEST_SUITE_P(
    Errors, SearchFailureTest,
    ::testing::Values(FailureCase{"unreachable", ServerError::Kind::unreachable, LoadState::unreachable},
                      FailureCase{"unauthorized", ServerError::Kind::unauthorized, LoadState::failed},
                      FailureCase{"other", ServerError::Kind::other, LoadState::failed}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SearchModelTest, aCancelledSearchsFailureChangesNothing)
{
    showAbba();
    server->hold("search abbey 12");
    server->fail("search abbey 12", ServerError::unreachable());
    model->setQuery("abbey");
    CancelSource source;
    start(model->search(source.token()));
    source.cancel();
    // The key is never released: the cancel by itself ends the held search, and its failure
    // touches neither the state nor the reports.
    ASSERT_TRUE(finished(2));
    EXPECT_EQ(model->state(), LoadState::ready);
    EXPECT_TRUE(reported->empty());
}

TEST_F(SearchModelTest, aModelGoneWhileItsSearchRunsIsNeverTouched)
{
    server->hold("search abba 12");
    server->fail("search abba 12", ServerError::unreachable());
    model->setQuery("abba");
    start(model->search());
    // The search is still waiting on the server, so its task outlives the model and must not reach
    // back into it.
    model.reset();
    server->release("search abba 12");
    // The search still runs to its end and is counted, but with the model gone its error is not
    // reported.
    ASSERT_TRUE(finished(1));
    EXPECT_TRUE(reported->empty());
}

} // namespace

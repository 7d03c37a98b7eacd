// The account's edits: optimistic favourite marks and late failures, the revisions, the notice and how
// long it stays.
#include "OstrelScreens/library/context/LibraryEdits.h"
#include "OstrelScreens/library/context/EditNoticeTimer.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/RunEventsUntil.h"
#include "tests/support/ScriptedMusicServer.h"

#include "OstrelPlatform/async/TaskScope.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Drives LibraryEdits, and the timer that clears its notice, against a scripted server, checking
// marks, notice, revisions and reported errors. The tests that need an answer to come late hold a
// call by its text, such as "setFavourite x true" for item x and the new value, start the change
// in the scope, look at the state, then release or cancel it. They run the event loop until the
// scope's active count falls to the number of changes still held. The fixture's signal spies count
// notifications, so a write that changes nothing shows up as a missing signal.
const ItemID x = ItemID::jellyfin("x");

// Lets a test read the result of a change started in the scope, where nothing awaits it. Item and
// token are taken by value, so the suspended coroutine owns them; edits and out are plain pointers
// and must outlive the task. An out of nullopt stands for success and also for a failure that was
// overtaken.
QCoro::Task<void> markInto(LibraryEdits *edits, ItemID item, bool on, std::optional<ServerError> *out,
                           CancelToken token)
{
    *out = co_await edits->setFavourite(std::move(item), on, std::move(token));
}

class LibraryEditsTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedMusicServer> server = std::make_shared<ScriptedMusicServer>();
    std::vector<ServerError> reported;
    // The handler writes to reported, so reported is declared first and outlives edits. The spies
    // and the scope come after edits and are destroyed before it.
    LibraryEdits edits{server, [this](const ServerError &error) { reported.push_back(error); }};
    QSignalSpy marks{&edits, &LibraryEdits::marksChanged};
    QSignalSpy notices{&edits, &LibraryEdits::noticeChanged};
    QSignalSpy revisions{&edits, &LibraryEdits::revisionChanged};
    TaskScope scope;
};

TEST_F(LibraryEditsTest, aToggleMarksAtOnceBeforeTheServerAnswers)
{
    server->hold("setFavourite x true");
    server->succeed("setFavourite x true");
    // The false is the item's own flag, so the toggle asks for true, which is the call held above.
    scope.start(edits.toggleFavourite(x, false, scope.token()));
    EXPECT_TRUE(edits.isFavourite(x, false));
    EXPECT_TRUE(edits.favourite("x", false));
    EXPECT_EQ(marks.count(), 1);
    EXPECT_EQ(edits.favouritesRevision(), 0);
    server->release("setFavourite x true");
    ASSERT_TRUE(runEventsUntil([&] { return scope.activeCount() == 0; }));
    // Success keeps the mark and raises the favourites revision once.
    EXPECT_TRUE(edits.isFavourite(x, false));
    EXPECT_EQ(edits.favouritesRevision(), 1);
    // Still 1: the mark was written when the change started, and success does not write it again.
    EXPECT_EQ(marks.count(), 1);
    EXPECT_EQ(edits.tokens().at(x), 1);
    EXPECT_TRUE(reported.empty());
}

TEST_F(LibraryEditsTest, aFailedChangeTakesItsMarkBackAndSaysWhy)
{
    struct Case {
        ServerError error;
        const char *notice;
    };
    for (const Case &c : {Case{ServerError::unreachable(), "Can't reach your Jellyfin server."},
                          Case{ServerError::notFound(), "Something went wrong. Try again."}}) {
        // A new object for each case, so the mark, notice and revision of the first failure cannot
        // carry into the second. The fixture's spies do not watch it.
        LibraryEdits fresh(server, [this](const ServerError &error) { reported.push_back(error); });
        reported.clear();
        server->fail("setFavourite x true", c.error);
        EXPECT_EQ(awaitBlocking(fresh.setFavourite(x, true)), std::optional(c.error));
        // The item had no mark: it has none again, so its own flag shows.
        EXPECT_FALSE(fresh.marks().contains(x));
        EXPECT_TRUE(fresh.isFavourite(x, true));
        EXPECT_EQ(fresh.notice(), std::optional<std::string>(c.notice));
        EXPECT_EQ(fresh.noticeText().toStdString(), c.notice);
        EXPECT_EQ(reported, std::vector<ServerError>{c.error});
        EXPECT_EQ(fresh.favouritesRevision(), 0);
    }
    // An item that had a mark gets that mark back.
    server->succeed("setFavourite x false");
    // A successful change to false leaves an explicit false mark, which differs from no mark:
    // isFavourite then ignores the item's own flag. The failed change to true must bring back that
    // false and not erase the entry.
    EXPECT_EQ(awaitBlocking(edits.setFavourite(x, false)), std::nullopt);
    server->fail("setFavourite x true", ServerError::unreachable());
    awaitBlocking(edits.setFavourite(x, true));
    EXPECT_EQ(edits.marks().at(x), false);
}

// On, then off while the first is still on its way; the first then fails.
TEST_F(LibraryEditsTest, aFailureOvertakenByANewerChangeIsSilent)
{
    server->hold("setFavourite x true");
    server->fail("setFavourite x true", ServerError::unreachable());
    server->succeed("setFavourite x false");
    // Both start as an error, so finding nullopt later proves that each change really wrote its
    // result.
    std::optional<ServerError> first = ServerError::other(), second = ServerError::other();
    scope.start(markInto(&edits, x, true, &first, scope.token()));
    scope.start(markInto(&edits, x, false, &second, scope.token()));
    // One active task means that the second change has ended while the first is still held.
    ASSERT_TRUE(runEventsUntil([&] { return scope.activeCount() == 1; }));
    EXPECT_FALSE(edits.isFavourite(x, true));
    server->release("setFavourite x true");
    ASSERT_TRUE(runEventsUntil([&] { return scope.activeCount() == 0; }));
    EXPECT_EQ(first, std::nullopt);
    EXPECT_EQ(second, std::nullopt);
    EXPECT_FALSE(edits.isFavourite(x, true));
    EXPECT_EQ(edits.notice(), std::nullopt);
    EXPECT_TRUE(reported.empty());
    // Only the change to false succeeded, so the revision rises once for the two changes.
    EXPECT_EQ(edits.favouritesRevision(), 1);
    // The count goes up with each change of the item, whether it succeeds or not: 1 for the first,
    // 2 for the second. That is how the late failure is known to be out of date.
    EXPECT_EQ(edits.tokens().at(x), 2);
}

// A change whose caller gave up: the mark goes back, but nobody is told.
TEST_F(LibraryEditsTest, aCancelledCallersFailureIsNotReported)
{
    server->hold("setFavourite x true");
    server->fail("setFavourite x true", ServerError::unreachable());
    CancelSource caller;
    std::optional<ServerError> result;
    // The token comes from the caller's own source, so cancelling it leaves the scope's token
    // alone.
    scope.start(markInto(&edits, x, true, &result, caller.token()));
    caller.cancel();
    // The held call is never released here; cancelling alone has to end the task.
    ASSERT_TRUE(runEventsUntil([&] { return scope.activeCount() == 0; }));
    EXPECT_FALSE(edits.marks().contains(x));
    EXPECT_EQ(edits.notice(), std::nullopt);
    EXPECT_TRUE(reported.empty());
}

TEST_F(LibraryEditsTest, changesOfDifferentItemsAreIndependent)
{
    const ItemID y = ItemID::jellyfin("y");
    server->hold("setFavourite x true");
    server->fail("setFavourite x true", ServerError::unreachable());
    server->succeed("setFavourite y true");
    std::optional<ServerError> forX, forY;
    scope.start(markInto(&edits, x, true, &forX, scope.token()));
    scope.start(markInto(&edits, y, true, &forY, scope.token()));
    ASSERT_TRUE(runEventsUntil([&] { return scope.activeCount() == 1; }));
    server->release("setFavourite x true");
    ASSERT_TRUE(runEventsUntil([&] { return scope.activeCount() == 0; }));
    // The change of y came later but does not overtake the one of x, because newer changes are
    // counted per item. So this failure reaches its caller and the mark is taken back.
    EXPECT_EQ(forX, std::optional(ServerError::unreachable()));
    EXPECT_FALSE(edits.isFavourite(x, false));
    EXPECT_TRUE(edits.isFavourite(y, false));
}

TEST_F(LibraryEditsTest, revisionsGrowByOneAndEqualWritesTellNobody)
{
    QSignalSpy playlists(&edits, &LibraryEdits::playlistsRevisionChanged);
    QSignalSpy entries(&edits, &LibraryEdits::entriesRevisionsChanged);
    const ItemID p = ItemID::jellyfin("p");
    edits.entriesChanged(p);
    EXPECT_EQ(edits.entriesRevision(p), 1);
    EXPECT_EQ(edits.entriesRevisionOf("p"), 1);
    edits.entriesChanged(p);
    EXPECT_EQ(edits.entriesRevision(p), 2);
    EXPECT_EQ(edits.entriesRevision(ItemID::jellyfin("q")), 0);
    EXPECT_EQ(entries.count(), 2);

    edits.raisePlaylistsRevision();
    // Raising moved the revision from 0 to 1, so setting 1 is an equal write and sends no signal.
    edits.setPlaylistsRevision(1);
    EXPECT_EQ(edits.playlistsRevision(), 1);
    EXPECT_EQ(playlists.count(), 1);

    edits.setNotice(std::string("Something went wrong. Try again."));
    edits.setNotice(std::string("Something went wrong. Try again."));
    edits.clearNotice();
    edits.clearNotice();
    // Four calls, two signals: the first set and the first clear.
    EXPECT_EQ(notices.count(), 2);
    edits.setMarks({});
    EXPECT_EQ(marks.count(), 0);
    // The one revision QML bindings read moved with each notified change.
    EXPECT_EQ(revisions.count(), 2 + 1 + 2);
    EXPECT_EQ(edits.revision(), 5);
}

// The base fixture is built first and destroyed last, so edits exists for the whole life of the
// timer that watches it.
class EditNoticeTimerTest : public LibraryEditsTest {
protected:
    EditNoticeTimerTest()
    {
        // A short interval replaces the default, so waiting for a notice to clear takes a fraction
        // of a second.
        timer.setInterval(intervalMs);
        timer.setEdits(&edits);
    }
    static constexpr int intervalMs = 150;
    EditNoticeTimer timer;
};

TEST_F(EditNoticeTimerTest, aNoticeClearsAfterItsTime)
{
    // The real duration is checked as a constant, since the fixture overrides the interval.
    EXPECT_EQ(EditNoticeTimer::noticeMilliseconds, 4000);
    EXPECT_FALSE(timer.isRunning());
    edits.setNotice(std::string("Can't reach your Jellyfin server."));
    EXPECT_TRUE(timer.isRunning());
    ASSERT_TRUE(runEventsUntil([&] { return !edits.notice(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(timer.isRunning());
}

TEST_F(EditNoticeTimerTest, theSameTextAgainKeepsTheTimeButANewTextGetsAFullOne)
{
    timer.setInterval(10000);
    edits.setNotice(std::string("Can't reach your Jellyfin server."));
    // The condition never holds, so this simply lets 300 ms pass. About 9700 of the 10000 ms are
    // then left, below the 9800 limit; a restart by the equal text would put it back near 10000.
    runEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    edits.setNotice(std::string("Can't reach your Jellyfin server."));
    EXPECT_LE(timer.remainingTime(), 9800);
    edits.setNotice(std::string("Something went wrong. Try again."));
    EXPECT_GT(timer.remainingTime(), 9800);
}

TEST_F(EditNoticeTimerTest, aNoticeClearedMeanwhileStopsTheTimer)
{
    edits.setNotice(std::string("Something went wrong. Try again."));
    edits.clearNotice();
    EXPECT_FALSE(timer.isRunning());
    // Once detached, the timer must ignore later notices of the edits it used to watch.
    timer.setEdits(nullptr);
    edits.setNotice(std::string("Something went wrong. Try again."));
    EXPECT_FALSE(timer.isRunning()); // not shown: no timer
}

} // namespace

// The playlist page's model: the downloaded copy and the server's entries, loads, edit mode, rename,
// delete, and entry changes shown at once and sent as one removal or a sequence of moves, with the
// server's entries fetched again after a change, also after one that failed part-way.
#include "OstrelScreens/library/playlist/PlaylistModel.h"
#include "OstrelCore/library/PlaylistReorder.h"
#include "tests/screens/library/DetailFixture.h"

#include <QSignalSpy>

using namespace ostrel;
using namespace ostrel::test;

namespace {

using K = ServerError::Kind;

// Drives a PlaylistModel against a scripted server that knows each request by a text key such as
// "removeFromPlaylist p e1". A test sets an answer or a failure for a key, may hold the key to
// keep the request on its way, acts on the model, then releases the key and looks at the rows and
// the call log. loaded() gives a model that already shows server entries and marks the log, so
// callsSince() tells what was sent after that. Entry changes return at once and run on in the
// background, which is why finishChange() has to come before the final checks.
Playlist playlistNamed(const std::string &raw, const std::string &name = "Road Trip")
{
    Playlist playlist;
    playlist.id = ItemID::jellyfin(raw);
    playlist.name = name;
    return playlist;
}

// Entries "e1", "e2", … holding t1, t2, …
std::vector<PlaylistEntry> entriesUpTo(int count)
{
    std::vector<PlaylistEntry> entries;
    // Counting from 1 keeps the entry number and the track number the same, so e3 holds t3; pick()
    // relies on this.
    for (int i = 1; i <= count; ++i)
        entries.push_back(PlaylistEntry{"e" + std::to_string(i), track(i)});
    return entries;
}

std::vector<std::string> entryIDs(const std::vector<PlaylistEntry> &entries)
{
    std::vector<std::string> out;
    for (const auto &entry : entries)
        out.push_back(entry.id);
    return out;
}

// The numbers are those in the entry ids, not row indexes: {4, 5, 2} on e1…e5 gives e4, e5, e2 in
// that order. Each must lie between 1 and the size of the list, as the lookup has no range check.
std::vector<PlaylistEntry> pick(const std::vector<PlaylistEntry> &from, std::vector<int> numbers)
{
    std::vector<PlaylistEntry> out;
    for (int n : numbers)
        out.push_back(from[static_cast<size_t>(n - 1)]);
    return out;
}

class PlaylistModelTest : public DetailFixture {
protected:
    // A model showing the server's entries e1…e<count> of playlist "p".
    std::unique_ptr<PlaylistModel> loaded(int count)
    {
        server->answer("playlistEntries p", entriesUpTo(count));
        auto model = std::make_unique<PlaylistModel>(playlistNamed("p"), library);
        awaitBlocking(model->load());
        // The mark is set after the load, so the load's own request does not show up in
        // callsSince().
        callsBefore = server->calls().size();
        return model;
    }
    std::vector<std::string> callsSince() const
    {
        // Copies the log from the mark to its end. With a model not built by loaded() the mark is
        // still 0 and the whole log comes back.
        return {server->calls().begin() + static_cast<std::ptrdiff_t>(callsBefore), server->calls().end()};
    }
    // Runs an entry change's task to its end.
    void finishChange(const PlaylistModel &model)
    {
        // The limit of 50 rounds turns a change that does not end into a failed expectation
        // instead of a hanging test. A key still on hold uses up the rounds, so release it first.
        for (int i = 0; i < 50 && model.isChanging(); ++i)
            settle();
    }

    LibraryContext library = makeLibrary();
    size_t callsBefore = 0;
};

TEST_F(PlaylistModelTest, aDownloadedCopyOnlineShowsAtOnceThenGivesWayToTheServersEntries)
{
    // The copy is listed in whole, so load() is content with it and asks nothing. t2 is missing on
    // disk but still listed here, because online it need not come from disk.
    downloads->playlists["p"] = {track(1), track(2)};
    downloads->missing = {"t2"};
    downloads->whole.insert("playlist:jellyfin:p");
    PlaylistModel model(playlistNamed("p"), library);
    // Ready before load() has run: the constructor already shows the copy.
    EXPECT_EQ(model.state(), LoadState::ready);
    awaitBlocking(model.load());
    // The copy has no entry ids of the server, so its entries are named by position from 0. Such
    // ids mean nothing in a removal or move request, hence no editing until refreshOnline() has
    // brought the real ones.
    EXPECT_EQ(entryIDs(model.entries()), (std::vector<std::string>{"offline-0", "offline-1"}));
    EXPECT_TRUE(server->calls().empty());
    EXPECT_FALSE(model.canEditEntries());

    server->answer("playlistEntries p", entriesUpTo(2));
    awaitBlocking(model.refreshOnline());
    EXPECT_EQ(entryIDs(model.entries()), (std::vector<std::string>{"e1", "e2"}));
    EXPECT_TRUE(model.canEditEntries());
}

TEST_F(PlaylistModelTest, offlineTheDownloadedCopyShowsOnlyTheEntriesOnDisk)
{
    downloads->playlists["p"] = {track(1), track(2), track(3)};
    // The same gap as in the test above, but offline: t2 cannot be played from anywhere, so it is
    // left out and t1 and t3 remain.
    downloads->missing = {"t2"};
    downloads->whole.insert("playlist:jellyfin:p");
    downloads->online = false;
    PlaylistModel model(playlistNamed("p"), library);
    awaitBlocking(model.load());
    EXPECT_EQ(ids(model.tracks()), (std::vector<std::string>{"t1", "t3"}));
    EXPECT_TRUE(server->calls().empty());
}

TEST_F(PlaylistModelTest, loadFailuresFallBackOrReport)
{
    // Nothing shown, a copy held: the held entries, silently.
    downloads->playlists["p"] = {track(1)};
    // The failure stays set, so both loads below meet it; what differs is whether entries are
    // already shown.
    server->fail("playlistEntries p", ServerError::unreachable());
    PlaylistModel model(playlistNamed("p"), library);
    awaitBlocking(model.load());
    EXPECT_EQ(model.state(), LoadState::ready);
    EXPECT_EQ(ids(model.tracks()), std::vector<std::string>{"t1"});
    EXPECT_TRUE(reported.empty());
    // Entries shown: the error is reported and the state says so; the entries stay.
    awaitBlocking(model.load());
    EXPECT_EQ(model.state(), LoadState::unreachable);
    EXPECT_EQ(reportedKinds(), std::vector<K>{K::unreachable});
    EXPECT_EQ(ids(model.tracks()), std::vector<std::string>{"t1"});
}

TEST_F(PlaylistModelTest, aLoadWhileEditingDoesNothingAndAStaleAnswerIsDropped)
{
    auto model = loaded(2);
    awaitBlocking(model->beginEdit());
    ASSERT_TRUE(model->isEditing());
    // Each load that really starts raises the generation by one, so an unchanged number proves
    // that load() returned early while editing.
    const int64_t generation = model->generation();
    awaitBlocking(model->load());
    EXPECT_EQ(model->generation(), generation);
    awaitBlocking(model->finishEdit());

    server->hold("playlistEntries p");
    server->answer("playlistEntries p", entriesUpTo(3));
    // A task runs as soon as it is called, up to the held request, so both loads are out before
    // the release.
    QCoro::Task<void> first = model->load();
    QCoro::Task<void> second = model->load();
    server->answer("playlistEntries p", entriesUpTo(1)); // both are answered with this…
    server->release("playlistEntries p");
    awaitBlocking(std::move(first));
    awaitBlocking(std::move(second));
    EXPECT_EQ(entryIDs(model->entries()), std::vector<std::string>{"e1"});
    // Two loads, two steps. The number was taken during editing, so this also shows that
    // finishEdit() with an unchanged name raises nothing.
    EXPECT_EQ(model->generation(), generation + 2);
}

// One rename: the draft typed, the server's reply, and what must hold afterwards. No serverError
// means that the server accepts. seedAfter and draftAfter are separate because the draft may keep
// its blanks while the name stays as it was.
struct RenameCase {
    // Becomes part of the test's name, so it must be unique and free of spaces and punctuation.
    const char *name;
    std::string draft;
    std::optional<K> serverError;
    std::string seedAfter;
    std::string draftAfter;
    std::vector<std::string> calls;
    std::optional<std::string> notice;
    int64_t playlistsRevision;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of RenameCase;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const RenameCase &c, std::ostream *out)
{
    *out << c.name;
}

class PlaylistRenameTest : public PlaylistModelTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(PlaylistRenameTest, renamesToTheTrimmedDraft)
{
    const RenameCase &c = GetParam();
    auto model = loaded(1);
    // The reply is set for each case, also for those that send nothing; there the empty call list
    // is the proof.
    if (c.serverError)
        server->fail("renamePlaylist p", ServerError(*c.serverError));
    else
        server->succeed("renamePlaylist p");
    model->setDraftName(c.draft);
    awaitBlocking(model->rename());
    EXPECT_EQ(model->seed().name, c.seedAfter);
    EXPECT_EQ(model->draftName(), c.draftAfter);
    // The key carries the playlist's id but not the new name, so the trimming shows in seed().name
    // and not here.
    EXPECT_EQ(callsSince(), c.calls);
    EXPECT_EQ(library.edits->notice(), c.notice);
    EXPECT_EQ(library.edits->playlistsRevision(), c.playlistsRevision);
    EXPECT_FALSE(model->isChanging());
}

// The four ways through rename(). A draft of blanks trims to nothing and the old name returns to
// the field. "  Road Trip " trims to the present name, so nothing is sent and the draft keeps its
// blanks. " Night Drive " is sent, and name and draft both end trimmed. A refusal restores both
// and leaves a notice. The revision goes from 0 to 1 in the accepted case alone, since the others
// change nothing in the library.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaylistRenameTest,
    ::testing::Values(
        RenameCase{"blanksPutTheNameBackAndSendNothing", " \n\t ", {}, "Road Trip", "Road Trip", {}, {}, 0},
        RenameCase{"theSameNameSendsNothing", "  Road Trip ", {}, "Road Trip", "  Road Trip ", {}, {}, 0},
        RenameCase{
            "aNewNameIsSentTrimmed", " Night Drive ", {}, "Night Drive", "Night Drive", {"renamePlaylist p"}, {}, 1},
        RenameCase{"aRefusedNamePutsTheOldOneBack",
                   "Night Drive",
                   K::notFound,
                   "Road Trip",
                   "Road Trip",
                   {"renamePlaylist p"},
                   "Something went wrong. Try again.",
                   0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlaylistModelTest, aDeletedPlaylistStaysChangingAndASecondDeleteAnswersFalse)
{
    auto model = loaded(1);
    // Holding the request keeps the first delete unfinished, so the second call meets a model that
    // is already changing and answers false without a request.
    server->hold("deleteItem p");
    server->succeed("deleteItem p");
    QCoro::Task<bool> first = model->deletePlaylist();
    EXPECT_FALSE(awaitBlocking(model->deletePlaylist()));
    server->release("deleteItem p");
    EXPECT_TRUE(awaitBlocking(std::move(first)));
    // Unlike a rename, which ends with isChanging() false, a successful delete leaves it true.
    EXPECT_TRUE(model->isChanging());
    EXPECT_EQ(library.edits->playlistsRevision(), 1);
    EXPECT_EQ(server->callCount("deleteItem p"), 1u);
}

TEST_F(PlaylistModelTest, removingShowsTheShorterListAtOnceAndSendsOneRequest)
{
    auto model = loaded(4);
    // The key names the entries in list order, e2 before e4, although the rows are given below as
    // 3, then 1.
    server->hold("removeFromPlaylist p e2,e4");
    server->succeed("removeFromPlaylist p e2,e4");
    model->remove({7, -1}); // outside the list: nothing
    EXPECT_FALSE(model->isChanging());
    // Rows count from 0, so 3 is e4 and 1 is e2. Row 9 lies outside the list of four and is
    // skipped without stopping the other two.
    model->remove({3, 1, 9});
    EXPECT_EQ(entryIDs(model->entries()), (std::vector<std::string>{"e1", "e3"}));
    EXPECT_TRUE(model->isChanging());
    // Set before the release, because the fetch follows the removal by itself and needs the
    // server's new list by then.
    server->answer("playlistEntries p", pick(entriesUpTo(4), {1, 3}));
    server->release("removeFromPlaylist p e2,e4");
    finishChange(*model);
    EXPECT_EQ(callsSince(), (std::vector<std::string>{"removeFromPlaylist p e2,e4", "playlistEntries p"}));
    EXPECT_EQ(entryIDs(model->entries()), (std::vector<std::string>{"e1", "e3"}));
    EXPECT_TRUE(library.edits->notice() == std::nullopt);
}

// Changes made while one is on its way wait in line and go out one after another; the rows change
// where they are touched (no reset), and the server's entries are fetched once, at the end.
TEST_F(PlaylistModelTest, changesMadeWhileOneIsOnItsWayWaitInLineAndTouchOnlyTheirRows)
{
    auto model = loaded(5);
    QAbstractItemModel *rows = model->trackRows();
    // The spies are connected after the first load, so they count just what the changes below do
    // to the rows.
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(rows, &QAbstractItemModel::rowsMoved);
    server->hold("removeFromPlaylist p e1");
    // The list goes e1…e5, then e2 e3 e4 e5, then e2 e4 e5. Moving row 0 to gap 3 puts e2 behind
    // e5. The server is sent index 2, not 3, because its index is the place e2 has once it is
    // taken out of the list.
    for (const char *call : {"removeFromPlaylist p e1", "removeFromPlaylist p e3", "movePlaylistEntry p e2 2"})
        server->succeed(call);
    // The same order as the one shown by then, so the fetch at the end has no row to change and
    // causes no reset.
    server->answer("playlistEntries p", pick(entriesUpTo(5), {4, 5, 2}));

    // The value is read inside the signal, since a state that becomes right only after the last
    // signal would leave a binding with the old value.
    std::vector<bool> told; // what a binding reads each time the model says it changed
    QObject::connect(model.get(), &PlaylistModel::revisionChanged, [&] { told.push_back(model->canChangeEntries()); });
    model->remove({0});
    EXPECT_TRUE(model->canEditEntries()) << "a change on its way does not stop the next";
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(told.back()) << "the page's controls are told they can go on";
    model->remove({1});  // e3, second now
    model->move({0}, 3); // e2 to the end
    EXPECT_EQ(entryIDs(model->entries()), (std::vector<std::string>{"e4", "e5", "e2"}));
    EXPECT_EQ(ids(model->tracks()), (std::vector<std::string>{"t4", "t5", "t2"}));
    EXPECT_EQ(callsSince(), std::vector<std::string>{"removeFromPlaylist p e1"}) << "the rest waits";

    server->release("removeFromPlaylist p e1");
    finishChange(*model);
    EXPECT_EQ(callsSince(), (std::vector<std::string>{"removeFromPlaylist p e1", "removeFromPlaylist p e3",
                                                      "movePlaylistEntry p e2 2", "playlistEntries p"}));
    EXPECT_EQ(entryIDs(model->entries()), (std::vector<std::string>{"e4", "e5", "e2"}));
    // Two removals and one move, made when the calls were made. The final fetch adds nothing to
    // these counts.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_FALSE(model->isChanging());
}

// A change that fails stops the line: what waits behind it was made on an order the server does not
// hold, so it is not sent, and the server's own list shows.
TEST_F(PlaylistModelTest, aFailureInLineSendsNothingOfWhatWaitsAndShowsTheServersList)
{
    auto model = loaded(4);
    server->hold("removeFromPlaylist p e1");
    server->fail("removeFromPlaylist p e1", ServerError::notFound());
    server->answer("playlistEntries p", entriesUpTo(4));
    model->remove({0});
    // Row 0 again, but the first removal has already shifted the rows, so this one means e2.
    model->remove({0}); // e2
    EXPECT_EQ(entryIDs(model->entries()), (std::vector<std::string>{"e3", "e4"}));
    server->release("removeFromPlaylist p e1");
    finishChange(*model);
    // The removal of e2 does not appear: it was dropped, not sent late. The fetch still happens
    // and brings both rows back.
    EXPECT_EQ(callsSince(), (std::vector<std::string>{"removeFromPlaylist p e1", "playlistEntries p"}));
    EXPECT_EQ(entryIDs(model->entries()), (std::vector<std::string>{"e1", "e2", "e3", "e4"}));
    EXPECT_EQ(library.edits->notice(), std::optional<std::string>("Something went wrong. Try again."));
    EXPECT_TRUE(model->canEditEntries());
}

// "Done" while changes are on their way: the rename goes out once they have landed, and edit mode ends.
TEST_F(PlaylistModelTest, leavingEditModeWaitsForTheChangesOnTheirWayThenRenames)
{
    auto model = loaded(3);
    awaitBlocking(model->beginEdit());
    ASSERT_TRUE(model->isEditing());
    // The mark moves past whatever beginEdit() asked for, so that the list below starts with the
    // removal.
    callsBefore = server->calls().size();
    server->hold("removeFromPlaylist p e1");
    server->succeed("removeFromPlaylist p e1");
    server->succeed("renamePlaylist p");
    server->answer("playlistEntries p", pick(entriesUpTo(3), {2, 3}));
    model->removeRows({0});
    model->setDraftName("Night Drive");
    // Not awaited: the call returns while the removal is held, and the rest runs on from the event
    // loop.
    model->stopEditing();
    settle();
    EXPECT_TRUE(model->isEditing()) << "still waiting for the removal";
    server->release("removeFromPlaylist p e1");
    // Waits on isEditing() and not on isChanging(), because edit mode ends last, after the
    // removal, the fetch and the rename.
    for (int i = 0; i < 50 && model->isEditing(); ++i)
        settle();
    EXPECT_FALSE(model->isEditing());
    EXPECT_EQ(callsSince(),
              (std::vector<std::string>{"removeFromPlaylist p e1", "playlistEntries p", "renamePlaylist p"}));
    EXPECT_EQ(model->seed().name, "Night Drive");
}

TEST_F(PlaylistModelTest, movingAnEntryWhereItStandsSendsNothing)
{
    auto model = loaded(3);
    // The target is a gap between rows, counted before the entry is taken out. Gap 1 is just above
    // row 1 and gap 2 just below it, so both leave e2 in place.
    model->move({1}, 1);
    model->move({1}, 2);
    EXPECT_FALSE(model->isChanging());
    EXPECT_TRUE(callsSince().empty());
}

TEST_F(PlaylistModelTest, theSecondFailingMoveSendsNoThirdAndTheServersOrderIsShown)
{
    auto model = loaded(6);
    // The last three to the top: three moves.
    const PlaylistReorder reorder(model->entries(), {3, 4, 5}, 0);
    // The expected moves come from the same PlaylistReorder logic; the size is asserted first
    // because moves[0] to moves[2] are read below.
    ASSERT_EQ(reorder.moves.size(), 3u);
    const auto key = [](const PlaylistMove &move) {
        return "movePlaylistEntry p " + move.entry + " " + std::to_string(move.index);
    };
    server->succeed(key(reorder.moves[0]));
    server->fail(key(reorder.moves[1]), ServerError::unreachable());
    // The third move would succeed if it were sent, so its absence from the log comes from the
    // model stopping and not from a failure here.
    server->succeed(key(reorder.moves[2]));
    // The server applied the first move only.
    const std::vector<PlaylistEntry> afterFirst = PlaylistReorder(entriesUpTo(6), {3}, 0).order;
    // With e4 alone moved up, the server holds e4 e1 e2 e3 e5 e6, which is neither the old order
    // nor the wanted e4 e5 e6 e1 e2 e3.
    server->answer("playlistEntries p", afterFirst);
    server->hold(key(reorder.moves[0]));
    model->move({3, 4, 5}, 0);
    EXPECT_EQ(entryIDs(model->entries()), entryIDs(reorder.order)); // shown before the server answers
    server->release(key(reorder.moves[0]));
    finishChange(*model);
    EXPECT_EQ(callsSince(),
              (std::vector<std::string>{key(reorder.moves[0]), key(reorder.moves[1]), "playlistEntries p"}));
    EXPECT_EQ(entryIDs(model->entries()), entryIDs(afterFirst));
    EXPECT_EQ(library.edits->notice(), std::optional<std::string>("Can't reach your Jellyfin server."));
    // An unreachable server is passed to the error callback as well as shown as a notice.
    EXPECT_EQ(reportedKinds(), std::vector<K>{K::unreachable});
    EXPECT_TRUE(model->canEditEntries()); // the next move starts from the server's real order
}

TEST_F(PlaylistModelTest, aFailedChangeWhoseRefetchFailsShowsTheOldListAndSendsNoMoreChanges)
{
    auto model = loaded(3);
    server->fail("removeFromPlaylist p e1", ServerError::notFound());
    // With the fetch failing too, the model cannot learn what the server holds now. It shows the
    // list from before the change, but no longer counts it as the server's.
    server->fail("playlistEntries p", ServerError::unreachable());
    model->remove({0});
    finishChange(*model);
    EXPECT_EQ(entryIDs(model->entries()), (std::vector<std::string>{"e1", "e2", "e3"}));
    EXPECT_FALSE(model->isChanging());
    EXPECT_FALSE(model->hasServerEntries());
    const size_t calls = server->calls().size();
    // Refused because hasServerEntries() is false: the list on screen may not match the server, so
    // no change is built on it.
    model->remove({1});
    EXPECT_EQ(server->calls().size(), calls);
    // The notice tells of the removal that was refused; the failed fetch does not replace it with
    // its own text.
    EXPECT_EQ(library.edits->notice(), std::optional<std::string>("Something went wrong. Try again."));
}

TEST_F(PlaylistModelTest, anEntryChangeNeedsTheServersEntriesOnline)
{
    auto model = loaded(2);
    // Going offline after the load keeps the rows on screen, but remove() then neither changes
    // them nor sends anything.
    downloads->online = false;
    model->remove({0});
    EXPECT_EQ(entryIDs(model->entries()), (std::vector<std::string>{"e1", "e2"}));
    EXPECT_TRUE(callsSince().empty());
}

TEST_F(PlaylistModelTest, editModeNeedsTheServersEntriesAndAFailedFetchLeavesItOff)
{
    downloads->playlists["p"] = {track(1)};
    // A whole copy is at hand, yet beginEdit() must go to the server, as the copy's entries cannot
    // be edited.
    downloads->whole.insert("playlist:jellyfin:p");
    PlaylistModel model(playlistNamed("p"), library);
    server->fail("playlistEntries p", ServerError::unreachable());
    awaitBlocking(model.beginEdit());
    EXPECT_FALSE(model.isEditing());
    // Preparing has to end on failure too, so that a second beginEdit() can start, as it does
    // below.
    EXPECT_FALSE(model.isPreparingEdit());
    EXPECT_EQ(library.edits->notice(), std::optional<std::string>("Can't reach your Jellyfin server."));

    server->answer("playlistEntries p", entriesUpTo(2));
    // Setting an answer does not lift a failure set for the same key; both calls are needed.
    server->stopFailing("playlistEntries p");
    awaitBlocking(model.beginEdit());
    EXPECT_TRUE(model.isEditing());
    EXPECT_EQ(model.draftName(), "Road Trip");
    EXPECT_EQ(entryIDs(model.entries()), (std::vector<std::string>{"e1", "e2"}));
}

TEST_F(PlaylistModelTest, aChangeThatOutlivesItsPageStillTellsTheLibrary)
{
    auto model = loaded(3);
    // The playlist is marked as downloaded, so the change has a copy to bring up to date, and this
    // is what the sync count checks.
    downloads->states["playlist:jellyfin:p"] = DownloadState{DownloadState::Kind::downloaded};
    server->hold("removeFromPlaylist p e1");
    server->succeed("removeFromPlaylist p e1");
    model->remove({0});
    // The removal is still held here, so its task has to finish without the model.
    model.reset(); // the page closes while the server works
    server->release("removeFromPlaylist p e1");
    settle();
    EXPECT_EQ(downloads->syncs, 1); // the downloaded copy follows
    // No "playlistEntries p" follows: there is no model left to show the list.
    EXPECT_EQ(callsSince(), std::vector<std::string>{"removeFromPlaylist p e1"});
}

TEST_F(PlaylistModelTest, theSubtitleCountsTracksAndTheirTime)
{
    struct Case {
        Playlist seed;
        // Zero differs from none: 0 loads an empty list, none leaves the model with the counts of
        // its seed.
        std::optional<int> loadedEntries; // none: not loaded
        std::optional<std::string> text;
    };
    Playlist counted = playlistNamed("p");
    counted.trackCount = 0;
    Playlist timed = playlistNamed("p");
    timed.trackCount = 1;
    timed.duration = 3600;
    // An unknown count gives no subtitle at all, while a known 0 gives "0 tracks" with no time.
    // 3600 seconds read as 1 hr.
    for (const Case &c :
         {Case{playlistNamed("p"), std::nullopt, std::nullopt}, Case{counted, std::nullopt, "0 tracks"},
          Case{timed, std::nullopt, "1 track \u00b7 1 hr"}, Case{playlistNamed("p"), 12, "12 tracks \u00b7 50 min"},
          Case{playlistNamed("p"), 0, "0 tracks"}}) {
        PlaylistModel model(c.seed, library);
        if (c.loadedEntries) {
            std::vector<PlaylistEntry> entries;
            // Twelve tracks of 250 seconds make 3000 seconds, shown as 50 min. The seed has no
            // count, so the text comes from the loaded entries.
            for (int i = 1; i <= *c.loadedEntries; ++i)
                entries.push_back(PlaylistEntry{"e" + std::to_string(i), track(i, 250)});
            server->answer("playlistEntries p", entries);
            awaitBlocking(model.load());
        }
        EXPECT_EQ(model.subtitle(), c.text);
    }
}

} // namespace

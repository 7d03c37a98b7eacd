// The library page parts' rules and actions: the layout numbers (fold tests, panes, cover side, grid
// columns, fitted tables), the size on disk of a page's tracks, what the track menu offers and does,
// the go-to routes, and the add-to-playlist sheet's model over a scripted server and fake downloads.
#include "OstrelScreens/library/context/LibraryActions.h"
#include "OstrelScreens/library/context/LibraryNavigator.h"
#include "OstrelScreens/library/context/QmlForms.h"
#include "OstrelScreens/library/parts/AddToPlaylistModel.h"
#include "OstrelScreens/library/parts/LibraryLayout.h"
#include "OstrelUI/environment/OstrelKinds.h"
#include "tests/screens/library/FakeLibraryDownloads.h"
#include "tests/support/AwaitBlocking.h"
#include "tests/support/RunEventsUntil.h"
#include "tests/support/ScriptedMusicServer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// Checks the rules that lay out a library page and the actions its parts offer, first as plain
// calculations and then over scripted collaborators. The layout tests call static functions with
// widths and folds built here and compare exact numbers. The action tests share a fixture that
// joins a scripted server, fake downloads and a list of reported errors in one context, and the
// add-to-playlist tests extend it with a model of their own. Where the moment of an answer
// matters, a test holds the request, looks at the state in between and releases it; the hold has
// to come before the call that sends the request.
OstrelFold fold(double top, OstrelFold::Axis axis, bool active, bool isVirtual)
{
    return OstrelFold(QRectF(0, top, 800, 28), axis, active, isVirtual);
}

constexpr auto vertical = OstrelFold::Axis::vertical;
constexpr auto horizontal = OstrelFold::Axis::horizontal;

// --- layout rules ----------------------------------------------------------------------------------------

struct FoldCase {
    const char *name;
    std::optional<OstrelFold> fold;
    bool splits;
    bool asksEven;
};

// A fold splits when it is vertical or active, and it asks for an even count when it splits and is
// not virtual. A horizontal, inactive fold is real but does not split, so it asks for nothing
// either.
TEST(LibraryLayoutTest, theFoldSplitsWhenVerticalOrActiveAndAsksEvenOnlyForARealHinge)
{
    const FoldCase cases[] = {
        {"no fold", std::nullopt, false, false},
        {"horizontal, inactive", fold(300, horizontal, false, false), false, false},
        {"horizontal, active", fold(300, horizontal, true, false), true, true},
        {"vertical, virtual (the wide desktop window)", fold(0, vertical, false, true), true, false},
        {"vertical, real, inactive", fold(0, vertical, false, false), true, true},
        {"horizontal, active, virtual", fold(300, horizontal, true, true), true, false},
    };
    for (const FoldCase &c : cases) {
        EXPECT_EQ(LibraryLayout::foldSplits(c.fold), c.splits) << c.name;
        EXPECT_EQ(LibraryLayout::foldAsksEven(c.fold), c.asksEven) << c.name;
    }
}

TEST(LibraryLayoutTest, panesSplitFrom720AndFollowTheHeldDecisionDuringALiveResize)
{
    // The limit itself is already wide: 720 splits and 719.5 does not.
    EXPECT_TRUE(LibraryLayout::panesWide(std::nullopt, 720));
    EXPECT_FALSE(LibraryLayout::panesWide(std::nullopt, 719.5));
    // A pinned decision beats the width in both directions: held narrow stays narrow at 1200, and
    // held wide stays wide at 500.
    const OstrelPaneHold heldNarrow({{OstrelPaneHold::Decision::pinned, false}},
                                    std::make_shared<OstrelPaneHold::Memo>());
    const OstrelPaneHold heldWide({{OstrelPaneHold::Decision::pinned, true}}, std::make_shared<OstrelPaneHold::Memo>());
    EXPECT_FALSE(LibraryLayout::panesWide(heldNarrow, 1200));
    EXPECT_TRUE(LibraryLayout::panesWide(heldWide, 500));
    EXPECT_TRUE(LibraryLayout::panesWide(OstrelPaneHold(), 720)) << "a hold holding nothing goes by the width";
}

TEST(LibraryLayoutTest, panesLayoutByShellFoldAndSections)
{
    const int sidebar = int(OstrelShell::sidebar), tabs = int(OstrelShell::tabs), rail = int(OstrelShell::rail);
    struct Case {
        int shell;
        std::optional<OstrelFold> fold;
        bool wide;
        bool sectioned;
        const char *layout;
    };
    // In the sidebar rows only a wide page without sections splits, whether or not a fold is
    // there. In the tabs and rail rows a splitting fold decides by its axis, even on a narrow or
    // sectioned page, and an inactive horizontal one falls back to scrolling.
    const Case cases[] = {
        {sidebar, fold(0, vertical, false, true), true, false, "split"},
        {sidebar, fold(0, vertical, false, true), false, false, "scroll"},
        {sidebar, std::nullopt, true, true, "scroll"}, // a sectioned page never splits
        {tabs, std::nullopt, true, false, "scroll"},
        {rail, std::nullopt, false, true, "scroll"},
        {tabs, fold(300, horizontal, false, false), true, false, "scroll"},
        {tabs, fold(300, horizontal, true, false), true, false, "horizontalFold"},
        {rail, fold(0, vertical, false, true), true, true, "verticalFold"},
        {tabs, fold(0, vertical, true, false), false, false, "verticalFold"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LibraryLayout::panesLayout(c.shell, c.fold, c.wide, c.sectioned).toStdString(), c.layout)
            << "shell " << c.shell << " wide " << c.wide << " sectioned " << c.sectioned;
}

TEST(LibraryLayoutTest, theStackedCoverSideIsTheFoldTopLess32WithinZeroTo220)
{
    // The fold's top less 32 is −12 here and is raised to 0; 150 gives 118 unchanged; 300 gives
    // 268 and is capped at 220.
    EXPECT_EQ(LibraryLayout::stackedCoverSide(fold(20, horizontal, true, false)), 0);
    EXPECT_EQ(LibraryLayout::stackedCoverSide(fold(150, horizontal, true, false)), 118);
    EXPECT_EQ(LibraryLayout::stackedCoverSide(fold(300, horizontal, true, false)), 220);
}

TEST(LibraryLayoutTest, gridColumnsFollowTheWidthTheStripRoomAndAnEvenAsk)
{
    // By the sum worked out below, three columns need (3 × 166 − 16) + 48 = 530 and four need 696,
    // so a width of 600 holds three.
    EXPECT_EQ(LibraryLayout::gridColumns(std::nullopt, 600, false, 1), 3);
    // Two columns would need (2 × 166 − 16) + 48 = 364, more than the 300 given, yet the count
    // does not drop to one.
    EXPECT_EQ(LibraryLayout::gridColumns(std::nullopt, 300, false, 1), 2) << "never fewer than two";
    EXPECT_EQ(LibraryLayout::gridColumns(std::nullopt, 600, true, 1), 3);
    // A real vertical hinge needs the same number of columns on each side, so an odd count is
    // lowered and not raised: four would not fit in 600.
    EXPECT_EQ(LibraryLayout::gridColumns(fold(0, vertical, false, false), 600, false, 1), 2) << "even: 3 → 2";
    // 4 columns need (4 × 166 − 16) + 48 = 696.
    EXPECT_EQ(LibraryLayout::gridColumns(fold(0, vertical, false, false), 696, false, 1), 4);
    EXPECT_EQ(LibraryLayout::gridColumns(fold(0, vertical, false, true), 600, false, 1), 3)
        << "the virtual hinge asks no even count";
}

TEST(LibraryLayoutTest, aWidePageCentresItsMeasuredBlockAndTheAlbumTableUsesTheWidthToItsMeasure)
{
    struct Block {
        double width, block, margin, start;
    };
    const Block blocks[] = {
        {1180, 1068, 24, 56},  // two settings columns in a 1400 window: centred
        {1380, 1068, 24, 156}, // at 1600
        {1000, 1068, 24, 24},  // narrower than the block: the margin, never less
        {1101, 1000, 0, 50},   // whole pixels
    };
    // The start is half of the space left over, but at least the margin. (1180 − 1068) / 2 = 56
    // and (1380 − 1068) / 2 = 156; 1000 leaves −34, so the margin of 24 is used; 1101 leaves 50.5,
    // cut to 50.
    for (const Block &c : blocks)
        EXPECT_EQ(LibraryLayout::blockStartIn(c.width, c.block, c.margin), c.start) << "width " << c.width;

    struct Pinned {
        double width, table, start;
    };
    const Pinned pinned[] = {
        {720, 412, 0},   // the narrowest pinned page: the table takes what is left
        {880, 572, 0},   // a 1100 window beside the sidebar
        {1180, 872, 0},  // a 1400 window: the table reaches the trailing margin
        {1188, 880, 0},  // the table at its measure
        {1380, 880, 96}, // a 1600 window: head and table centred
        {200, 0, 0},     // no room: no table, never a negative width
    };
    // The table gets the width less 308, between 0 and 880: 720 gives 412, 1188 gives exactly 880,
    // and 200 gives 0. Above 1188 the rest is shared by both sides, so 1380 starts at (1380 −
    // 1188) / 2 = 96.
    for (const Pinned &c : pinned) {
        EXPECT_EQ(LibraryLayout::pinnedTableWidthIn(c.width), c.table) << "width " << c.width;
        EXPECT_EQ(LibraryLayout::pinnedStartIn(c.width), c.start) << "width " << c.width;
    }
}

TEST(LibraryLayoutTest, aFittedTableCountsItsHeaderRowsAndNumberedDiscs)
{
    EXPECT_EQ(LibraryLayout::tableHeight(10, 0), 306);
    // Two numbered discs add 374 − 306 = 68, which is 34 for each disc heading.
    EXPECT_EQ(LibraryLayout::tableHeight(10, 2), 374);
    LibraryLayout layout;
    const QVariantList twoDiscs{QVariantMap{{"disc", 1}, {"tracks", QVariantList{}}},
                                QVariantMap{{"disc", 2}, {"tracks", QVariantList{}}}};
    // The disc is an invalid QVariant, the form of an album whose tracks carry no disc number.
    // Such a group shows no heading, so the height must stay that of a plain table.
    const QVariantList oneGroup{QVariantMap{{"disc", QVariant()}, {"tracks", QVariantList{}}}};
    EXPECT_EQ(layout.fittedHeight(10, twoDiscs), 374);
    EXPECT_EQ(layout.fittedHeight(10, oneGroup), 306) << "a group without a disc number adds nothing";
    // A missing group list counts like a list without numbered discs, so the height can be asked
    // for before there are groups.
    EXPECT_EQ(layout.fittedHeight(10, QVariant()), 306);
}

TEST(LibraryLayoutTest, loadStatesReadAsNumbersOrNamesAndCoversTakeRawIDs)
{
    LibraryLayout layout;
    // A state may come as its number or as its name, and both lead to the same kind of text.
    // States with nothing to report, such as 0, give an empty one.
    EXPECT_EQ(layout.loadStateText(2), "Can't reach your Jellyfin server.");
    EXPECT_EQ(layout.loadStateText(QStringLiteral("failed")), "Something went wrong. Try again.");
    EXPECT_EQ(layout.loadStateText(0), "");
    EXPECT_EQ(layout.loadStateName(QStringLiteral("loading")), "loading");
    EXPECT_EQ(layout.loadStateName(7), "ready");
    // The item may be a map of kind and raw value, as here, or already a raw id, as two lines
    // below. Both come out as the bare id; a missing artwork stays null.
    const QVariantMap form{{"item", QVariantMap{{"kind", "jellyfin"}, {"rawValue", "al1"}}}, {"tag", "t"}};
    EXPECT_EQ(layout.coverArtwork(form).toMap().value("item").toString(), "al1");
    EXPECT_EQ(layout.coverArtwork(QVariantMap{{"item", "al2"}, {"tag", "t"}}).toMap().value("item").toString(), "al2");
    EXPECT_TRUE(layout.coverArtwork(QVariant()).isNull());
}

// --- the parts' actions -----------------------------------------------------------------------------------

Track track(const char *raw, std::optional<bool> favourite = std::nullopt)
{
    Track value;
    value.setID(ItemID::jellyfin(raw));
    value.setTitle(std::string("Song ") + raw);
    // With no value the track carries no favourite flag at all, which is different from false in
    // the track but reads as not favourite in the actions.
    value.setIsFavourite(favourite);
    return value;
}

// Turns a track into the value QML would pass, so the actions are called with the same kind of
// input as from a page.
QVariant form(const Track &value)
{
    return qmlForms::qmlForm(value);
}

// The members have their initialisers, so the server, the downloads and the error list exist
// before the constructor's body uses them. The context must be filled before the actions, which
// are built from it.
class PartsActions : public ::testing::Test {
protected:
    PartsActions()
    {
        context =
            LibraryContext::make({.server = server,
                                  .player = {},
                                  .downloads = downloads,
                                  .watch = {},
                                  .onServerError = [this](const ServerError &error) { errors.push_back(error); }});
        actions = std::make_unique<LibraryActions>(context);
    }

    std::shared_ptr<ScriptedMusicServer> server = std::make_shared<ScriptedMusicServer>();
    std::shared_ptr<FakeLibraryDownloads> downloads = std::make_shared<FakeLibraryDownloads>();
    LibraryContext context;
    std::unique_ptr<LibraryActions> actions;
    std::vector<ServerError> errors;
};

TEST_F(PartsActions, theSizeOnDiskCountsOnlyDownloadedTracks)
{
    EXPECT_EQ(context.downloadedBytes({}), std::nullopt);
    // No downloaded track gives no value rather than 0, so a page can tell "nothing on disk" from
    // a size.
    EXPECT_EQ(context.downloadedBytes({track("t1"), track("t2")}), std::nullopt) << "none downloaded";
    downloads->sizes["t2"] = 3000;
    downloads->sizes["t3"] = 500;
    // 3000 + 500 = 3500; t1 has no size and is skipped without spoiling the sum.
    EXPECT_EQ(context.downloadedBytes({track("t1"), track("t2"), track("t3")}), 3500);
    EXPECT_EQ(actions->downloadedBytes(QVariantList{form(track("t2"))}).toDouble(), 3000);
    // On the QML side the missing size becomes an invalid QVariant.
    EXPECT_FALSE(actions->downloadedBytes(QVariantList{form(track("t1"))}).isValid());
}

TEST_F(PartsActions, theDownloadEntryTellsTheTracksOwnDownloadFromOneThroughAnotherCollection)
{
    // One track for each way a track can stand: downloaded by itself, present through an album,
    // still downloading, and not there.
    const Track own = track("t1"), throughAlbum = track("t2"), running = track("t3"), none = track("t4");
    downloads->whole.insert(CollectionRef::track(own).id());
    downloads->tracks["t2"] = throughAlbum; // its file is here through a downloaded album
    // A download that has only begun, 0 of 1, already belongs to the track, so its entry offers
    // removal like a finished one.
    downloads->states[CollectionRef::track(running).id()] = DownloadState::downloading(0, 1);
    EXPECT_EQ(actions->downloadEntry(form(own)), "remove");
    EXPECT_EQ(actions->downloadEntry(form(throughAlbum)), "downloaded");
    EXPECT_EQ(actions->downloadEntry(form(running)), "remove");
    EXPECT_EQ(actions->downloadEntry(form(none)), "download");
    // A value that cannot be read as a track falls back to the plain download entry.
    EXPECT_EQ(actions->downloadEntry(QVariant(QStringLiteral("not a track"))), "download");
}

TEST_F(PartsActions, aFavouriteFlipsAtOnceAndFallsBackWhenTheServerRefuses)
{
    const Track liked = track("t1", true);
    // Held before the toggle, so that the state between the tap and the server's answer can be
    // looked at. The track is liked, so the toggle asks for false.
    server->hold("setFavourite t1 false");
    const qint64 before = actions->revision();
    actions->toggleFavourite(form(liked));
    // The form passed in still says true; the pending edit is laid over the track's own flag.
    EXPECT_FALSE(actions->isFavourite(form(liked))) << "the mark changes before the server answers";
    EXPECT_GT(actions->revision(), before);
    // The refusal is scripted while the request is still held, and the release below lets it
    // through.
    server->fail("setFavourite t1 false", ServerError::unreachable());
    server->release("setFavourite t1 false");
    // The mark comes back only once the failure has been handled, so events are run until it does;
    // the next line makes the check that counts.
    runEventsUntil([&] { return actions->isFavourite(form(liked)); });
    EXPECT_TRUE(actions->isFavourite(form(liked)));
    EXPECT_EQ(context.edits->noticeText(), "Can't reach your Jellyfin server.");
    EXPECT_FALSE(actions->isFavourite(form(track("t2")))) << "no flag counts as not favourite";
}

TEST_F(PartsActions, goToEntriesBuildTheAlbumAndArtistFromTheTrackAlone)
{
    Track value = track("t1");
    // A track without an album id or artist id has nowhere to go, so both forms are invalid.
    EXPECT_FALSE(actions->trackAlbum(form(value)).isValid());
    EXPECT_FALSE(actions->trackArtist(form(value)).isValid());
    value.setAlbumID(ItemID::jellyfin("al1"));
    value.setAlbumTitle("Kind of Grey");
    value.setArtist("Ada");
    value.setArtistID(ItemID::jellyfin("ar1"));
    const auto album = qmlForms::valueFromQml<Album>(actions->trackAlbum(form(value)));
    ASSERT_TRUE(album);
    EXPECT_EQ(album->id.rawValue, "al1");
    EXPECT_EQ(album->title, "Kind of Grey");
    EXPECT_EQ(album->artist, "Ada");
    // The track's artist id is not copied to the album, although the artist's name is: a track's
    // artist need not be the album's.
    EXPECT_FALSE(album->artistID) << "left unset";
    const auto artist = qmlForms::valueFromQml<Artist>(actions->trackArtist(form(value)));
    ASSERT_TRUE(artist);
    EXPECT_EQ(artist->name, "Ada");

    LibraryNavigator navigator;
    EXPECT_TRUE(navigator.openRoute("album", actions->trackAlbum(form(value))));
    EXPECT_EQ(navigator.routeKind(0), "album");
    EXPECT_EQ(navigator.routeTitle(0), "Kind of Grey");
    Artist opened;
    navigator.setBrowseArtist([&](const Artist &shown) { opened = shown; });
    // The result says that the route could be read and was dealt with, not that a page was pushed:
    // it is true although the depth stays at 1.
    EXPECT_TRUE(navigator.openRoute("browseArtist", actions->trackArtist(form(value))));
    EXPECT_EQ(opened.id.rawValue, "ar1");
    EXPECT_EQ(navigator.depth(), 1) << "the artists browser shows it; nothing is pushed";
    // A payload that is no album and, on the next line, an unknown kind of route both give false
    // and leave the path alone.
    EXPECT_FALSE(navigator.openRoute("album", QVariant(QStringLiteral("x"))));
    EXPECT_FALSE(navigator.openRoute("nothing", actions->trackAlbum(form(value))));
    EXPECT_EQ(navigator.depth(), 1);
}

// --- the add-to-playlist sheet's model ----------------------------------------------------------------------

Playlist playlist(const char *raw, const char *name)
{
    Playlist value;
    value.id = ItemID::jellyfin(raw);
    value.name = name;
    return value;
}

class AddToPlaylistTest : public PartsActions {
protected:
    // Each call makes a separate model over the fixture's context, with two tracks unless the test
    // passes others. Nothing is loaded yet, so a test can script or hold the server first.
    std::unique_ptr<AddToPlaylistModel> sheet(std::vector<Track> tracks = {track("t1"), track("t2")})
    {
        return std::make_unique<AddToPlaylistModel>(AddToPlaylistRequest::make(std::move(tracks), "Kind of Grey"),
                                                    context);
    }
};

TEST_F(AddToPlaylistTest, loadsThePlaylistsInTheServersOrderAndKeepsThemThroughAFailedReload)
{
    auto model = sheet();
    // The ids come in the order p2, p1 and the names are equal, so sorting or merging by name
    // would show up in the checks below.
    server->answer("playlists", std::vector<Playlist>{playlist("p2", "Mix"), playlist("p1", "Mix")});
    awaitBlocking(model->load());
    EXPECT_EQ(model->state(), LoadState::ready);
    ASSERT_EQ(model->playlists().size(), 2u) << "two playlists of one name are two rows";
    EXPECT_EQ(model->playlists()[0].id.rawValue, "p2");
    server->fail("playlists", ServerError::unreachable());
    awaitBlocking(model->load());
    // The failed reload changes the state but leaves the two rows, so the sheet can show the
    // problem without losing its list. The error also reaches the context's handler once.
    EXPECT_EQ(model->state(), LoadState::unreachable);
    EXPECT_EQ(model->playlists().size(), 2u);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(AddToPlaylistTest, onlyTheLatestLoadApplies)
{
    auto model = sheet();
    server->hold("playlists");
    server->answer("playlists", std::vector<Playlist>{playlist("p1", "Old")});
    // A QCoro task starts running when it is called, so both requests are on their way before
    // either is awaited.
    QCoro::Task<void> first = model->load();
    QCoro::Task<void> second = model->load();
    // The second load is let through first and fills the list with p1. The older one is still
    // held.
    server->releaseNewest("playlists");
    awaitBlocking(std::move(second));
    // This answer is meant for the first load, which finishes last. It must be thrown away: p9 in
    // the list would mean that a late, older load had overwritten the newer one.
    server->answer("playlists", std::vector<Playlist>{playlist("p9", "Late")});
    server->release("playlists");
    awaitBlocking(std::move(first));
    ASSERT_EQ(model->playlists().size(), 1u);
    EXPECT_EQ(model->playlists()[0].id.rawValue, "p1");
}

TEST_F(AddToPlaylistTest, anAddRefreshesEveryListAndThePlaylistsPage)
{
    auto model = sheet();
    server->succeed("addToPlaylist p1");
    // The number is read before the add and compared afterwards, so the test checks a rise of
    // exactly one.
    const int64_t playlists = context.edits->playlistsRevision();
    EXPECT_TRUE(awaitBlocking(model->perform(AddToPlaylistModel::addStep(ItemID::jellyfin("p1")))));
    EXPECT_EQ(context.edits->playlistsRevision(), playlists + 1) << "grids show the new count";
    EXPECT_EQ(context.edits->entriesRevision(ItemID::jellyfin("p1")), 1) << "an open page shows the entries";
    EXPECT_FALSE(model->isWorking());
    EXPECT_EQ(server->callCount("addToPlaylist p1"), 1u);
}

TEST_F(AddToPlaylistTest, aFailedAddShowsItsNoticeUntilTheNextOneStarts)
{
    auto model = sheet();
    const struct {
        ServerError error;
        // Only the unreachable server has a notice of its own; the other two errors share the
        // general one.
        const char *notice;
    } cases[] = {{ServerError::unreachable(), "Can't reach your Jellyfin server."},
                 {ServerError::unauthorized(), "Something went wrong. Try again."},
                 {ServerError::other(), "Something went wrong. Try again."}};
    for (const auto &c : cases) {
        server->fail("addToPlaylist p1", c.error);
        EXPECT_FALSE(awaitBlocking(model->perform(AddToPlaylistModel::addStep(ItemID::jellyfin("p1")))));
        EXPECT_EQ(model->noticeText().toStdString(), c.notice);
        EXPECT_FALSE(model->isWorking()) << "the rows are enabled again";
    }
    EXPECT_EQ(errors.size(), 3u);
    // None of the three failed adds may raise the revision, since no playlist has changed.
    EXPECT_EQ(context.edits->playlistsRevision(), 0);
    // The scripted failure would otherwise still apply to the next add. The hold then keeps that
    // add open, so that its state while working can be checked.
    server->stopFailing("addToPlaylist p1");
    server->hold("addToPlaylist p1");
    server->succeed("addToPlaylist p1");
    QCoro::Task<bool> next = model->perform(AddToPlaylistModel::addStep(ItemID::jellyfin("p1")));
    EXPECT_EQ(model->noticeText(), "") << "cleared when the next add starts";
    EXPECT_TRUE(model->isWorking());
    // The call for p2 returns false at once, without waiting for the running add. The count at the
    // end confirms that no request was sent for it.
    EXPECT_FALSE(awaitBlocking(model->perform(AddToPlaylistModel::addStep(ItemID::jellyfin("p2")))))
        << "one add at a time";
    server->release("addToPlaylist p1");
    EXPECT_TRUE(awaitBlocking(std::move(next)));
    EXPECT_EQ(server->callCountWithPrefix("addToPlaylist p2"), 0u);
}

TEST_F(AddToPlaylistTest, aNewPlaylistIsNamedTrimmedAndRaisesTheRevisionOnce)
{
    auto model = sheet();
    server->answer("createPlaylist Mix", playlist("p7", "Mix"));
    EXPECT_FALSE(awaitBlocking(model->createPlaylist("  \n ")));
    EXPECT_TRUE(server->calls().empty()) << "a blank name sends nothing";
    // The space and the line break are trimmed before sending; otherwise the request would not
    // match the answer scripted for "createPlaylist Mix".
    EXPECT_TRUE(awaitBlocking(model->createPlaylist(" Mix\n")));
    EXPECT_EQ(server->callCount("createPlaylist Mix"), 1u);
    // Creating the playlist together with its tracks counts as a single change, so the lists are
    // told once and not a second time for the entries.
    EXPECT_EQ(context.edits->playlistsRevision(), 1);
}

TEST_F(AddToPlaylistTest, aRequestWithoutTracksSendsNothing)
{
    // Both ways out of the sheet are tried with an empty request: each returns false before
    // anything reaches the server.
    auto model = sheet({});
    EXPECT_FALSE(awaitBlocking(model->perform(AddToPlaylistModel::addStep(ItemID::jellyfin("p1")))));
    EXPECT_FALSE(awaitBlocking(model->createPlaylist("Mix")));
    EXPECT_TRUE(server->calls().empty());
}

TEST_F(AddToPlaylistTest, anAddStillFinishesItsWorkWhenTheSheetClosesMeanwhile)
{
    // The scope is passed to the model as the owner of its running work. It is declared first and
    // outlives the model, so deleting the model does not cancel an add.
    TaskScope session;
    auto *model = new AddToPlaylistModel(AddToPlaylistRequest::make({track("t1")}, "t"), context, &session);
    server->hold("addToPlaylist p1");
    server->succeed("addToPlaylist p1");
    // Starts the add by the playlist's raw id and gives back nothing to await, which is why the
    // end is recognised by the revision instead.
    model->addTo(QStringLiteral("p1"));
    delete model; // the sheet closed
    server->release("addToPlaylist p1");
    // The model is gone by now, so the rise must come from the context's shared edits, which the
    // add can still reach without touching the deleted sheet.
    runEventsUntil([&] { return context.edits->playlistsRevision() == 1; });
    EXPECT_EQ(context.edits->entriesRevision(ItemID::jellyfin("p1")), 1);
}

} // namespace

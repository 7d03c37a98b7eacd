// The track table's model: refreshes, selection with click, Ctrl and Shift across re-sorts and new
// track lists, actions, column layout changes and the drop checks.
#include "OstrelUI/table/TrackTableModel.h"
#include "OstrelUI/table/TrackDragPayload.h"
#include "OstrelUI/table/TrackList.h"
#include "TableTestTracks.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace ostrel;
using ostrel::test::numberedTracks;
using ostrel::test::tableTrack;

namespace {

// The ids come in row order, not in the order of clicking, and a track that is selected in two
// rows appears twice.
std::vector<std::string> selectedIDs(const TrackTableModel &model)
{
    std::vector<std::string> ids;
    for (const ItemID &id : model.selectedIDs())
        ids.push_back(id.rawValue);
    return ids;
}

std::vector<std::string> ids(const std::vector<Track> &tracks)
{
    std::vector<std::string> result;
    for (const Track &track : tracks)
        result.push_back(track.id().rawValue);
    return result;
}

// The tracks a played signal's list holds.
std::vector<Track> playedTracks(const QVariant &list)
{
    // A value that holds no track list gives a null pointer and so an empty vector; a wrong signal
    // argument then fails the comparison instead of crashing the test.
    const TrackList *tracks = TrackList::of(list);
    return tracks ? tracks->tracks() : std::vector<Track>{};
}

// A configured model, refreshed.
struct Table {
    // The setters alone leave their changes for the next turn of the event loop. applyNow()
    // carries them out at once, so a test can read rows right after making a Table.
    explicit Table(std::vector<Track> tracks, TrackTableKind kind = TrackTableKind::album)
    {
        model.setKind(kind);
        model.setTracks(std::move(tracks));
        model.setAvailableWidth(700);
        model.applyNow();
    }
    // The order of the members matters: they are destroyed from last to first, so the tester goes
    // before the model it watches, and the model before the store that a test may have given it.
    ColumnLayoutStore store;
    TrackTableModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Warning};
};

// Searches from the top, so a track listed twice answers with its first row. Tests use it to find
// a row after sorting instead of counting on a fixed place; -1 means the id is not shown.
int row(const TrackTableModel &model, const std::string &id)
{
    for (int r = 0; r < model.count(); ++r)
        if (model.data(model.index(r), TrackTableModel::TrackIDRole).toString().toStdString() == id)
            return r;
    return -1;
}

} // namespace

TEST(TrackTableModel, updatesInOneTurnMakeOneRefreshWithTheNewestValues)
{
    TrackTableModel model;
    QSignalSpy refreshed(&model, &TrackTableModel::refreshed);
    // Three changes before the event loop runs. The model stays empty until then, and the single
    // refresh shows the five tracks of the second list, never the two of the first.
    model.setTracks(numberedTracks(2));
    model.setTracks(numberedTracks(5));
    model.setKind(TrackTableKind::playlist);
    EXPECT_EQ(model.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(model.count(), 5);
}

// The table reads a page's list itself: no JSON on the way, one refresh per change of the list, none
// for an equal list, and the tracks stay when the list goes.
TEST(TrackTableModel, followsATrackListWithoutCopiesPerRead)
{
    // The list lives on the heap so that the test can destroy it further down while the model is
    // still following it.
    auto list = std::make_unique<TrackList>();
    list->setTracks(numberedTracks(3));
    TrackTableModel model;
    // The list travels as a plain QObject pointer, so the model has to find the TrackList behind
    // it and hand back the same pointer when asked for its value.
    model.setTracksValue(QVariant::fromValue(static_cast<QObject *>(list.get())));
    model.applyNow();
    EXPECT_EQ(model.count(), 3);
    EXPECT_EQ(model.tracksValue().value<QObject *>(), list.get()) << "the list itself, not its JSON forms";
    EXPECT_EQ(&model.tracks(), &list->tracks()) << "the very tracks the list holds, not a copy";

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // A new vector with equal tracks: the comparison goes by content, not by address, so no reset
    // follows and a view would keep its scroll position.
    list->setTracks(numberedTracks(3));
    QCoreApplication::processEvents();
    EXPECT_EQ(resets.count(), 0) << "an equal list changes nothing";
    list->setTracks(numberedTracks(5000));
    EXPECT_EQ(model.count(), 3) << "the refresh waits for the next turn";
    QCoreApplication::processEvents();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.count(), 5000);

    // The model's hold on the tracks does not depend on the list object. After the list has gone
    // the 5000 rows remain, and the model still accepts tracks set directly.
    list.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.count(), 5000);
    model.setTracks(numberedTracks(1));
    model.applyNow();
    EXPECT_EQ(model.count(), 1);
}

// An edit of a followed list (removing or moving runs of tracks) is followed row by row: the rows it
// touches go or move, nothing is reset, the numbers follow their places, and the selection and the
// current row stay on their tracks. Too many runs, or a sorted table, rebuild instead.
TEST(TrackTableModel, followsAListsEditsRowByRow)
{
    struct Case {
        const char *what;
        // Offsets in the list as it stands before the edit, in ascending order; neighbours form
        // one run.
        std::vector<std::size_t> positions;
        // A gap lies between rows and is counted before anything moves, so it runs from 0 to the
        // number of tracks. Moving row 3 down one place therefore needs gap 5: gap 4 is the one
        // right below it and would change nothing.
        std::optional<std::size_t> gap; // none: a removal
        std::vector<int> expected;      // the track numbers after the edit
        int steps;                      // row removals or moves the table sees
    };
    // In the case with runs on both sides, rows 1 and 2 move down to gap 5 as one run, row 5
    // already lies at the gap, and row 8 moves up behind it: two steps for four tracks. Rows that
    // already lie at the gap cost no step at all.
    const Case cases[] = {
        {"one row removed", {4}, std::nullopt, {0, 1, 2, 3, 5, 6, 7, 8, 9}, 1},
        {"two runs removed", {1, 2, 7}, std::nullopt, {0, 3, 4, 5, 6, 8, 9}, 2},
        {"the last row removed", {9}, std::nullopt, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 1},
        {"a row moved up", {6}, 2, {0, 1, 6, 2, 3, 4, 5, 7, 8, 9}, 1},
        {"a row moved down one place", {3}, 5, {0, 1, 2, 4, 3, 5, 6, 7, 8, 9}, 1},
        {"a row moved to the end", {0}, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, 1},
        {"runs on both sides of the gap", {1, 2, 5, 8}, 5, {0, 3, 4, 1, 2, 5, 8, 6, 7, 9}, 2},
        {"rows already at the gap", {4, 5}, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TrackList list;
        list.setTracks(numberedTracks(10));
        TrackTableModel model;
        // Fatal mode ends the run at the first broken rule of the model interface, such as a row
        // count that does not fit the announced removal or move. Row-by-row edits are where such
        // mistakes arise.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setKind(TrackTableKind::playlist);
        model.setTracksValue(QVariant::fromValue(static_cast<QObject *>(&list)));
        model.applyNow();
        // t6 selected and current, t8 selected too.
        model.click(row(model, "t8"), Qt::NoModifier);
        model.click(row(model, "t6"), Qt::ControlModifier);

        // The spies are made after the first refresh and the clicks, so they count nothing but
        // what the edit itself causes.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        if (c.gap)
            list.moveTracks(c.positions, *c.gap);
        else
            list.removeTracks(c.positions);
        QCoreApplication::processEvents();

        std::vector<std::string> expected;
        for (int number : c.expected)
            expected.push_back("t" + std::to_string(number));
        EXPECT_EQ(ids(list.tracks()), expected);
        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(removed.count() + moved.count(), c.steps);
        ASSERT_EQ(model.count(), int(expected.size()));
        for (int at = 0; at < model.count(); ++at) {
            EXPECT_EQ(model.data(model.index(at), TrackTableModel::TrackIDRole).toString().toStdString(),
                      expected[std::size_t(at)]);
            // Rows that were not touched themselves still change their number when something above
            // them goes or moves, so every row is checked and not just the edited ones.
            EXPECT_EQ(model.data(model.index(at), TrackTableModel::NumberRole).toLongLong(), at + 1);
        }
        // Built from the new order, because the model reports its selection by row. When row 8
        // moves up to gap 5, t8 comes before t6.
        std::vector<std::string> stillSelected;
        for (const std::string &id : expected)
            if (id == "t6" || id == "t8")
                stillSelected.push_back(id);
        EXPECT_EQ(selectedIDs(model), stillSelected);
        if (std::find(expected.begin(), expected.end(), "t6") != expected.end())
            EXPECT_EQ(model.currentRow(), row(model, "t6")) << "the current row stays on its track";
    }
}

TEST(TrackTableModel, aRemovedCurrentRowHandsItsPlaceOnSelectedAndLargeOrSortedEditsRebuild)
{
    TrackList list;
    list.setTracks(numberedTracks(100));
    TrackTableModel model;
    model.setKind(TrackTableKind::playlist);
    model.setTracksValue(QVariant::fromValue(static_cast<QObject *>(&list)));
    model.applyNow();

    // Delete on the current row: the next row takes its place, selected, so Delete goes on.
    model.click(row(model, "t99"), Qt::NoModifier);
    // Offset 99 is the last row, so there is no next row to take over and the place falls to the
    // new last row, 98. The removal of t10 further down shows the usual case, where the row below
    // moves up into its place.
    list.removeTracks({99});
    QCoreApplication::processEvents();
    EXPECT_EQ(model.currentRow(), 98) << "the new last row";
    EXPECT_EQ(selectedIDs(model), std::vector<std::string>{"t98"});
    model.click(row(model, "t10"), Qt::NoModifier);
    list.removeTracks({10});
    QCoreApplication::processEvents();
    EXPECT_EQ(selectedIDs(model), std::vector<std::string>{"t11"});

    // More runs than an edit takes one by one: one rebuild, with the right rows.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    std::vector<std::size_t> everyOther;
    // Forty runs of one row each, at offsets 0, 2 and so on up to 78. Of the 98 tracks still there
    // 58 remain, and t1 is then the first.
    for (std::size_t at = 0; at < 80; at += 2)
        everyOther.push_back(at);
    list.removeTracks(everyOther);
    QCoreApplication::processEvents();
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(model.count(), 58);
    EXPECT_EQ(model.data(model.index(0), TrackTableModel::TrackIDRole).toString(), "t1");

    // A sorted table shows another order than the list's: it rebuilds, sorted still.
    model.sortBy("title");
    ASSERT_EQ(model.sortColumn(), "title");
    // The spy has already counted the rebuild above, and sorting may add to it, so the move is
    // measured against the count at this point.
    const int resetsBefore = resets.count();
    list.moveTracks({0}, 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(resets.count(), resetsBefore + 1);
    std::vector<int> numbers; // "Track 12" sorts after "Track 3": digits by value
    // Cutting the first six characters, "Track ", leaves the number, which makes the order
    // checkable by value where a comparison of the titles as text would put 12 before 3.
    for (int at = 0; at < model.count(); ++at)
        numbers.push_back(model.data(model.index(at), TrackTableModel::TitleRole).toString().mid(6).toInt());
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_EQ(model.count(), 58);
}

// Alt+Up and Alt+Down ask to move the selected rows one place, and nothing at the ends or while the
// table cannot reorder.
TEST(TrackTableModel, altArrowsAskToMoveTheSelectedRowsOnePlace)
{
    Table table(numberedTracks(5), TrackTableKind::playlist);
    TrackTableModel &model = table.model;
    // Reordering is off until it is asked for, and the change takes effect with the refresh, hence
    // the applyNow() that follows.
    model.setCanReorder(true);
    model.applyNow();
    QSignalSpy moves(&model, &TrackTableModel::moveRequested);
    model.click(1, Qt::NoModifier);
    model.click(2, Qt::ShiftModifier);
    model.moveSelectedBy(-1);
    // The model merely asks for the move and leaves its rows alone, so this call starts again from
    // rows 1 and 2. Upwards the target is gap 0, above row 0. Downwards it is gap 4, since gap 3
    // lies directly below the selection and would move nothing.
    model.moveSelectedBy(1);
    ASSERT_EQ(moves.count(), 2);
    EXPECT_EQ(moves[0][0].value<QList<int>>(), (QList<int>{1, 2}));
    EXPECT_EQ(moves[0][1].toInt(), 0);
    EXPECT_EQ(moves[1][1].toInt(), 4) << "into the gap after the row below";
    model.click(4, Qt::NoModifier);
    model.moveSelectedBy(1);
    model.click(0, Qt::NoModifier);
    model.moveSelectedBy(-1);
    // Row 0 is selected and has a row below it, so the last call could move it; what holds it back
    // is the switch alone.
    model.setCanReorder(false);
    model.applyNow();
    model.moveSelectedBy(1);
    EXPECT_EQ(moves.count(), 2);
}

namespace {

// Being a QObject lets it pass through setMarksObject(), and Q_INTERFACES lets a qobject_cast find
// TrackMarks behind that pointer. The class is declared in a source file, so its meta-object code
// comes from the moc include at the end.
class FavouriteMarks : public QObject, public TrackMarks {
    Q_OBJECT
    Q_INTERFACES(ostrel::TrackMarks)

public:
    bool isFavourite(const Track &track) const override { return favourites.contains(track.id().rawValue); }
    // Keyed by the raw id. Changing the set sends no signal, so a test has to move the model's
    // revision before the rows are read again.
    std::set<std::string> favourites;
};

} // namespace

// The favourite marks of the moment come from the marks object and are read again when its revision
// moves: the rows change, the table is not rebuilt (the selection and the scroll stay).
TEST(TrackTableModel, favouriteMarksAreReadAgainWithoutARebuild)
{
    std::vector<Track> tracks = numberedTracks(3);
    tracks[0].setIsFavourite(true);
    Table table(tracks);
    TrackTableModel &model = table.model;
    const auto favourite = [&](int r) { return model.data(model.index(r), TrackTableModel::FavouriteRole).toBool(); };
    EXPECT_TRUE(favourite(0)) << "without marks the track's own flag";

    FavouriteMarks marks;
    marks.favourites = {"t1"};
    model.setMarksObject(&marks);
    // The marks object outranks the track's own flag: t0 carries the flag but is missing from the
    // set, so it no longer shows as favourite.
    EXPECT_FALSE(favourite(0));
    EXPECT_TRUE(favourite(1));

    model.click(2, Qt::NoModifier);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    marks.favourites = {"t2"};
    // Setting the new revision is what announces the changed set. It takes effect without
    // applyNow(), and one dataChanged signal that names just the favourite role covers it, so row
    // 2 stays selected.
    model.setMarksRevision(1);
    EXPECT_TRUE(favourite(2));
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{TrackTableModel::FavouriteRole});
    EXPECT_EQ(selectedIDs(model), (std::vector<std::string>{"t2"}));

    QObject plain;
    model.setMarksObject(&plain); // no marks interface: the tracks' own flags
    EXPECT_TRUE(favourite(0));
}

// Grouped by disc the model makes the album's disc headings from its tracks, and follows them.
TEST(TrackTableModel, discSectionsComeFromTheTracks)
{
    std::vector<Track> tracks = numberedTracks(4);
    // Three tracks on disc 1 and one on disc 2 give the rows heading, t0, t1, t2, heading, t3: six
    // in all, with the second heading at row 4.
    for (std::size_t i = 0; i < tracks.size(); ++i)
        tracks[i].setDiscNumber(i < 3 ? 1 : 2);
    TrackList list;
    list.setTracks(tracks);
    TrackTableModel model;
    model.setSource(&list);
    model.setDiscSections(true);
    model.applyNow();
    ASSERT_EQ(model.count(), 6);
    EXPECT_EQ(model.data(model.index(0), TrackTableModel::HeadingTitleRole).toString(), "DISC 1");
    EXPECT_EQ(model.data(model.index(4), TrackTableModel::HeadingTitleRole).toString(), "DISC 2");

    std::vector<Track> oneDisc = tracks;
    for (Track &track : oneDisc)
        track.setDiscNumber(1);
    list.setTracks(oneDisc);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.count(), 4) << "one disc: no heading";
    // Bringing back the tracks of two discs first makes sure that the missing headings below come
    // from the switch and not from the list.
    list.setTracks(tracks);
    model.setDiscSections(false);
    model.applyNow();
    EXPECT_EQ(model.count(), 4) << "not grouped";
}

// The keys move the current row over track rows only (disc headings are passed over): Up and Down one
// row, Page Up and Page Down a page, Home and End to the ends; Shift extends from the anchor, Ctrl
// moves only the current row, and Ctrl+Space selects it or not.
TEST(TrackTableModel, keysMoveTheCurrentRowAndTheSelection)
{
    struct Key {
        // Counted in rows, negative for upwards. A page is simply a larger step, such as 3.
        int delta;
        int modifiers;
    };
    struct Case {
        const char *name;
        std::vector<Key> keys;
        // Set when Ctrl+Space is to follow after all the keys of the case have been handled.
        bool toggle = false;
        int current;
        std::vector<std::string> selected;
    };
    // Far more than the ten rows of the table, so a step of this size stands for Home or End and
    // stops at the first or last track row. The case with 999 shows that another oversized step
    // stops there too.
    const int end = 1000;
    // With Shift, two Downs put the anchor on row 2, t1. Three rows further is row 5, the second
    // heading, so the current row becomes 6 and the selection runs from t1 to t4 without the
    // heading. In the Ctrl cases the current row goes from 1 to 3 while t0 stays selected, and the
    // toggle then adds t2.
    const std::vector<Case> cases{
        {"the first Down takes the first track row, past the heading", {{1, 0}}, false, 1, {"t0"}},
        {"the first Up takes the last row", {{-1, 0}}, false, 9, {"t7"}},
        {"Down steps over the second disc's heading", {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}, false, 6, {"t4"}},
        {"a page down, then a page up", {{1, 0}, {3, 0}, {-3, 0}}, false, 1, {"t0"}},
        {"End, then Home", {{end, 0}, {-end, 0}}, false, 1, {"t0"}},
        {"a page past the end stops at the last row", {{1, 0}, {end - 1, 0}}, false, 9, {"t7"}},
        {"Shift extends from the anchor", {{1, 0}, {1, 0}, {3, Qt::ShiftModifier}}, false, 6, {"t1", "t2", "t3", "t4"}},
        {"Ctrl moves only the current row", {{1, 0}, {2, Qt::ControlModifier}}, false, 3, {"t0"}},
        {"Ctrl+Space adds the current row", {{1, 0}, {2, Qt::ControlModifier}}, true, 3, {"t0", "t2"}},
        {"Shift+End selects to the last row",
         {{1, 0}, {end, Qt::ShiftModifier}},
         false,
         9,
         {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7"}},
    };
    std::vector<Track> tracks = numberedTracks(8);
    for (std::size_t i = 0; i < tracks.size(); ++i)
        tracks[i].setDiscNumber(i < 4 ? 1 : 2); // rows: heading, t0…t3, heading, t4…t7
    for (const Case &test : cases) {
        // Each case has a table of its own, so no current row, anchor or selection carries over
        // from the one before.
        Table table(tracks);
        TrackTableModel &model = table.model;
        model.setDiscSections(true);
        model.applyNow();
        QSignalSpy shown(&model, &TrackTableModel::positionRequested);
        for (const Key &key : test.keys)
            model.moveCurrent(key.delta, key.modifiers);
        if (test.toggle)
            model.toggleCurrent();
        EXPECT_EQ(model.currentRow(), test.current) << test.name;
        EXPECT_EQ(selectedIDs(model), test.selected) << test.name;
        // Stops here when nothing was requested, because last() on an empty spy is not allowed.
        ASSERT_FALSE(shown.isEmpty()) << test.name;
        EXPECT_EQ(shown.last()[0].toInt(), test.current) << test.name << ": the current row is shown";
    }
}

// Entering the table by keys: the first track row becomes current and selected; a current row stays
// and is shown. Return plays from the current row.
TEST(TrackTableModel, enteringByKeysKeepsOrMakesTheCurrentRow)
{
    Table table(numberedTracks(5));
    TrackTableModel &model = table.model;
    QSignalSpy played(&model, &TrackTableModel::playRequested);
    QSignalSpy shown(&model, &TrackTableModel::positionRequested);
    model.enter();
    EXPECT_EQ(model.currentRow(), 0);
    EXPECT_EQ(selectedIDs(model), (std::vector<std::string>{"t0"}));
    model.click(3, Qt::NoModifier);
    // Ctrl separates the current row from the selection, 1 against 3. Without that split, the
    // checks below could not tell which of the two enter() and playCurrent() go by.
    model.moveCurrent(-2, Qt::ControlModifier); // current 1, t3 still selected
    model.enter();
    EXPECT_EQ(model.currentRow(), 1);
    EXPECT_EQ(shown.last()[0].toInt(), 1);
    model.playCurrent();
    ASSERT_EQ(played.count(), 1);
    EXPECT_EQ(played[0][1].toInt(), 1) << "from the current row, not the selected one";

    // With no track row to take, entering leaves the current row at -1 instead of pointing at a
    // row that does not exist.
    Table empty({});
    empty.model.enter();
    EXPECT_EQ(empty.model.currentRow(), -1);
}

// A row reads as it shows its track, in words: title, artist, duration, and "playing" on the playing
// track; other rows have no name.
TEST(TrackTableModel, rowsReadTitleArtistDurationAndPlaying)
{
    std::vector<Track> tracks{tableTrack("a", "So What"), tableTrack("b", std::string(500, 'x'))};
    tracks[0].setArtist("Miles Davis");
    // 562 seconds are 9 minutes and 22 seconds, read as 9:22.
    tracks[0].setDuration(562);
    tracks[1].setDiscNumber(2);
    Table table(tracks);
    TrackTableModel &model = table.model;
    const auto name = [&](int r) {
        return model.data(model.index(r), TrackTableModel::AccessibleNameRole).toString().toStdString();
    };
    EXPECT_EQ(name(0), "So What, Miles Davis, 9:22");
    EXPECT_LE(name(1).size(), 210u) << "a name is bounded";
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The playing mark takes effect at once, without a refresh, and a single change signal is
    // enough for the row that now plays.
    model.setPlayingID("a");
    EXPECT_EQ(name(0), "So What, Miles Davis, 9:22, playing");
    EXPECT_EQ(changed.count(), 1);

    // The second track has disc number 2 and the first has none, which is enough for headings, so
    // row 0 is now a heading and its name is empty.
    model.setDiscSections(true);
    model.applyNow();
    EXPECT_EQ(name(0), "") << "a disc heading";
}

TEST(TrackTableModel, clickCtrlAndShiftSelectTrackRows)
{
    Table table(numberedTracks(6));
    TrackTableModel &model = table.model;
    model.click(1, Qt::NoModifier);
    model.click(3, Qt::ControlModifier);
    EXPECT_EQ(selectedIDs(model), (std::vector<std::string>{"t1", "t3"}));
    model.click(5, Qt::ShiftModifier); // from the anchor, 3
    EXPECT_EQ(selectedIDs(model), (std::vector<std::string>{"t3", "t4", "t5"}));
    // Ctrl on a selected row takes it out of the selection but still makes it the current row, and
    // that is why the step below starts from 4 and lands on 3.
    model.click(4, Qt::ControlModifier);
    EXPECT_EQ(selectedIDs(model), (std::vector<std::string>{"t3", "t5"}));
    model.step(-1, false); // from the current row, 4
    EXPECT_EQ(selectedIDs(model), (std::vector<std::string>{"t3"}));
    // Extending goes from the anchor that the plain step left on row 3 down to row 4, so both are
    // selected.
    model.step(+1, true);
    EXPECT_EQ(selectedIDs(model), (std::vector<std::string>{"t3", "t4"}));
}

TEST(TrackTableModel, selectionFollowsTheTracksAcrossResortsAndNewLists)
{
    std::vector<Track> tracks{tableTrack("a", "Delta"), tableTrack("b", "Alpha"), tableTrack("c", "Charlie"),
                              tableTrack("d", "Bravo")};
    Table table(tracks);
    TrackTableModel &model = table.model;
    model.click(0, Qt::NoModifier);
    model.click(2, Qt::ControlModifier);
    // The new order is Alpha, Bravo, Charlie, Delta, or b, d, c, a. The selected rows move from 0
    // and 2 to 3 and 2, so c is now reported before a.
    model.sortBy("title");
    EXPECT_EQ(selectedIDs(model), (std::vector<std::string>{"c", "a"})); // rows Charlie, Delta
    EXPECT_EQ(model.data(model.index(row(model, "a")), TrackTableModel::SelectedRole), true);

    // Shift after the re-sort extends in the new order.
    model.click(row(model, "b"), Qt::NoModifier);
    model.click(row(model, "c"), Qt::ShiftModifier);
    EXPECT_EQ(selectedIDs(model), (std::vector<std::string>{"b", "d", "c"}));

    // A new list: the same tracks stay selected wherever they are; a missing one is dropped; a track
    // listed twice comes back selected twice.
    model.setTracks(
        {tableTrack("c", "Charlie"), tableTrack("e", "Echo"), tableTrack("b", "Alpha"), tableTrack("c", "Charlie")});
    model.applyNow();
    // Before the new list came, b, d and c were selected. Sorted by title the rows are now b, c,
    // c, e: d has gone with its track, and e, which is new, starts unselected.
    EXPECT_EQ(selectedIDs(model), (std::vector<std::string>{"b", "c", "c"}));

    model.click(row(model, "e"), Qt::NoModifier);
    EXPECT_EQ(model.sortColumn(), "title"); // the sort survives new configurations
    // Sorting again by the same column turns the direction round, and the selection stays on its
    // track through that as well.
    model.sortBy("title");
    EXPECT_FALSE(model.sortAscending());
    EXPECT_EQ(selectedIDs(model), (std::vector<std::string>{"e"}));
}

TEST(TrackTableModel, playingPlaysTheShownOrderFromTheRow)
{
    std::vector<Track> tracks = numberedTracks(4);
    tracks[0].setDuration(300);
    tracks[1].setDuration(100);
    tracks[2].setDuration(200);
    Table table(tracks);
    TrackTableModel &model = table.model;
    QSignalSpy played(&model, &TrackTableModel::playRequested);
    model.sortBy("time");
    // By time the rows are t1, t2, t0 and last t3, so t2 stands in row 1. The signal carries the
    // sorted list with that row as its index, not the track's place in the given list.
    model.playRow(row(model, "t2"));
    ASSERT_EQ(played.count(), 1);
    EXPECT_EQ(ids(playedTracks(played[0][0])), (std::vector<std::string>{"t1", "t2", "t0", "t3"}));
    EXPECT_EQ(played[0][1].toInt(), 1);

    // No selection, a negative row and a row past the end each pass without a signal, which leaves
    // the count at 1.
    model.playFirstSelected(); // nothing selected
    model.playRow(-1);
    model.playRow(99);
    EXPECT_EQ(played.count(), 1);
    // Row 3 is clicked first and row 1 second. The first selected row goes by position in the
    // table, so playing starts from 1.
    model.click(3, Qt::NoModifier);
    model.click(1, Qt::ControlModifier);
    model.playFirstSelected();
    EXPECT_EQ(played.last()[1].toInt(), 1);
}

TEST(TrackTableModel, removingNeedsAnEditableListAndTakesTheSelectionOrOneRow)
{
    Table table(numberedTracks(5));
    TrackTableModel &model = table.model;
    QSignalSpy removed(&model, &TrackTableModel::removeRequested);
    model.click(1, Qt::NoModifier);
    model.click(3, Qt::ControlModifier);
    model.removeSelected();
    EXPECT_EQ(removed.count(), 0); // not editable
    // Until the refresh has applied this, a request to remove is dropped silently, as the call
    // above shows.
    model.setCanRemove(true);
    model.applyNow();
    model.removeSelected();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][0].value<QList<int>>(), (QList<int>{1, 3}));
    // A row outside the selection is removed alone, and rows 1 and 3 stay selected for the call
    // that follows.
    model.removeRow(4); // not selected: that row alone
    EXPECT_EQ(removed[1][0].value<QList<int>>(), (QList<int>{4}));
    model.removeRow(3); // selected: the whole selection
    EXPECT_EQ(removed[2][0].value<QList<int>>(), (QList<int>{1, 3}));
}

TEST(TrackTableModel, columnsComeFromTheStoredLayoutInDeclarationOrder)
{
    Table table(numberedTracks(3));
    TrackTableModel &model = table.model;
    // From here on column changes are written to the store, under the name of the table's kind.
    model.setLayoutStore(&table.store);
    model.applyNow();
    const auto columnNames = [&] {
        std::vector<std::string> names;
        for (TrackColumn column : model.columns()->columns())
            names.push_back(std::string(rawValue(column)));
        return names;
    };
    EXPECT_EQ(columnNames(), (std::vector<std::string>{"number", "title", "artist", "time", "favourite"}));
    // The year column appears between artist and time although the stored text below lists it
    // last: the store keeps the order in which columns were switched on, and the table sorts them
    // into declaration order for display.
    model.toggleColumn("year");
    EXPECT_EQ(columnNames(), (std::vector<std::string>{"number", "title", "artist", "year", "time", "favourite"}));
    EXPECT_EQ(table.store.storedText("album").toStdString(),
              R"({"visible":["number","title","artist","time","favourite","year"],"widths":[]})");
    // Just the width set by hand is stored. The attempt on the title leaves no entry, since its
    // width comes from the room the other columns leave.
    model.resizeColumn("artist", 250);
    model.resizeColumn("title", 500); // title is never resized by hand
    EXPECT_EQ(table.store.load(TrackTableKind::album)->widths,
              (std::map<TrackColumn, double>{{TrackColumn::artist, 250}}));

    // Another table of the kind opens with that layout; a stored list without title still shows it.
    TrackTableModel other;
    other.setLayoutStore(&table.store);
    other.setKind(TrackTableKind::album);
    other.setAvailableWidth(700);
    other.applyNow();
    EXPECT_EQ(other.columns()->columns().size(), 6u);
    EXPECT_EQ(other.columns()->widths()[2], 250);
    table.store.storeText("list", R"({"visible":["number"],"widths":[]})");
    other.setKind(TrackTableKind::list);
    other.applyNow();
    EXPECT_EQ(other.columns()->columns(), (std::vector<TrackColumn>{TrackColumn::number, TrackColumn::title}));
}

TEST(TrackTableModel, hidingTheSortColumnResetsTheSort)
{
    Table table(numberedTracks(3));
    TrackTableModel &model = table.model;
    model.toggleColumn("year");
    model.sortBy("year");
    // The second call on the same column turns the sort to descending, so the test can see that
    // the direction is reset too, not just the column.
    model.sortBy("year");
    EXPECT_EQ(model.sort(), (TrackSort{TrackColumn::year, false}));
    // Hiding a column that the rows are not sorted by must leave the sort alone; hiding year
    // afterwards brings back the default.
    model.toggleColumn("artist");
    EXPECT_EQ(model.sort(), (TrackSort{TrackColumn::year, false}));
    model.toggleColumn("year");
    EXPECT_EQ(model.sort(), TrackSort{});
}

TEST(TrackTableModel, dropsAreTakenOnlyFromThisTableInsideTheList)
{
    Table table(numberedTracks(10));
    TrackTableModel &model = table.model;
    QSignalSpy moved(&model, &TrackTableModel::moveRequested);
    QQuickItem tableItem;
    // The drop check recognises its own rows by this property, found by going up from the dragged
    // item to its parents. The row item itself does not carry it.
    tableItem.setProperty("trackTableModel", QVariant::fromValue<QObject *>(&model));
    // The row is a child of the table item and declared after it, so it is destroyed first and has
    // left its parent by the time the parent deletes its children.
    QQuickItem rowItem(&tableItem);
    QQuickItem foreign;

    EXPECT_FALSE(model.dropRows(&rowItem, "[1,2]", 5)); // the owner does not reorder
    model.setCanReorder(true);
    model.applyNow();
    // With ten tracks the offsets run from 0 to 9, but the destination is a gap and may be 10,
    // below the last row. A single bad offset refuses the whole drop: [1,10] moves nothing, not
    // even row 1.
    const struct {
        const char *name;
        QQuickItem *source;
        const char *rows;
        int destination;
        bool taken;
    } cases[] = {
        {"rows onto row 5", &rowItem, "[1,2]", 5, true},
        {"after the last row", &rowItem, "[0]", 10, true},
        {"another table's drag", &foreign, "[1,2]", 5, false},
        {"no source (another application)", nullptr, "[1,2]", 5, false},
        {"offset past the list", &rowItem, "[1,10]", 5, false},
        {"negative offset", &rowItem, "[-1]", 5, false},
        {"destination past the end", &rowItem, "[1]", 11, false},
        {"negative destination", &rowItem, "[1]", -1, false},
        {"not offsets", &rowItem, R"({"ids":[]})", 5, false},
        {"no offsets", &rowItem, "[]", 5, false},
    };
    for (const auto &c : cases) {
        // Emptied for each case, so a signal from an accepted drop is not counted for the next
        // one.
        moved.clear();
        EXPECT_EQ(model.dropRows(c.source, QString::fromUtf8(c.rows), c.destination), c.taken) << c.name;
        EXPECT_EQ(moved.count(), c.taken ? 1 : 0) << c.name;
    }
    // The dragged order does not matter: the request lists the rows in ascending order, as the
    // list's own edits take them.
    model.dropRows(&rowItem, "[2,1]", 5);
    EXPECT_EQ(moved.last()[0].value<QList<int>>(), (QList<int>{1, 2}));

    // Under a sort a gap between shown rows no longer means a place in the list, so moving is off
    // even though reordering is still allowed.
    model.sortBy("title"); // not the given order any more
    EXPECT_FALSE(model.canMove());
    EXPECT_FALSE(model.dropRows(&rowItem, "[1]", 5));
}

TEST(TrackTableModel, dragDataCarriesTheSelectionOrTheRow)
{
    Table table(numberedTracks(5));
    TrackTableModel &model = table.model;
    model.click(1, Qt::NoModifier);
    model.click(3, Qt::ControlModifier);
    // Row 3 belongs to the selection, so the data carries both selected rows, once as offsets for
    // a move inside the table and once as track ids for other targets. Row 4 below is not selected
    // and travels alone, and a row past the end gives an empty map.
    const QVariantMap selected = model.dragData(3);
    EXPECT_EQ(TrackDragPayload::decodeRows(selected.value(TrackDragPayload::tableRowsMimeType).toString().toUtf8()),
              (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(TrackDragPayload::decode(selected.value(TrackDragPayload::tracksMimeType).toString().toUtf8()),
              (std::vector<ItemID>{ItemID::jellyfin("t1"), ItemID::jellyfin("t3")}));
    EXPECT_EQ(
        TrackDragPayload::decodeRows(model.dragData(4).value(TrackDragPayload::tableRowsMimeType).toString().toUtf8()),
        (std::vector<int64_t>{4}));
    EXPECT_TRUE(model.dragData(7).isEmpty());
}

TEST(TrackTableModel, typeSelectKeysFollowTheSortColumn)
{
    std::vector<Track> tracks{tableTrack("a", "Song"), tableTrack("b", "Tune")};
    tracks[0].setAlbumTitle("Zebra");
    tracks[1].setAlbumTitle("Apple");
    tracks[0].setYear(1990);
    Table table(tracks);
    TrackTableModel &model = table.model;
    EXPECT_EQ(model.typeSelectKey(0), "Song");
    model.sortBy("album");
    EXPECT_EQ(model.typeSelectKey(0), "Apple");
    // A year is no text to type against, so the key falls back to the title. The track from 1990
    // comes first and the one without a year last, which makes row 0 "Song".
    model.sortBy("year");
    EXPECT_EQ(model.typeSelectKey(0), "Song");
    EXPECT_FALSE(model.typeSelectKey(5));
}

TEST(TrackTableModel, headingRowsReadTheDiscAndItsSummary)
{
    const std::vector<Track> tracks = numberedTracks(3);
    TrackTableModel model;
    model.setTracks(tracks);
    // The sections keep the order given, disc 2 before disc 1. One heading and three tracks fill
    // rows 0 to 3, so the second heading is row 4. Its group repeats a track that the first one
    // has used, and it still counts 1 song; without a duration the minutes are left out.
    model.setSections(std::vector<DiscGroup>{{2, tracks, 3 * 60.0}, {1, {tracks[0]}, std::nullopt}});
    model.applyNow();
    EXPECT_EQ(model.data(model.index(0), TrackTableModel::HeadingTitleRole), "DISC 2");
    EXPECT_EQ(model.data(model.index(0), TrackTableModel::HeadingSummaryRole), QString::fromUtf8("3 songs · 3 min"));
    EXPECT_EQ(model.data(model.index(4), TrackTableModel::HeadingSummaryRole), "1 song");
    EXPECT_EQ(model.data(model.index(0), TrackTableModel::KindRole), "heading");
}

TEST(TrackTableModel, aLongTitleTakesTheRoomShortArtistNamesLeave)
{
    std::vector<Track> tracks{tableTrack("a", "Freddie Slowly (Live at the Harbour Hall, Second Night, Encore)"),
                              tableTrack("b", "So What")};
    for (Track &track : tracks)
        track.setArtist("Miles Grey");
    Table table(tracks);
    table.model.setAvailableWidth(476); // number 44, artist 180, time 56, favourite 52 leave the title 144
    // A reference into the model's columns, good for the checks up to the next refresh. After the
    // tracks change, the widths are read anew from the model.
    const std::vector<double> &widths = table.model.columns()->widths();
    ASSERT_EQ(table.model.columns()->columns()[2], TrackColumn::artist);
    EXPECT_GT(widths[1], 200) << "the title takes the artist's unused room";
    EXPECT_LT(widths[2], 150);
    EXPECT_GE(widths[2], 60) << "the artist keeps room for its header and names";
    // Room is passed from one column to the other, never created: whatever the artist column gives
    // up goes to the title, and the sum still fills the available width exactly.
    EXPECT_DOUBLE_EQ(widths[0] + widths[1] + widths[2] + widths[3] + widths[4], 476);

    // One long name is enough: the artist column has to suit its widest entry, so it keeps its 180
    // and the title falls back to 144.
    tracks[1].setArtist("Miles Grey & the Harbour Hall Orchestra with Friends");
    table.model.setTracks(tracks);
    table.model.applyNow();
    EXPECT_EQ(table.model.columns()->widths()[2], 180) << "an artist column whose names fill it gives nothing";
    EXPECT_EQ(table.model.columns()->widths()[1], 144);
}

#include "TrackTableModelTest.moc"

// The playlist editor's rows: each entry change reaches the model's rows and the editor's track table
// over them as a move or removal of only the rows it touches (never a reset, also once the server has
// answered), and the table's selection follows its rows, so Alt+Up, Alt+Down and Delete can go on from
// it. The track table measures its texts: a GUI program.
#include "OstrelCore/library/PlaylistReorder.h"
#include "OstrelScreens/library/playlist/PlaylistModel.h"
#include "OstrelUI/table/TrackTableModel.h"
#include "tests/screens/library/DetailFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

// A namespace of its own: the program's sources compile together.
namespace ostrel::test::playlistEditorTable {
namespace {

// Entries "e1", "e2", … holding t1, t2, …
std::vector<PlaylistEntry> entriesUpTo(int count)
{
    std::vector<PlaylistEntry> entries;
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

std::vector<PlaylistEntry> pick(const std::vector<PlaylistEntry> &from, std::vector<int> numbers)
{
    std::vector<PlaylistEntry> out;
    for (int n : numbers)
        out.push_back(from[static_cast<size_t>(n - 1)]);
    return out;
}

std::string moveKey(const std::string &entry, int64_t index)
{
    return "movePlaylistEntry p " + entry + " " + std::to_string(index);
}

class PlaylistEditorTableTest : public DetailFixture {
protected:
    // A model showing the server's entries e1…e<count> of playlist "p".
    std::unique_ptr<PlaylistModel> loaded(int count)
    {
        server->answer("playlistEntries p", entriesUpTo(count));
        Playlist seed;
        seed.id = ItemID::jellyfin("p");
        seed.name = "Road Trip";
        auto model = std::make_unique<PlaylistModel>(seed, library);
        awaitBlocking(model->load());
        return model;
    }
    void finishChange(const PlaylistModel &model)
    {
        for (int i = 0; i < 50 && model.isChanging(); ++i)
            settle();
    }

    LibraryContext library = makeLibrary();
};

struct RowSignals {
    explicit RowSignals(QAbstractItemModel *model)
        : tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal),
          moved(model, &QAbstractItemModel::rowsMoved), removed(model, &QAbstractItemModel::rowsRemoved),
          reset(model, &QAbstractItemModel::modelReset)
    {}
    // Each signal's [first, last, destination] (destination -1 for removals).
    static std::vector<std::vector<int>> spans(const QSignalSpy &spy, bool moves)
    {
        std::vector<std::vector<int>> out;
        for (const QList<QVariant> &arguments : spy)
            out.push_back({arguments[1].toInt(), arguments[2].toInt(), moves ? arguments[4].toInt() : -1});
        return out;
    }
    QAbstractItemModelTester tester;
    QSignalSpy moved;
    QSignalSpy removed;
    QSignalSpy reset;
};

struct RowEdit {
    bool removes = false;
    std::set<int64_t> positions;
    int64_t target = 0; // for a move
};

struct RowChangeCase {
    const char *name;
    std::vector<RowEdit> edits;
    std::vector<std::vector<int>> moved; // [first, last, destination]
    std::vector<std::vector<int>> removed;
    std::vector<int> order; // the entries' numbers afterwards
};

void PrintTo(const RowChangeCase &c, std::ostream *out)
{
    *out << c.name;
}

class PlaylistRowChangeTest : public PlaylistEditorTableTest, public ::testing::WithParamInterface<RowChangeCase> {};

// The model's rows and the editor's track table over them both take the changes as row moves or
// removals, never a reset, also once the server has answered (the first change is held until every
// change is made, so the others queue behind it).
TEST_P(PlaylistRowChangeTest, anEditChangesOnlyTheRowsItTouches)
{
    const RowChangeCase &c = GetParam();
    auto model = loaded(8);
    TrackTableModel table;
    table.setSource(static_cast<TrackList *>(model->trackRows()));
    table.setCanReorder(true);
    table.applyNow();
    ASSERT_EQ(table.count(), 8);
    RowSignals rows(model->trackRows());
    RowSignals tableRows(&table);
    server->answer("playlistEntries p", pick(entriesUpTo(8), c.order));
    std::optional<std::string> first;
    for (const RowEdit &edit : c.edits) {
        std::vector<std::string> keys;
        if (edit.removes) {
            std::string list;
            for (const int64_t position : edit.positions)
                list += (list.empty() ? "" : ",") + model->entries()[std::size_t(position)].id;
            keys.push_back("removeFromPlaylist p " + list);
        } else {
            for (const PlaylistMove &move : PlaylistReorder(model->entries(), edit.positions, edit.target).moves)
                keys.push_back(moveKey(move.entry, move.index));
        }
        for (const std::string &key : keys)
            server->succeed(key);
        if (!first) {
            first = keys.front();
            server->hold(*first);
        }
        if (edit.removes)
            model->remove(edit.positions);
        else
            model->move(edit.positions, edit.target);
    }
    server->release(*first);
    finishChange(*model);
    EXPECT_EQ(server->callCount("playlistEntries p"), 2u); // the load's, and one after the changes

    std::vector<std::string> order;
    for (const int number : c.order)
        order.push_back("t" + std::to_string(number));
    EXPECT_EQ(ids(model->tracks()), order);
    EXPECT_EQ(ids(table.tracks()), order);
    for (RowSignals *spies : {&rows, &tableRows}) {
        EXPECT_EQ(RowSignals::spans(spies->moved, true), c.moved);
        EXPECT_EQ(RowSignals::spans(spies->removed, false), c.removed);
        EXPECT_EQ(spies->reset.count(), 0);
    }
    EXPECT_EQ(table.count(), int(c.order.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaylistRowChangeTest,
    ::testing::Values(
        RowChangeCase{"oneRowDown", {{false, {1}, 4}}, {{2, 3, 1}}, {}, {1, 3, 4, 2, 5, 6, 7, 8}},
        RowChangeCase{"aBlockToTheTop", {{false, {5, 6}, 0}}, {{5, 6, 0}}, {}, {6, 7, 1, 2, 3, 4, 5, 8}},
        RowChangeCase{"theFirstToTheEnd", {{false, {0}, 8}}, {{1, 7, 0}}, {}, {2, 3, 4, 5, 6, 7, 8, 1}},
        RowChangeCase{"scatteredRowsOneRunAtATime",
                      {{false, {1, 4, 7}, 3}},
                      {{2, 2, 1}, {4, 4, 3}, {7, 7, 4}},
                      {},
                      {1, 3, 2, 5, 8, 4, 6, 7}},
        RowChangeCase{
            "runsOfRowsRemovedFromTheLast", {{true, {1, 2, 5}, 0}}, {}, {{5, 5, -1}, {1, 2, -1}}, {1, 4, 5, 7, 8}},
        RowChangeCase{"aRemovalAndAMoveWhileAMoveIsOnItsWay",
                      {{false, {0}, 2}, {true, {0}, 0}, {false, {6}, 0}},
                      {{1, 1, 0}, {6, 6, 0}},
                      {{0, 0, -1}},
                      {8, 1, 3, 4, 5, 6, 7}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlaylistEditorTableTest, theSelectionFollowsItsRowsAndAltArrowsMoveThem)
{
    auto model = loaded(6);
    TrackTableModel table;
    table.setSource(static_cast<TrackList *>(model->trackRows()));
    table.setCanReorder(true);
    table.setCanRemove(true);
    table.applyNow();
    QObject::connect(&table, &TrackTableModel::moveRequested, model.get(), &PlaylistModel::moveRows);
    QObject::connect(&table, &TrackTableModel::removeRequested, model.get(), &PlaylistModel::removeRows);
    RowSignals tableRows(&table);
    // The entries after the first change wait until every change is made.
    server->hold("playlistEntries p");
    const auto allowMove = [&](std::set<int64_t> positions, int64_t target) {
        for (const PlaylistMove &move : PlaylistReorder(model->entries(), positions, target).moves)
            server->succeed(moveKey(move.entry, move.index));
    };

    // Rows 2 and 3 (e3, e4) selected, moved down twice and up once by keys: they go together.
    table.click(2, Qt::NoModifier);
    table.click(3, Qt::ShiftModifier);
    allowMove({2, 3}, 5);
    table.moveSelectedBy(1);
    EXPECT_EQ(table.selection().rows(), (std::vector<std::size_t>{3, 4}));
    allowMove({3, 4}, 6);
    table.moveSelectedBy(1);
    table.moveSelectedBy(1); // at the end already: nothing
    allowMove({4, 5}, 3);
    table.moveSelectedBy(-1);
    EXPECT_EQ(entryIDs(model->entries()), (std::vector<std::string>{"e1", "e2", "e5", "e3", "e4", "e6"}));
    EXPECT_EQ(table.selection().rows(), (std::vector<std::size_t>{3, 4}));
    EXPECT_EQ(tableRows.moved.count(), 3);

    // Delete: the selected rows go, and the row now in their place is selected.
    server->succeed("removeFromPlaylist p e3,e4");
    table.removeSelected();
    EXPECT_EQ(entryIDs(model->entries()), (std::vector<std::string>{"e1", "e2", "e5", "e6"}));
    EXPECT_EQ(table.selection().rows(), std::vector<std::size_t>{3});
    EXPECT_EQ(table.currentRow(), 3);

    server->answer("playlistEntries p", pick(entriesUpTo(6), {1, 2, 5, 6}));
    server->release("playlistEntries p");
    finishChange(*model);
    EXPECT_EQ(entryIDs(model->entries()), (std::vector<std::string>{"e1", "e2", "e5", "e6"}));
    EXPECT_EQ(tableRows.reset.count(), 0);
}

} // namespace
} // namespace ostrel::test::playlistEditorTable

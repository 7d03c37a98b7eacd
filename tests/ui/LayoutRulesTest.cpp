// Window-size metrics, the column count of cover grids, the virtual hinge and two-pane sizes, the edges
// of a sideways shelf, the pane hold, the live-resize detector and the tab model.
#include "OstrelUI/layout/LiveResizeDetector.h"
#include "OstrelUI/layout/OstrelFold.h"
#include "OstrelUI/layout/OstrelLayout.h"
#include "OstrelUI/layout/OstrelMetrics.h"
#include "OstrelUI/layout/OstrelPaneHold.h"
#include "OstrelUI/layout/OstrelTabs.h"
#include "tests/ui/NonFinite.h"

#include "tests/ui/NonFinite.h"
#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ostrel;
using namespace std::chrono_literals;

namespace {
using ostrel::test::inf;
using ostrel::test::notANumber;
} // namespace

TEST(Metrics, scaleFollowsTheWidthWithinItsBounds)
{
    const struct {
        double width;
        double scale;
    } cases[] = {{100, 1},     {951, 1},     {1000, 1000 / 951.0}, {1141.2, 1.2}, {1378.95, 1.45},
                 {1379, 1.45}, {5000, 1.45}, {notANumber, 1},      {-inf, 1},     {inf, 1.45}};
    for (const auto &c : cases)
        EXPECT_NEAR(OstrelMetrics::forWidth(c.width).scale(), c.scale, 1e-9) << c.width;
    // Both widths lie below 951 and clamp to scale 1, so the metrics compare equal although the
    // widths differ.
    EXPECT_EQ(OstrelMetrics::forWidth(100), OstrelMetrics::forWidth(900));
}

TEST(Metrics, derivedSizesAtBothEndsOfTheScale)
{
    const auto small = OstrelMetrics::withScale(1);
    EXPECT_DOUBLE_EQ(small.mixCardWidth(), 260);
    EXPECT_DOUBLE_EQ(small.mixCardArtHeight() + small.mixCardCaption(), 222);
    const auto large = OstrelMetrics::withScale(1.45);
    // 260 × 1.45 = 377. The tolerance is needed because 1.45 has no exact binary form.
    EXPECT_NEAR(large.mixCardWidth(), 377, 1e-9);
    EXPECT_NEAR(large.mixCardArtHeight(), 249.9, 1e-9);
    EXPECT_DOUBLE_EQ(large.playerColumnWidth(), 493);
}

// The tiles and the 12-high gaps between them fill the 222 of a mix card: two tiles get (222 - 12)
// / 2 = 105 and three get (222 - 24) / 3 = 66. Counts outside 1 to 3 are treated as the nearest of
// these, so 0 and -4 give 222 and 7 gives 66.
TEST(Metrics, stationTilesStackAsTallAsAMixCard)
{
    const auto metrics = OstrelMetrics::withScale(1);
    const struct {
        int count;
        double height;
    } cases[] = {{1, 222}, {2, 105}, {3, 66}, {0, 222}, {-4, 222}, {7, 66}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(metrics.stationTileHeight(c.count), c.height) << c.count;
}

// 951 × 1.25 = 1188.75, and the bound itself already counts as large.
TEST(Metrics, titleSwitchesToTheLargeFontAtScaleOnePointTwoFive)
{
    EXPECT_FALSE(OstrelMetrics::forWidth(1188.7).usesLargeTitle());
    EXPECT_TRUE(OstrelMetrics::forWidth(1188.75).usesLargeTitle());
}

// The count is (width + 16) / (tile + 16) rounded down, since n tiles have only n - 1 gaps of 16.
// With no tile given, the size at scale 1 is 150. A tile of 200 gives 1016 / 216 = 4.7, so 4; a
// width of 840 gives 856 / 166 = 5.2, so 5, which the even flag lowers to 4. Results stay between
// 2 and 1000000, and input that is not finite gives 2.
TEST(Columns, countFitsTilesAndNeverDividesByAZeroTile)
{
    const struct {
        bool even;
        std::optional<double> tile;
        double width;
        double scale;
        int count;
    } cases[] = {
        {false, std::nullopt, 1000, 1, 6}, // (1016) / 166
        {true, std::nullopt, 1000, 1, 6},
        {true, std::nullopt, 840, 1, 4},  // 5 lowered to 4
        {false, std::nullopt, 100, 1, 2}, // at least two
        {false, 200.0, 1000, 1, 4},
        {false, 0.0, 1000, 1, 2},   // a zero tile: the minimum instead of a division by zero
        {false, -16.0, 1000, 1, 2}, // a tile that makes the divisor zero
        {false, notANumber, 1000, 1, 2},
        {false, std::nullopt, inf, 1, 2},
        {false, std::nullopt, 1000, notANumber, 2},
        {false, 1e-300, 1e300, 1, 1000000}, // huge quotients are capped instead of overflowing
    };
    for (const auto &c : cases)
        EXPECT_EQ(OstrelColumns::count(c.even, c.tile, c.width, c.scale), c.count)
            << c.width << " tile " << c.tile.value_or(-1);
}

// The hinge is 28 wide and centred: (800 - 28) / 2 = 386. It separates the panes without being a
// physical divider, and one unit below 800 there is none.
TEST(Fold, virtualHingeAppearsFromEightHundred)
{
    const auto fold = OstrelFold::virtualFold(nullptr, 800, 600);
    ASSERT_TRUE(fold);
    EXPECT_EQ(fold->frame(), QRectF(386, 0, 28, 600));
    EXPECT_TRUE(fold->isVirtual());
    EXPECT_FALSE(fold->isActive());
    EXPECT_TRUE(fold->separates());
    EXPECT_FALSE(fold->separatesPhysically());
    EXPECT_FALSE(OstrelFold::virtualFold(nullptr, 799, 600));
}

// A virtual hinge contributes only its thickness: the hinge here stands at 286, yet half of 800
// gives 386 on each side. The panes share width - 28, so 600 leaves 572, and a ratio of 0.4 gives
// 228.8 and 343.2. A leading size is held between 0 and 572 and the trailing pane takes the rest;
// a size that is not a number counts as 0.
TEST(Fold, twoPaneSizesBesideAVirtualHinge)
{
    const OstrelFold hinge(QRectF(286, 0, 28, 400), OstrelFold::Axis::vertical, false, true);
    const struct {
        OstrelSplit split;
        double width;
        double leading;
        double trailing;
    } cases[] = {
        {OstrelSplit::half(), 800, 386, 386},         {OstrelSplit::leading(360), 600, 360, 212},
        {OstrelSplit::leading(700), 600, 572, 0},     {OstrelSplit::leading(-5), 600, 0, 572},
        {OstrelSplit::ratio(1.5), 600, 572, 0},       {OstrelSplit::ratio(-1), 600, 0, 572},
        {OstrelSplit::ratio(0.4), 600, 228.8, 343.2}, {OstrelSplit::leading(notANumber), 600, 0, 572},
    };
    for (const auto &c : cases) {
        const auto layout = twoPaneLayout(hinge, c.split, c.width, 400);
        EXPECT_TRUE(layout.sideBySide);
        EXPECT_NEAR(layout.leadingSize, c.leading, 1e-9) << c.width;
        EXPECT_NEAR(layout.trailingSize, c.trailing, 1e-9) << c.width;
    }
}

TEST(Fold, otherHingesAndNoHinge)
{
    // A hardware hinge fixes the panes by its position, whatever split is asked for: 300 lies
    // before it and 700 - 320 = 380 after it, not two equal halves.
    const OstrelFold hardware(QRectF(300, 0, 20, 400), OstrelFold::Axis::vertical, false, false);
    EXPECT_DOUBLE_EQ(twoPaneLayout(hardware, OstrelSplit::half(), 700, 400).leadingSize, 300);
    EXPECT_DOUBLE_EQ(twoPaneLayout(hardware, OstrelSplit::half(), 700, 400).trailingSize, 380);

    // An active horizontal hinge stacks the panes: 200 above it and 500 - 220 = 280 below.
    const OstrelFold active(QRectF(0, 200, 700, 20), OstrelFold::Axis::horizontal, true, false);
    const auto stacked = twoPaneLayout(active, OstrelSplit::half(), 700, 500);
    EXPECT_TRUE(stacked.stacked);
    EXPECT_DOUBLE_EQ(stacked.leadingSize, 200);
    EXPECT_DOUBLE_EQ(stacked.trailingSize, 280);

    // Same frame as before, differing only in not being active: a flat horizontal hinge leaves a
    // single pane, just as no hinge does.
    const OstrelFold inactive(QRectF(0, 200, 700, 20), OstrelFold::Axis::horizontal, false, false);
    EXPECT_FALSE(twoPaneLayout(inactive, OstrelSplit::half(), 700, 500).showsTrailing());
    EXPECT_FALSE(twoPaneLayout(std::nullopt, OstrelSplit::half(), 700, 500).showsTrailing());
}

// A shelf 500 wide with cards 24 in: the edge fades only while part of a card lies past it, so a row
// that fits (its trailing margin aside) is never dimmed; right to left the cards start at the right.
TEST(ShelfEdges, theTrailingEdgeFadesOnlyWhileACardLiesPastIt)
{
    // Left to right the last card ends at 24 + row - contentX in the view. For a row of 700 that
    // is 724 - contentX, so at 224 it ends exactly at 500 and the fade stops, although 24 of
    // margin can still be scrolled. Right to left the last card begins at 24, so the fade lasts
    // while contentX is above 24. A row of 476.4 passes the edge by only 0.4, which counts as
    // fitting.
    const struct {
        const char *name;
        double view, contentX, row;
        bool mirrored;
        bool overflows, fades;
    } cases[] = {
        {"fits with room to spare", 500, 0, 300, false, false, false},
        {"fits but for its trailing margin", 500, 0, 470, false, false, false},
        {"fits to a rounding error", 500, 0, 476.4, false, false, false},
        {"one card cut at the right", 500, 0, 700, false, true, true},
        {"scrolled until the last card shows whole", 500, 224, 700, false, true, false},
        {"scrolled to the end", 500, 248, 700, false, true, false},
        {"right to left, fits", 500, 0, 300, true, false, false},
        {"right to left, fits but for its trailing margin", 500, 18, 470, true, false, false},
        {"right to left at the start: cards cut at the left", 500, 248, 700, true, true, true},
        {"right to left scrolled until the last card shows whole", 500, 24, 700, true, true, false},
        {"right to left scrolled to the end", 500, 0, 700, true, true, false},
        {"no width yet", 0, 0, 0, false, false, false},
        {"nonsense widths", notANumber, inf, notANumber, false, false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ShelfEdges::overflows(c.view, c.row, 24), c.overflows) << c.name;
        EXPECT_EQ(ShelfEdges::fadesTrailing(c.view, c.contentX, c.row, 24, c.mirrored), c.fades) << c.name;
    }
}

TEST(ShelfEdges, rightToLeftTheRowStartsAtTheRightAndTheViewAtTheContentsRightEnd)
{
    // Left to right: the row 24 in, the view at the content's left end.
    EXPECT_EQ(ShelfEdges::rowX(500, 300, 24, false), 24);
    // Left to right the start is 0 even though this row of 700 overflows.
    EXPECT_EQ(ShelfEdges::startX(500, 700, 24, false), 0);
    // Right to left, a row that fits stands 24 from the view's right edge; one that overflows 24 in from
    // the content's right end, where the view starts.
    EXPECT_EQ(ShelfEdges::rowX(500, 300, 24, true), 500 - 24 - 300);
    EXPECT_EQ(ShelfEdges::startX(500, 300, 24, true), 0);
    EXPECT_EQ(ShelfEdges::rowX(500, 700, 24, true), 24);
    // The content is 24 + 700 + 24 = 748 wide, so a view of 500 at its right end starts at 248.
    EXPECT_EQ(ShelfEdges::startX(500, 700, 24, true), 748 - 500);
    // The first card's right edge is 24 from the view's right edge at the start.
    EXPECT_EQ(ShelfEdges::rowX(500, 700, 24, true) + 700 - ShelfEdges::startX(500, 700, 24, true), 500 - 24);
}

// An answer is true from the threshold on, so 800 against 800 passes and 799.9 does not. Each new
// answer replaces the last one of its kind in the memo. The hold itself is const; what changes is
// the memo it points to.
TEST(PaneHold, decisionsFollowTheWidthAndAreRecorded)
{
    const OstrelPaneHold hold;
    EXPECT_TRUE(hold.decide(OstrelPaneHold::Decision::shell, 800, 800));
    EXPECT_EQ(hold.memo()->last.at(OstrelPaneHold::Decision::shell), true);
    EXPECT_FALSE(hold.decide(OstrelPaneHold::Decision::shell, 799.9, 800));
    EXPECT_EQ(hold.memo()->last.at(OstrelPaneHold::Decision::shell), false);
    EXPECT_TRUE(hold.decidePinned(720));
}

// The first hold has no held answers, so it decides shell by width and records true in the shared
// memo. The second is built with those recorded answers as its held ones, and 600 can no longer
// turn shell false.
TEST(PaneHold, heldAnswersStandWhateverTheWidth)
{
    auto memo = std::make_shared<OstrelPaneHold::Memo>();
    OstrelPaneHold({}, memo).decide(OstrelPaneHold::Decision::shell, 900, 800);
    const OstrelPaneHold holding(memo->last, memo);
    EXPECT_TRUE(holding.decide(OstrelPaneHold::Decision::shell, 600, 800));
    // A kind first asked during the resize follows the width.
    EXPECT_FALSE(holding.decide(OstrelPaneHold::Decision::panes, 600, 800));
    // The false given for 600 just before has not become a held answer: panes is still decided by
    // width.
    EXPECT_TRUE(holding.decide(OstrelPaneHold::Decision::panes, 900, 800));
}

// The memo counts by identity, not content: two empty memos are still different. The held answers
// must match as well.
TEST(PaneHold, equalityNeedsTheSameMemoObject)
{
    auto memo = std::make_shared<OstrelPaneHold::Memo>();
    const OstrelPaneHold::Answers held{{OstrelPaneHold::Decision::shell, true}};
    EXPECT_EQ(OstrelPaneHold(held, memo), OstrelPaneHold(held, memo));
    EXPECT_NE(OstrelPaneHold(held, memo), OstrelPaneHold(held, std::make_shared<OstrelPaneHold::Memo>()));
    EXPECT_NE(OstrelPaneHold(held, memo), OstrelPaneHold({}, memo));
}

// Time moves only through clock.advance(), so the delays are exact and need no waiting. The clock
// and both counters are declared before the detector because it is built with them.
class LiveResize : public ::testing::Test {
protected:
    ManualClock clock;
    int starts = 0;
    int ends = 0;
    LiveResizeDetector detector{clock, {[this] { ++starts; }, [this] { ++ends; }}};
};

// The events fall at 0, 200 and 400 ms and each one restarts the quiet time of 250 ms, so the end
// comes at 650 ms. The start is reported once, on the first event.
TEST_F(LiveResize, aBurstHoldsFromItsFirstEventUntilAQuarterSecondAfterItsLast)
{
    detector.resized();
    EXPECT_EQ(starts, 1);
    clock.advance(200ms);
    detector.resized();
    clock.advance(200ms);
    detector.resized();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 0);
    clock.advance(249ms);
    EXPECT_EQ(ends, 0);
    clock.advance(1ms);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(detector.isResizing());
}

TEST_F(LiveResize, aWindowStateChangeIsNotALiveResize)
{
    detector.windowStateChanged();
    detector.resized(); // the maximised window's new size
    EXPECT_EQ(starts, 0);
    // Once 300 ms have passed, the state change no longer covers new sizes, so the next one starts
    // a live resize.
    clock.advance(300ms);
    detector.resized();
    EXPECT_EQ(starts, 1);
    detector.windowStateChanged(); // ends the running resize at once
    EXPECT_EQ(ends, 1);
    // Long past the quiet time of the resize that was cut short: its end must not be reported a
    // second time.
    clock.advance(1s);
    EXPECT_EQ(ends, 1);
}

TEST(TabModel, tabsWithChildrenAreSectionsAndEqualListsChangeNothing)
{
    OstrelTabModel model;
    // Checks the model's indexes and signals as it changes and aborts the test run on the first
    // broken rule. It is attached before the first setTabs so that the filling is checked too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const std::vector<OstrelTabItem> tabs{
        {QStringLiteral("home"), QStringLiteral("Home"), QStringLiteral("house"), OstrelTabRole::main, {}},
        {QStringLiteral("library"),
         QStringLiteral("Library"),
         QStringLiteral("music.note.list"),
         OstrelTabRole::main,
         {{QStringLiteral("albums"), QStringLiteral("Albums"), QStringLiteral("square.stack"), QStringLiteral("12")}}},
        {QStringLiteral("search"),
         QStringLiteral("Search"),
         QStringLiteral("magnifyingglass"),
         OstrelTabRole::search,
         {}},
    };
    model.setTabs(tabs);
    EXPECT_FALSE(model.index(0).data(OstrelTabModel::IsSectionRole).toBool());
    EXPECT_TRUE(model.index(1).data(OstrelTabModel::IsSectionRole).toBool());
    EXPECT_EQ(model.indexOf(QStringLiteral("search")), 2);
    EXPECT_EQ(model.indexOf(QStringLiteral("missing")), -1);
    // value(0) yields an empty variant when the list is empty, so a missing child shows up as a
    // wrong count below instead of an access out of range.
    const auto child = model.index(1).data(OstrelTabModel::ChildrenRole).toList().value(0).value<OstrelTabChild>();
    EXPECT_EQ(child.countValue().toString(), QStringLiteral("12"));

    int resets = 0;
    // Connected after the first setTabs, so only a reset caused by the second, equal list would be
    // counted.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    model.setTabs(tabs);
    EXPECT_EQ(resets, 0);
}

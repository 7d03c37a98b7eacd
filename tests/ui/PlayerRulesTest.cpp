// The player components' rules: the Now Playing column and the hugging title column, the toolbar
// player's layout, the mini player's arrangement, the texts and rules of the play-on list, the lit
// symbols, and the fake player.
#include "OstrelUI/player/PlayerColumnLayout.h"
#include "OstrelUI/player/PlayerLayout.h"
#include "OstrelUI/player/PlayerModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ostrel;

namespace {
const OstrelFold wideFold(QRectF(486, 0, 28, 800), OstrelFold::Axis::vertical, false, true);
const OstrelFold physicalFold(QRectF(0, 400, 1000, 0), OstrelFold::Axis::horizontal, true, false);

// Children 0, 2, 3… of fixed heights (the cover, child 1, is never asked).
std::function<double(int, double)> heights(std::vector<double> values)
{
    return [values = std::move(values)](int i, double) {
        EXPECT_NE(i, 1) << "the cover is not measured";
        return values[std::size_t(i)];
    };
}
} // namespace

TEST(PlayerColumn, parametersFollowTheFold)
{
    EXPECT_EQ(playerColumnParameters(wideFold, std::nullopt), (ColumnLayoutParameters{493, 493, 56}));
    EXPECT_EQ(playerColumnParameters(physicalFold, std::nullopt),
              (ColumnLayoutParameters{340, std::nullopt, std::nullopt}));
    EXPECT_EQ(playerColumnParameters(std::nullopt, std::nullopt), (ColumnLayoutParameters{340, 420, std::nullopt}));
    EXPECT_EQ(playerColumnParameters(wideFold, 200.0), (ColumnLayoutParameters{200, 493, 56}));
    EXPECT_EQ(playerColumnParameters(std::nullopt, 600.0), (ColumnLayoutParameters{600, 420, std::nullopt}));
}

TEST(PlayerColumn, sizeRequestTakesTheOfferOrMaxCover)
{
    const ColumnLayoutParameters p{340, 420, std::nullopt};
    EXPECT_EQ(playerColumnSize(p, std::nullopt, std::nullopt), QSizeF(340, 680));
    EXPECT_EQ(playerColumnSize(p, 500.0, 300.0), QSizeF(500, 300));
}

TEST(PlayerColumn, theCoverTakesTheFreeHeightFirst)
{
    const ColumnLayoutParameters p{340, 420, std::nullopt};
    // header 40, cover, texts 50, scrubber 30, controls 60: S = 180, three... four gaps of 16 = 64.
    const auto h = heights({40, 0, 50, 30, 60});
    const struct {
        double height;
        double cover;
        double gap;
    } cases[] = {
        {244, 0, 16},                // no room for a cover: gaps stay 16
        {344, 100, 16},              // the cover grows first
        {584, 340, 16},              // at its limit
        {784, 340, 16 + 200.0 / 4},  // then the gaps grow
        {200, 0, (200 - 180) / 4.0}, // children do not fit with 16-pt gaps
        {100, 0, 0},                 // taller than the column: no gaps, overflow
    };
    for (const auto &c : cases) {
        const auto placed = placePlayerColumn(p, QRectF(0, 0, 600, c.height), 5, h);
        EXPECT_NEAR(placed.cover, c.cover, 1e-9) << c.height;
        EXPECT_NEAR(placed.gap, c.gap, 1e-9) << c.height;
        EXPECT_EQ(placed.frames[0].top(), 0) << c.height;
    }
}

TEST(PlayerColumn, placesChildrenCentredWithTheirWidths)
{
    const ColumnLayoutParameters p{340, 420, std::nullopt};
    const auto placed = placePlayerColumn(p, QRectF(0, 0, 600, 584), 5, heights({40, 0, 50, 30, 60}));
    ASSERT_EQ(placed.frames.size(), 5u);
    EXPECT_EQ(placed.frames[0], QRectF(0, 0, 600, 40));     // the header spans the column
    EXPECT_EQ(placed.frames[1], QRectF(130, 56, 340, 340)); // the cover, centred
    EXPECT_EQ(placed.frames[2], QRectF(90, 412, 420, 50));  // the others at most columnMax wide
    EXPECT_EQ(placed.frames[4].bottom(), 584);
}

TEST(PlayerColumn, cappedGapsSplitTheSurplusAroundTheCover)
{
    const ColumnLayoutParameters p{493, 493, 56};
    const double height = 1400;
    const auto placed = placePlayerColumn(p, QRectF(0, 0, 1000, height), 3, heights({40, 0, 100}));
    EXPECT_EQ(placed.cover, 493);
    EXPECT_EQ(placed.gap, 56);
    const double free = height - 140 - 32;
    const double gap = (free - 493) / 2 + 16;
    EXPECT_NEAR(placed.surplus, (gap - 56) * 2, 1e-9);
    EXPECT_NEAR(placed.frames[1].top(), 40 + 56 + placed.surplus / 2, 1e-9);
    EXPECT_NEAR(height - placed.frames[2].bottom(), placed.surplus / 2, 1e-9);
}

TEST(PlayerColumn, aColumnOfOnlyAHeaderHasNoCover)
{
    const auto placed = placePlayerColumn({340, 420, std::nullopt}, QRectF(0, 0, 400, 600), 1, heights({40}));
    EXPECT_EQ(placed.cover, 0);
    EXPECT_EQ(placed.frames.size(), 1u);
    EXPECT_EQ(placed.frames[0].top(), 0);
}

TEST(PlayerColumn, aNarrowColumnSizesTheCoverAndControlsToItsWidth)
{
    const auto placed = placePlayerColumn({340, 420, std::nullopt}, QRectF(0, 0, 300, 2000), 3, heights({40, 0, 50}));
    EXPECT_EQ(placed.cover, 300);
    EXPECT_EQ(placed.frames[2].width(), 300);
}

TEST(HuggingColumn, widthBetweenItsBounds)
{
    const struct {
        bool follows;
        std::optional<double> offer;
        double natural;
        double width;
    } cases[] = {
        {true, std::nullopt, 300, 120},                       // nothing offered: the minimum
        {true, 500.0, 200, 200},                              // a narrow child takes its own width, not the offer
        {true, 300.0, 800, 300},                              // a wide child: the smaller of offer and maximum
        {true, 500.0, 800, 360},        {true, 50.0, 80, 50}, // the minimum does not apply when following the offer
        {false, 500.0, 80, 120},        {false, std::nullopt, 140, 140},
        {false, 100.0, 400, 360},
    };
    for (const auto &c : cases)
        EXPECT_EQ(huggingWidth(120, 360, c.follows, c.offer, c.natural), c.width)
            << c.follows << " " << c.offer.value_or(-1) << " " << c.natural;
    EXPECT_EQ(huggingWidth(200, 100, false, std::nullopt, 50), 100); // the maximum wins
}

TEST(ToolbarPlayer, centredWhenItFitsElseNarrowBetweenTheReserves)
{
    const struct {
        double width;
        bool volume;
        bool sidebar;
        ToolbarPlayerLayout expected;
    } cases[] = {
        {1000, false, false, {908, 148, 892, 280, 440, false}},
        // Beside the rail the display starts 16 after the transport, which starts at the margin.
        {480, false, false, {388, 148, 372, 148, 224, true}},
        {736, false, false, {644, 148, 628, 148, 440, false}},
        // Narrow, the display stays centred in the window while it can be 200 wide there.
        {735, false, false, {643, 148, 627, 148, 439, true}},
        {800, true, true, {596, 292, 580, 292, 216, true}},
        {900, true, true, {696, 292, 680, 292, 316, true}},
        {760, true, true, {556, 292, 540, 292, 248, true}}, // centred it would be 176: all the space
        {400, true, true, {196, 292, 180, 292, 1, true}},
        {1600, true, true, {1396, 292, 1380, 580, 440, false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(toolbarPlayerLayout(c.width, c.volume, c.sidebar), c.expected) << c.width;
}

TEST(MiniPlayer, wideFromItsThreshold)
{
    EXPECT_TRUE(miniPlayerIsWide(756, true, false));
    EXPECT_FALSE(miniPlayerIsWide(755.9, true, false));
    EXPECT_TRUE(miniPlayerIsWide(640, false, false));
    EXPECT_FALSE(miniPlayerIsWide(639.9, false, false));
    EXPECT_FALSE(miniPlayerIsWide(2000, true, true));
    EXPECT_EQ(miniPlayerMaxWidth(true), 920);
    EXPECT_EQ(miniPlayerMaxWidth(false), 800);
}

TEST(PlayerTexts, toolbarDetailLine)
{
    const std::optional<QString> none;
    EXPECT_EQ(toolbarDetailText(QStringLiteral("Kitchen"), QStringLiteral("Band")),
              std::optional<QString>(QStringLiteral("Kitchen \u00B7 Band")));
    EXPECT_EQ(toolbarDetailText(QStringLiteral("Kitchen"), none), std::optional<QString>(QStringLiteral("Kitchen")));
    EXPECT_EQ(toolbarDetailText(none, QStringLiteral("Band")), std::optional<QString>(QStringLiteral("Band")));
    EXPECT_EQ(toolbarDetailText(none, none), none);
}

TEST(PlayOnList, rulesUnderRowsAndSwitches)
{
    const struct {
        int index;
        int count;
        bool airPlay;
        bool followedBySwitch;
        bool rowRule;
        bool switchRule;
    } cases[] = {
        {0, 2, false, false, true, true},   // not the last row
        {1, 2, false, false, false, false}, // the last row ends the list
        {1, 2, true, false, true, true},    // the AirPlay row follows
        {1, 2, false, true, true, false},   // the switch follows; it ends the list
        {0, 1, false, true, true, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(playOnPlayerRowHasRule(c.index, c.count, c.airPlay, c.followedBySwitch), c.rowRule) << c.index;
        EXPECT_EQ(playOnSwitchHasRule(c.index, c.count, c.airPlay), c.switchRule) << c.index;
    }
}

TEST(PlayOnList, anUnreachablePlayerFadesTheControls)
{
    EXPECT_EQ(playOnFadedOpacity(true), 0.36);
    EXPECT_EQ(playOnFadedOpacity(false), 1);
}

TEST(FakePlayer, equalWritesNotifyNobodyAndActionsAreRecorded)
{
    FakePlayerModel player;
    QSignalSpy changes(&player, &PlayerModel::changed);
    player.setTitle(QStringLiteral("A"));
    player.setTitle(QStringLiteral("A"));
    player.setDuration(QVariant());
    player.setVolume(0.5);
    player.setVolume(0.5);
    EXPECT_EQ(changes.count(), 2);
    player.setState(QStringLiteral("idle"));
    EXPECT_FALSE(player.hasTrack());
    player.toggle();
    player.seek(42);
    EXPECT_EQ(player.calls(), (QStringList{QStringLiteral("toggle"), QStringLiteral("seek 42")}));
    player.setPositionSeconds(12);
    EXPECT_EQ(player.position(), 12);
    EXPECT_EQ(player.positionReads(), 1);
}

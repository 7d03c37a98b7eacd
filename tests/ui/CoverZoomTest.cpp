// The cover zoom's geometry and its presentation states with their generation guard.
#include "OstrelUI/shell/CoverZoom.h"
#include "tests/support/RunEventsUntil.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace ostrel;
using ostrel::test::runEventsUntil;

TEST(CoverZoomGeometry, collapsesIntoTheDisplay)
{
    // The scale is 300 / 1000 = 0.3. Height and corner radius are divided by it because the whole
    // layer is scaled down afterwards: 44 / 0.3 is about 146.7. The offsets run from the reader's
    // centre to the display's: 500 - 500 across, and 8 + 22 - 350 = -320 down.
    const auto g = coverZoomGeometry(QRectF(350, 8, 300, 44), QRectF(0, 0, 1000, 700));
    EXPECT_NEAR(g.scale, 0.3, 1e-12);
    EXPECT_NEAR(g.collapsedHeight, 44 / 0.3, 1e-9);
    EXPECT_NEAR(g.cornerRadius, 8 / 0.3, 1e-9);
    EXPECT_NEAR(g.dx, 500 - 500, 1e-12);
    EXPECT_NEAR(g.dy, 30 - 350, 1e-12);
    // On screen the collapsed layer is the display's rectangle with 8-pt corners.
    EXPECT_NEAR(1000 * g.scale, 300, 1e-9);
    EXPECT_NEAR(g.collapsedHeight * g.scale, 44, 1e-9);
    EXPECT_NEAR(g.cornerRadius * g.scale, 8, 1e-9);
}

TEST(CoverZoomGeometry, edgeCases)
{
    // In the second row 10 / 1000 = 0.01 is raised to 0.05; the height 44 / 0.05 = 880 is then
    // limited to the reader's 700, and dx is 5 - 500 = -495. In the fourth row the centres lie at
    // 400 and 300, which gives 100.
    const struct {
        const char *what;
        std::optional<QRectF> display;
        QRectF reader;
        double scale;
        double height;
        double dx;
    } cases[] = {
        {"no display: 96% at the centre", std::nullopt, QRectF(0, 0, 1000, 700), 0.96, 700, 0},
        {"a display narrower than 5% counts as 5%", QRectF(0, 0, 10, 44), QRectF(0, 0, 1000, 700), 0.05, 700, -495},
        {"a display taller than the reader", QRectF(0, 0, 500, 2000), QRectF(0, 0, 1000, 700), 0.5, 700, -250},
        {"the reader's origin is taken off", QRectF(300, 100, 200, 40), QRectF(100, 100, 400, 300), 0.5, 80, 100},
        {"a reader 1 wide or less uses the display's width", QRectF(0, 0, 0.5, 10), QRectF(0, 0, 1, 100), 0.5, 20,
         -0.25},
    };
    for (const auto &c : cases) {
        const auto g = coverZoomGeometry(c.display, c.reader);
        EXPECT_NEAR(g.scale, c.scale, 1e-12) << c.what;
        EXPECT_NEAR(g.collapsedHeight, c.height, 1e-9) << c.what;
        EXPECT_NEAR(g.dx, c.dx, 1e-9) << c.what;
    }
}

TEST(CoverZoomState, opensCollapsedThenExpandsOneTurnLater)
{
    CoverZoomState state;
    state.appear();
    state.setPresented(true);
    EXPECT_TRUE(state.isMounted());
    EXPECT_FALSE(state.isExpanded());
    // The expansion waits for a later turn of the event loop, so the collapsed layer exists first
    // and the opening has a state to start from.
    ASSERT_TRUE(runEventsUntil([&] { return state.isExpanded(); }));
    EXPECT_EQ(state.motion(), int(CoverZoomState::Motion::opening));

    state.setPresented(false);
    EXPECT_FALSE(state.isExpanded());
    EXPECT_EQ(state.motion(), int(CoverZoomState::Motion::closing));
    EXPECT_TRUE(state.isMounted()); // until the close animation finishes
    state.closeFinished(state.generation());
    EXPECT_FALSE(state.isMounted());
}

TEST(CoverZoomState, aQuickDismissalSkipsTheDeferredExpansion)
{
    CoverZoomState state;
    state.appear();
    state.setPresented(true);
    state.setPresented(false);
    // Read after the dismissal, so it names the close now under way. The expansion put off by the
    // opening belongs to an earlier generation and must do nothing when the event loop reaches it
    // below.
    const int closing = state.generation();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(state.isExpanded());
    state.closeFinished(closing);
    EXPECT_FALSE(state.isMounted());
}

TEST(CoverZoomState, representingDuringTheCloseKeepsTheLayer)
{
    CoverZoomState state;
    state.appear();
    state.setPresented(true);
    ASSERT_TRUE(runEventsUntil([&] { return state.isExpanded(); }));
    state.setPresented(false);
    // Kept from before the second opening, which moves the generation on. When the old close then
    // reports with this number it no longer matches, so it must not unmount the layer that was
    // just asked for again.
    const int closing = state.generation();
    state.setPresented(true);
    state.closeFinished(closing); // the old close completes: a newer request came
    EXPECT_TRUE(state.isMounted());
    ASSERT_TRUE(runEventsUntil([&] { return state.isExpanded(); }));
}

TEST(CoverZoomState, appearingPresentedIsExpandedAtOnce)
{
    CoverZoomState state;
    state.setPresented(true); // before it appears: only stored
    EXPECT_FALSE(state.isMounted());
    // Appearing takes up the stored request in its final state: no deferred turn and no opening
    // motion, unlike a request made after appear().
    state.appear();
    EXPECT_TRUE(state.isMounted());
    EXPECT_TRUE(state.isExpanded());
    EXPECT_EQ(state.motion(), int(CoverZoomState::Motion::none));

    // The counterpart: with no request stored, appearing mounts nothing.
    CoverZoomState hidden;
    hidden.appear();
    EXPECT_FALSE(hidden.isMounted());
}

TEST(CoverZoomState, openingAsksToClearTheKeyboardFocus)
{
    CoverZoomState state;
    state.appear();
    int openings = 0;
    QObject::connect(&state, &CoverZoomState::opening, [&] { ++openings; });
    state.setPresented(true);
    state.setPresented(false);
    // The signal comes during setPresented(true) itself, since no events are run here, and the
    // dismissal does not send it again.
    EXPECT_EQ(openings, 1);
}

// The marquee's phases on a manual clock: rest, travel driven by frames, arrival, and what stops it.
#include "OstrelUI/controls/indicators/MarqueeScroller.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>

using namespace ostrel;
using namespace std::chrono_literals;

namespace {

// Puts one scroller on a manual clock, so each test decides when time passes and when a frame is
// drawn. The two are separate inputs: the clock ends a rest, while the offset grows only through
// frame(). The box of 200 and the text of 268 make a text that has to move, and every test starts
// from an inactive scroller.
class MarqueeScrollerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MarqueeScroller::setClockForTesting(&clock);
        scroller.setText(QStringLiteral("A title too long for its box"));
        scroller.setBoxWidth(200);
        scroller.setTextWidth(268);
    }
    // Stops the scroller while the manual clock is still installed, then lets pending events run.
    // The class-wide clock pointer is cleared last, because it points into this fixture and would
    // dangle in the next test.
    void TearDown() override
    {
        scroller.setActive(false);
        QCoreApplication::processEvents();
        MarqueeScroller::setClockForTesting(nullptr);
    }

    // Moves time on by `duration`, drawing a frame every `frame` (no frames when frame is 0).
    void run(std::chrono::milliseconds duration, std::chrono::milliseconds frame = 16ms)
    {
        // A zero step has to leave here: the loop below would never advance `done`.
        if (frame == 0ms) {
            clock.advance(duration);
            return;
        }
        for (auto done = 0ms; done < duration; done += frame) {
            // The last step is cut to what is left, so the clock lands exactly on `duration`. 1990
            // ms is 124 steps of 16 and one of 6; a full last step would reach 2000, where the
            // rest ends.
            clock.advance(std::min(frame, duration - done));
            scroller.frame();
        }
    }

    ManualClock clock;
    MarqueeScroller scroller;
};

} // namespace

TEST(MarqueeRules, movesOnlyWhenEveryConditionHolds)
{
    const MarqueeScroller::Conditions moving{false, true, false, true, 200, 200.6};
    const struct {
        const char *name;
        MarqueeScroller::Conditions conditions;
        bool moves;
    } cases[] = {
        {"0.6 px too wide", moving, true},
        {"0.4 px too wide", {false, true, false, true, 200, 200.4}, false},
        {"reduced motion", {true, true, false, true, 200, 400}, false},
        {"off screen", {false, false, false, true, 200, 400}, false},
        {"covered", {false, true, true, true, 200, 400}, false},
        {"window hidden or minimised", {false, true, false, false, 200, 400}, false},
        {"no box yet", {false, true, false, true, 0, 400}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MarqueeScroller::moves(c.conditions), c.moves) << c.name;
}

TEST(MarqueeRules, edgeFadeFractionAndStrength)
{
    // The fade is 12 px wide: 12 / 200 = 0.06. Boxes narrower than 24 are held at half their
    // width, so the two edges never overlap.
    EXPECT_NEAR(MarqueeScroller::fadeFractionFor(200), 0.06, 1e-12);
    EXPECT_EQ(MarqueeScroller::fadeFractionFor(1), 0.5);
    EXPECT_EQ(MarqueeScroller::fadeFractionFor(0.5), 0.5);
    EXPECT_EQ(MarqueeScroller::fadeFractionFor(10), 0.5);
    const struct {
        double travelled;
        double strength;
    } cases[] = {{0, 0}, {6, 0.5}, {12, 1}, {150, 1}, {288, 1}, {294, 0.5}, {300, 0}};
    // Over a cycle of 300 the strength rises across the first 12 px and falls across the last 12,
    // so 6 and 294 both give 0.5.
    for (const auto &c : cases)
        EXPECT_NEAR(MarqueeScroller::strengthFor(c.travelled, 300), c.strength, 1e-12) << c.travelled;
}

TEST(MarqueeRules, travelClockAddsAtMostAThirtiethPerFrame)
{
    MarqueeScroller::TravelClock travel;
    EXPECT_EQ(travel.tick(10s), 0); // the first frame of a trip adds nothing
    EXPECT_NEAR(travel.tick(10s + 16ms), 0.016, 1e-12);
    EXPECT_NEAR(travel.tick(15s), 0.016 + 1.0 / 30, 1e-12); // a stall counts as one frame
    EXPECT_NEAR(travel.tick(14s), 0.016 + 1.0 / 30, 1e-12); // time going back adds nothing
}

TEST_F(MarqueeScrollerTest, restsTwoSecondsTravelsTenAndRestsAgain)
{
    // The cycle is 32 more than the text's width of 268; 300 in 10 s is a speed of 30 px a second.
    EXPECT_EQ(scroller.cycle(), 300);
    EXPECT_EQ(scroller.tripSeconds(), 10);
    scroller.setActive(true);
    run(1990ms);
    EXPECT_FALSE(scroller.travelling());
    EXPECT_EQ(scroller.travelled(), 0);
    run(20ms);
    EXPECT_TRUE(scroller.travelling());
    run(5000ms);
    // 5 s at 30 px a second; the tolerance of 1.5 px allows 50 ms for when the trip's first frame
    // falls.
    EXPECT_NEAR(scroller.travelled(), 150, 1.5);
    EXPECT_EQ(scroller.strength(), 1);
    run(5050ms);
    EXPECT_FALSE(scroller.travelling());
    EXPECT_EQ(scroller.travelled(), 0); // the first copy stands where the second arrived
    run(1900ms);
    EXPECT_FALSE(scroller.travelling());
    run(200ms);
    EXPECT_TRUE(scroller.travelling());
}

TEST_F(MarqueeScrollerTest, withoutFramesTheTextStaysAndTheTripWaitsForTheClock)
{
    scroller.setActive(true);
    run(2001ms);
    ASSERT_TRUE(scroller.travelling());
    run(3000ms); // 3 s of travel drawn
    const double before = scroller.travelled();
    run(20000ms, 0ms); // no frame at all for 20 s
    EXPECT_TRUE(scroller.travelling());
    EXPECT_EQ(scroller.travelled(), before);
    // The first frame after the gap adds at most a thirtieth of a second, so the 20 s without
    // frames are not made up in a jump.
    run(7100ms); // the remaining 7 s are drawn; the trip ends within a back-off after that
    run(600ms);
    EXPECT_FALSE(scroller.travelling());
}

TEST_F(MarqueeScrollerTest, stoppingShowsTheRestPositionAndStartingAgainRestsFirst)
{
    scroller.setActive(true);
    run(4000ms);
    ASSERT_TRUE(scroller.travelling());
    scroller.setActive(false);
    EXPECT_FALSE(scroller.travelling());
    EXPECT_EQ(scroller.travelled(), 0);
    // Long enough for a rest and a whole trip, had the stop left anything scheduled.
    run(30000ms);
    EXPECT_FALSE(scroller.travelling());
    scroller.setActive(true);
    run(1900ms);
    EXPECT_FALSE(scroller.travelling());
    run(200ms);
    EXPECT_TRUE(scroller.travelling());
}

TEST_F(MarqueeScrollerTest, aNewTextStartsAgainWithARest)
{
    scroller.setActive(true);
    run(4000ms);
    ASSERT_TRUE(scroller.travelling());
    scroller.setText(QStringLiteral("Another title too long for its box"));
    EXPECT_FALSE(scroller.travelling());
    run(1900ms);
    EXPECT_FALSE(scroller.travelling());
    run(200ms);
    EXPECT_TRUE(scroller.travelling());
    // At most about 0.1 s of the new trip has run, some 3 px. An offset kept from the first trip
    // would be near 60.
    EXPECT_LT(scroller.travelled(), 10);
}

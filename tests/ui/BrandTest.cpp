// The brand mark: its geometry and drawing, the spin's settle, the spring, the launch keyframes and
// the launch splash's clock and hand-over.
#include "OstrelUI/brand/LaunchSplashDriver.h"
#include "OstrelUI/brand/PavrinLaunch.h"
#include "OstrelUI/brand/PavrinMark.h"
#include "tests/ui/NonFinite.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ostrel;

namespace {

// Checks the mark from its shape up to the whole splash. A PavrinPose is what gets drawn;
// PavrinSpin and PavrinLaunch work out poses from a time, so their tests ask for single moments
// without any clock running. LaunchSplashDriver adds the clock: a test sets its inputs, feeds it
// tick times and reads the clock, the mark's rectangle and the finished signal. Non-finite values
// are passed in at several levels, where the results have to stay finite or fall back to the still
// pose.
constexpr double pi = std::numbers::pi;
using ostrel::test::inf;
using ostrel::test::notANumber;

QImage draw(int width, int height, const PavrinPose &pose, const PavrinPalette &palette)
{
    // An empty size still gets an image of one pixel to look at, while the painting function
    // receives the real width and height.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    // Starting from full transparency lets hasPaint take any alpha above 0 as paint.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintPavrinMark(painter, width, height, pose, palette);
    return image;
}

bool hasPaint(const QImage &image, QRect area)
{
    // bottom() and right() are the last row and column inside a QRect, so both loops include them.
    // The area has to lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// Runs the splash's clock at 60 frames a second until it finishes (or 5 s pass); answers the clock
// at which the hand-over started and the one at which it finished.
struct SplashRun {
    // Empty when the event did not happen within the run, which callers check before they read it.
    std::optional<double> handoverAt;
    std::optional<double> finishedAt;
};
SplashRun runSplash(LaunchSplashDriver &driver, const std::function<void(double clock)> &each = {})
{
    SplashRun result;
    // The tick times are frame / 60, but the results come from the driver's own clock, which lags
    // behind them because it stands still during the warm-up.
    for (int frame = 0; frame < 300 && !driver.isFinished(); ++frame) {
        driver.tick(frame / 60.0);
        if (each)
            each(driver.clock());
        // Only the first tick with a readiness counts, so the value can be up to one frame later
        // than the readiness itself.
        if (!result.handoverAt && driver.readyAt())
            result.handoverAt = driver.clock();
    }
    if (driver.isFinished())
        result.finishedAt = driver.clock();
    return result;
}

} // namespace

TEST(PavrinMark, bodyIsARoundedTriangleOnItsTip)
{
    const QRectF bounds = pavrinGeometry::body().boundingRect();
    // This is 57 / √3, half the side of an equilateral triangle 57 high, the distance from the top
    // edge at 36 to the 93 used below.
    EXPECT_NEAR(pavrinGeometry::halfTop, 32.90896534380866, 1e-12);
    EXPECT_NEAR(bounds.top(), 36, 1e-9);                    // the top edge stays flat between the rounded corners
    EXPECT_LT(bounds.bottom(), 93);                         // the tip is rounded off
    EXPECT_GT(bounds.left(), 50 - pavrinGeometry::halfTop); // and so are the top corners
    EXPECT_TRUE(pavrinGeometry::body().contains(QPointF(50, 60)));
    EXPECT_EQ(pavrinGeometry::body().fillRule(), Qt::WindingFill);
}

TEST(PavrinMark, poseTransformStandsLeansAndLies)
{
    const auto at = [](const PavrinPose &pose, QPointF p) { return pavrinGeometry::poseTransform(pose).map(p); };
    PavrinPose upright = PavrinPose::still();
    upright.lean = 0;
    upright.liesAtThirty = true; // ignored while standing
    EXPECT_EQ(at(upright, QPointF(50, 17)), QPointF(50, 17));
    PavrinPose flat = upright;
    flat.stand = 0;
    flat.liesAtThirty = false;
    // The knob is 64 above the pivot, so the quarter turn puts it 64 to the left, at (-14, 81),
    // and the move takes it to (16, 50).
    const QPointF flatKnob = at(flat, QPointF(50, 17)); // rotated −90° about (50, 81), moved by (30, −31)
    EXPECT_NEAR(flatKnob.x(), 50 - 64 + 30, 1e-9);
    EXPECT_NEAR(flatKnob.y(), 81 - 31, 1e-9);
    PavrinPose tipped = flat;
    tipped.liesAtThirty = true;
    // The pivot stays put under the rotation, so this point shows the move alone: 19.5 to the
    // right and about 24.94 up.
    const QPointF tippedPivot = at(tipped, QPointF(50, 81));
    EXPECT_NEAR(tippedPivot.x(), 50 + 19.5, 1e-9);
    EXPECT_NEAR(tippedPivot.y(), 81 - 24.937822173508934, 1e-9);
}

TEST(PavrinMark, stripeCrossesTheTopEdgeAsTheTopTurns)
{
    // 1.04 × 32.909 is about 34.23, so at a quarter turn the stripe crosses at about 84.23, just
    // beyond the sharp corner at 82.91.
    EXPECT_NEAR(pavrinGeometry::stripeCrossing(pi / 2), 50 + 1.04 * pavrinGeometry::halfTop, 1e-9);
    EXPECT_NEAR(pavrinGeometry::stripeCrossing(0), 50, 1e-9);
    // cos exactly 0 counts as the right side (σ = +1).
    EXPECT_GT(pavrinGeometry::stripeCrossing(std::acos(0.0)), 50);
    EXPECT_GT(pavrinGeometry::stripeCrossing(-pi / 2 + pi * 2), 50 - 1e-9 - 100); // any angle gives a number
}

TEST(PavrinMark, drawsInTheCentredSquareAndNothingWhenEmpty)
{
    // The square is 100 wide and centred, from x = 100 to 199, so the 90 columns checked on the
    // left must stay empty.
    const QImage wide = draw(300, 100, PavrinPose::still(), PavrinPalette::dark());
    EXPECT_FALSE(hasPaint(wide, QRect(0, 0, 90, 100)));
    EXPECT_TRUE(hasPaint(wide, QRect(100, 0, 100, 100)));
    EXPECT_FALSE(hasPaint(draw(0, 0, PavrinPose::still(), PavrinPalette::dark()), QRect(0, 0, 1, 1)));

    PavrinPose noKnob = PavrinPose::still();
    noKnob.lean = 0;
    // A knob of -1 leaves the knob out. With no lean it would stand around (50, 17), inside the
    // first area; the second lies in the body, which must still be drawn.
    noKnob.knob = -1;
    const QImage headless = draw(100, 100, noKnob, PavrinPalette::light());
    EXPECT_FALSE(hasPaint(headless, QRect(44, 11, 12, 12)));
    EXPECT_TRUE(hasPaint(headless, QRect(45, 50, 10, 10)));

    // One broken number is not patched by itself: the drawing must equal that of the whole still
    // pose.
    PavrinPose broken = PavrinPose::still();
    broken.turn = notANumber;
    broken.squash = inf;
    EXPECT_EQ(draw(100, 100, broken, PavrinPalette::dark()),
              draw(100, 100, PavrinPose::still(), PavrinPalette::dark()));
}

TEST(PavrinMark, silhouetteIsFlatWhite)
{
    const QImage image = draw(100, 100, PavrinPose::still(), PavrinPalette::silhouette());
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (qAlpha(image.pixel(x, y)) == 255) {
                // Only fully opaque pixels are compared, since those on the smoothed edges are
                // partly transparent. ASSERT stops at the first wrong pixel instead of reporting
                // thousands.
                ASSERT_EQ(QColor(image.pixel(x, y)), QColor(Qt::white)) << x << "," << y;
            }
}

TEST(PavrinSpin, settlesAtLeastOneMoreTurnToTheRestingAngle)
{
    // A spin that slows evenly to a stop covers distance = rate × duration / 2, so a full turn at
    // 2π a second takes 2 seconds. The rate counts as at least 0.01, which keeps the division
    // finite without speed, and the duration is at least 0.2, which the row at 1e6 would otherwise
    // undercut by far. Values that are not finite give no distance and the shortest duration.
    const struct {
        const char *name;
        PavrinSpin spin;
        double distance, duration;
    } cases[] = {
        {"at the resting angle", {PavrinSpin::restingTurn, 2 * pi, 8}, 2 * pi, 2.0},
        {"steady", PavrinSpin::steady(), PavrinSpin::restingTurn + 4 * pi - 3 * pi / 2, 4.6907},
        {"no speed", {PavrinSpin::restingTurn, 0, 8}, 2 * pi, 2 * 2 * pi / 0.01},
        {"very fast", {PavrinSpin::restingTurn, 1e6, 8}, 2 * pi, 0.2},
        {"not finite", {inf, 2, 8}, 0, 0.2},
        {"rate not a number", {1, notANumber, 8}, 0, 0.2},
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(c.spin.settleDistance(), c.distance, 1e-9) << c.name;
        EXPECT_NEAR(c.spin.settleDuration(), c.duration, 1e-3) << c.name;
    }
    // Just past rest, the next resting angle is a little less than one turn away. That is too
    // short, so another turn is added: 4π - 0.001, about 12.565, against the limit of 12.252.
    const PavrinSpin justAbove{PavrinSpin::restingTurn + 1e-3, 1, 8};
    EXPECT_GT(justAbove.settleDistance(), 3.9 * pi);
}

TEST(PavrinSpin, settlePoseEndsExactlyAtRest)
{
    const PavrinSpin spin{1, 5, -2};
    // At time 0 the settle repeats the spin's own angle and lean, so the mark does not jump when
    // it takes over.
    const PavrinPose start = spin.settlePose(0);
    EXPECT_EQ(start.turn, 1);
    EXPECT_EQ(start.lean, -2);
    // Three seconds past the end gives the end pose, so a late frame does not turn the mark
    // further.
    const PavrinPose end = spin.settlePose(spin.settleDuration() + 3);
    // The angle keeps its whole turns, so it is compared with the resting angle modulo 2π.
    EXPECT_NEAR(std::remainder(end.turn - PavrinSpin::restingTurn, 2 * pi), 0, 1e-9);
    EXPECT_EQ(end.lean, 8);
    EXPECT_EQ(PavrinSpin({notANumber, 1, 8}).settlePose(0.5), PavrinPose::still());
    EXPECT_EQ(PavrinSpin({1, inf, 8}).settlePose(0.5), PavrinPose::still());
}

TEST(Spring, progressIsBoundedAndSafe)
{
    EXPECT_EQ(springProgress(0, 0.35, 0.6), 0);
    EXPECT_EQ(springProgress(-1, 0.35, 0.6), 0);
    // Shortly after 20 seconds the result is exactly 1, not merely close to it.
    EXPECT_EQ(springProgress(20.001, 0.35, 0.6), 1);
    EXPECT_GT(springProgress(0.35, 0.35, 0.6), 1); // it overshoots
    EXPECT_EQ(springProgress(0.1, 0, 0.6), 1);     // no response: already there
    EXPECT_EQ(springProgress(0.1, -2, 0.6), 1);
    EXPECT_EQ(springProgress(notANumber, 0.35, 0.6), 0);
    // The usual formula for a damped swing divides by √(1 - damping²), which is 0 at damping 1 and
    // not real above it, so these values need handling of their own.
    for (double damping : {1.0, 1.5, -1.0, notANumber})
        EXPECT_TRUE(std::isfinite(springProgress(0.3, 0.35, damping))) << damping;
}

TEST(PavrinLaunch, keyframes)
{
    // No readiness means the app is not ready yet. The first frame is invisible, squashed, lying
    // and without a knob, and the launch grows from there.
    const PavrinLaunchFrame start = PavrinLaunch::frame(0, std::nullopt, PavrinHandoff::rebah);
    EXPECT_EQ(start.pose.opacity, 0);
    EXPECT_EQ(start.pose.drop, 14);
    EXPECT_NEAR(start.pose.squash, 0.82, 1e-12);
    EXPECT_EQ(start.pose.stand, 0);
    EXPECT_EQ(start.pose.knob, 0);
    EXPECT_FALSE(start.end);
    // The end is counted from the readiness, so without one there is none, however late the clock.
    EXPECT_FALSE(PavrinLaunch::frame(30, std::nullopt, PavrinHandoff::pindah).end);

    // Readiness before 0.8 counts as 0.8; at R exactly nothing hands over yet.
    EXPECT_EQ(PavrinLaunch::frame(0.8, 0.3, PavrinHandoff::pindah).move, 0);
    EXPECT_FALSE(PavrinLaunch::frame(0.8, 0.3, PavrinHandoff::pindah).end.has_value() &&
                 PavrinLaunch::frame(0.8, 0.3, PavrinHandoff::pindah).groundOpacity < 1);
    // The readiness of 0.3 is raised to 0.8, and the hand-over adds 0.44 for pindah, which gives
    // 1.24; rebah adds 0.42 and gives 1.22.
    EXPECT_NEAR(*PavrinLaunch::frame(0.9, 0.3, PavrinHandoff::pindah).end, 1.24, 1e-12);
    EXPECT_NEAR(*PavrinLaunch::frame(0.9, 0.3, PavrinHandoff::rebah).end, 1.22, 1e-12);
    // Reduced motion has a lower floor: 0.05 is raised to 0.2, and a hand-over of 0.2 ends at 0.4.
    EXPECT_NEAR(*PavrinLaunch::reducedFrame(0.1, 0.05, false).end, 0.4, 1e-12);

    // 1.3 lies past both ends, 1.22 and 1.24, so these are final states: with rebah the mark has
    // faded out with the ground, with pindah it has moved and stays opaque.
    const PavrinLaunchFrame lying = PavrinLaunch::frame(1.3, 0.8, PavrinHandoff::rebah);
    EXPECT_TRUE(lying.pose.liesAtThirty);
    EXPECT_EQ(lying.groundOpacity, 0);
    EXPECT_EQ(lying.markOpacity, 0);
    const PavrinLaunchFrame flown = PavrinLaunch::frame(1.3, 0.8, PavrinHandoff::pindah);
    EXPECT_NEAR(flown.move, 1, 0.05);
    EXPECT_EQ(flown.markOpacity, 1);

    // With true the mark sits at the end of its move from the start, without flying, and stays
    // opaque to the end; with false it fades out, as the last two checks show.
    const PavrinLaunchFrame reduced = PavrinLaunch::reducedFrame(1, std::nullopt, true);
    EXPECT_EQ(reduced.pose, PavrinPose::still());
    EXPECT_EQ(reduced.move, 1);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(reduced.spin, (PavrinSpin{PavrinSpin::restingTurn, 0, 8}));
    EXPECT_EQ(PavrinLaunch::reducedFrame(0.6, 0.2, true).markOpacity, 1);
    EXPECT_EQ(PavrinLaunch::reducedFrame(0.6, 0.2, false).markOpacity, 0);
}

TEST(PavrinLaunch, lyingDownFinishesTheTurn)
{
    // Find a readiness at which the spin is at a whole turn: the angle then stays while the top falls.
    const double ready = 0.8;
    const PavrinLaunchFrame atReady = PavrinLaunch::frame(ready, ready, PavrinHandoff::rebah);
    const PavrinLaunchFrame later = PavrinLaunch::frame(ready + 0.5, ready, PavrinHandoff::rebah);
    // The difference in whole turns must lie between 0 and 1: the spin finishes forward and does
    // not wind back or add extra rounds.
    const double turnsLeft = (later.pose.turn - atReady.pose.turn) / (2 * pi);
    EXPECT_GE(turnsLeft, 0);
    EXPECT_LE(turnsLeft, 1);
    EXPECT_NEAR(std::remainder(later.pose.turn - 3 * pi / 2, 2 * pi), 0, 1e-9); // at a whole turn
}

TEST(LaunchSplash, handsOverWhenReadyAndFinishesOnce)
{
    // The hand-over starts at 0.8 at the earliest. A missing palette delays it by 0.3, to 1.1, or
    // from 0.2 to 0.5 with reduced motion, and an app that does not get ready is handed over at
    // 2.5 anyway. The finish adds 0.44 for sign-in and 0.42 for home, the lengths of pindah and
    // rebah, or 0.2 with reduced motion.
    const struct {
        const char *name;
        bool ready, palette, reduce;
        const char *destination;
        double handover, finish;
    } cases[] = {
        {"ready with palette, sign-in", true, true, false, "signIn", 0.8, 1.24},
        {"ready with palette, home", true, true, false, "home", 0.8, 1.22},
        {"ready without palette", true, false, false, "home", 1.1, 1.52},
        {"never ready", false, false, false, "signIn", 2.5, 2.94},
        {"reduced motion", true, true, true, "home", 0.2, 0.4},
        {"reduced motion without palette", true, false, true, "home", 0.5, 0.7},
    };
    for (const auto &c : cases) {
        LaunchSplashDriver driver;
        driver.classBegin(); // as QML makes it: the first values are no change
        driver.setReduceMotion(c.reduce);
        driver.setDestination(c.destination);
        driver.setIsReady(c.ready);
        driver.setPaletteReady(c.palette);
        driver.setSize({800, 600});
        driver.componentComplete();
        QSignalSpy finished(&driver, &LaunchSplashDriver::finishedWith);
        const SplashRun result = runSplash(driver);
        // Stops the test before an empty optional is read below.
        ASSERT_TRUE(result.handoverAt && result.finishedAt) << c.name;
        // The driver is sampled once a frame, so a time may be off by one frame, 1/60 of a second;
        // 1e-9 covers rounding.
        EXPECT_NEAR(*result.handoverAt, c.handover, 1.0 / 60 + 1e-9) << c.name;
        // It ends on the first tick whose clock reaches the hand-over's end.
        EXPECT_NEAR(*result.finishedAt - *result.handoverAt, c.finish - c.handover, 1.0 / 60 + 1e-9) << c.name;
        // Ending a splash that has already finished must not send the signal again.
        driver.endNow();
        EXPECT_EQ(finished.count(), 1) << c.name;
    }
}

TEST(LaunchSplash, clockStepsAreBoundedAndWarmUpHoldsIt)
{
    LaunchSplashDriver driver;
    driver.setSize({800, 600});
    // The first three ticks are the warm-up and leave the clock at 0, whatever their times, so
    // slow first frames do not use up the animation.
    for (double t : {0.0, 5.0, 9.0})
        driver.tick(t);
    EXPECT_EQ(driver.clock(), 0);
    // 11 seconds have passed since the last tick, but one tick adds at most 1/30.
    driver.tick(20); // a long stall moves the clock by one step only
    EXPECT_NEAR(driver.clock(), 1.0 / 30, 1e-12);
    driver.tick(19); // and time going back moves it not at all
    EXPECT_NEAR(driver.clock(), 1.0 / 30, 1e-12);
}

TEST(LaunchSplash, aResizeOrAMotionChangeEndsItAtOnce)
{
    LaunchSplashDriver resized;
    resized.setSize({800, 600});
    QSignalSpy resizedDone(&resized, &LaunchSplashDriver::finishedWith);
    for (int i = 0; i < 3; ++i)
        resized.tick(i / 60.0);
    resized.setSize({900, 600}); // still warming up: no baseline yet
    EXPECT_FALSE(resized.isFinished());
    // The fourth tick ends the warm-up and makes 900 × 600 the size that later ones are compared
    // with, so the next resize ends the splash.
    resized.tick(0.1);
    resized.setSize({700, 600});
    EXPECT_TRUE(resized.isFinished());
    EXPECT_EQ(resizedDone.count(), 1);

    LaunchSplashDriver motion;
    QSignalSpy motionDone(&motion, &LaunchSplashDriver::finishedWith);
    motion.tick(0);
    // One tick has run, so the warm-up is not over, yet a motion change ends the splash where a
    // resize would not.
    motion.setReduceMotion(true);
    ASSERT_EQ(motionDone.count(), 1);
    // The signal's first argument is the spin to go on from; a splash cut off this early reports
    // the steady one.
    EXPECT_EQ(motionDone[0][0].value<PavrinSpin>(), PavrinSpin::steady());
    motion.tick(1);
    motion.endNow();
    EXPECT_EQ(motionDone.count(), 1);
}

TEST(LaunchSplash, markFliesOntoTheTarget)
{
    LaunchSplashDriver driver;
    driver.setSize({800, 600});
    // The mark starts as a square of 184 in the middle of the window: 92 on either side of (400,
    // 300).
    EXPECT_EQ(driver.markRect(), QRectF(400 - 92, 300 - 92, 184, 184));
    driver.setDestination("signIn");
    driver.setIsReady(true);
    driver.setPaletteReady(true);
    driver.setTarget(QRectF(100, 100, 124, 124));
    QRectF last;
    // Overwritten after every tick, so it ends up with the rectangle of the final frame.
    runSplash(driver, [&](double) { last = driver.markRect(); });
    // The target runs from 100 to 224, so its centre is at 162. The 2 pixels allow for a move that
    // is not exactly complete at the end.
    EXPECT_NEAR(last.center().x(), 162, 2);
    EXPECT_NEAR(last.width(), 124, 2);

    LaunchSplashDriver noTarget;
    noTarget.setSize({800, 600});
    noTarget.setDestination("signIn");
    noTarget.setIsReady(true);
    noTarget.setPaletteReady(true);
    // Checked after each tick, not only at the end: with nowhere to fly to, the mark keeps its
    // size throughout the hand-over.
    runSplash(noTarget, [&](double) { EXPECT_EQ(noTarget.markRect().width(), 184); });
}

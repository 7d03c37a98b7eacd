/*
 * Computes each launch frame from its arguments alone, so frames can be asked for in any order.
 * frame() layers the landing, hop, stand and knob curves, then takes spin and lean from helper
 * curves that freeze at readiness and are continued by the chosen hand-over. reducedFrame() keeps
 * the resting pose and changes only opacities, and pose() picks a curve by motion.
 */
#include "OstrelUI/brand/PavrinLaunch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel::PavrinLaunch {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double turnSeconds = 1.3;
constexpr double kickTurns = 0.465;
constexpr double kickSeconds = 0.15;

double clamp01(double x)
{
    // std::clamp would pass a NaN through, so it is mapped to 0 first.
    return std::isnan(x) ? 0 : std::clamp(x, 0.0, 1.0);
}

double smoothstep(double x)
{
    const double y = clamp01(x);
    return y * y * (3 - 2 * y);
}

double leanAt(double ts)
{
    if (ts <= PavrinMetrics::earliestHandoff)
        return 8;
    // The cosine starts at 1, so the lean leaves 8 without a jump, then swings between 8 and -2
    // every 1.8 s; at 1.7 s it is -2.
    return 3 + 5 * std::cos((ts - PavrinMetrics::earliestHandoff) * 2 * pi / 1.8);
}

double turnsAt(double ts)
{
    const double x = ts - PavrinMetrics::spinDelay;
    if (x <= 0)
        return 0;
    // A steady turn every 1.3 s plus a kick that dies away. At x = 1.3 the result is about 1.465
    // turns.
    return x / turnSeconds + kickTurns * (1 - std::exp(-x / kickSeconds));
}

// Turns per second.
double speedAt(double x)
{
    // The derivative of turnsAt(), where 3.1 is kickTurns / kickSeconds (0.465 / 0.15). Change
    // these together, or the hand-over will start at a speed that does not match the spin.
    return 3.1 * std::exp(-(x - PavrinMetrics::spinDelay) / kickSeconds) + 1 / turnSeconds;
}

} // namespace

PavrinLaunchFrame frame(double t, std::optional<double> readyAt, PavrinHandoff handoff)
{
    if (std::isnan(t))
        t = 0;
    if (readyAt && !std::isfinite(*readyAt))
        readyAt.reset();
    const std::optional<double> r =
        readyAt ? std::optional(std::max(*readyAt, PavrinMetrics::earliestHandoff)) : std::nullopt;
    // At t equal to readiness this is still a launch frame without an end; the hand-over begins
    // just after it.
    const double ts = r ? std::min(t, *r) : t;
    const bool handingOver = r && t > *r;
    const double d = handingOver ? t - *r : 0;

    PavrinLaunchFrame f;
    PavrinPose &pose = f.pose;
    const double landing = springProgress(t, 0.35, 0.6);
    pose.drop = 14 * (1 - landing);
    pose.squash = 1 - 0.18 * (1 - landing);
    const double h = (t - PavrinMetrics::standDelay) / 0.26;
    // Half a sine from 0.18 s to 0.44 s, highest at 0.31 s with 9 units up. Capping h at 1 keeps
    // the mark down afterwards.
    pose.hop = h >= 0 ? -9 * std::sin(std::min(h, 1.0) * pi) : 0;
    pose.opacity = clamp01(t / PavrinMetrics::fadeIn);
    pose.stand = springProgress(t - PavrinMetrics::standDelay, 0.42, 0.55);
    pose.knob = springProgress(t - PavrinMetrics::knobDelay, 0.28, 0.45);
    pose.liesAtThirty = false;

    double turns = turnsAt(ts);
    double lean = leanAt(ts);
    if (handingOver && handoff == PavrinHandoff::pindah) {
        // Continues from the angle at readiness at the speed held there, so the spin shows no jerk
        // as the flight starts.
        turns = turnsAt(*r) + d * speedAt(*r);
        f.move = springProgress(d - 0.04, 0.36, 0.8);
        const double v = smoothstep((d - 0.18) / 0.22);
        f.groundOpacity = 1 - v;
        f.next = v;
        lean = leanAt(*r) + (8 - leanAt(*r)) * smoothstep(d / 0.3);
        f.end = *r + 0.44;
    } else if (handingOver) {
        const double atReady = turnsAt(*r);
        const double fraction = atReady - std::floor(atReady);
        const double left = fraction == 0 ? 0 : 1 - fraction;
        // The ease-out starts at 2 * left / finishing turns per second, so 2 * left / speed would
        // match the current spin before clamping. Ready at 0.8 s, the top has made about 0.70
        // turns; 0.30 are left at 1.05 turns per second, giving 0.57 s, clamped to 0.4.
        const double finishing = left > 0.5 ? 0.45 : std::clamp(2 * left / speedAt(*r), 0.2, 0.4);
        const double progress = clamp01(d / finishing);
        turns = atReady + left * (1 - (1 - progress) * (1 - progress));
        pose.stand = 1 - springProgress(d - 0.06, 0.38, 0.7);
        pose.knob = 1 - clamp01((d - 0.06) / 0.18);
        pose.liesAtThirty = true;
        // Both fades reach 1 at 0.42 s, the moment set as the end below.
        const double i0 = smoothstep((d - 0.24) / 0.18);
        const double i1 = smoothstep((d - 0.16) / 0.26);
        f.markOpacity = 1 - i0;
        f.scale = 1 - 0.1 * i0;
        f.groundOpacity = 1 - i1;
        f.next = i1;
        lean = leanAt(*r);
        f.end = *r + 0.42;
    }
    pose.lean = lean;
    // Whole turns map to 3π/2 plus full circles, so a finished rebah shows the stripe in the same
    // place whenever it began.
    pose.turn = (turns - 1) * 2 * pi + 3 * pi / 2;
    f.spin = PavrinSpin{pose.turn, 2 * pi * speedAt(r ? *r : t), lean};
    return f;
}

PavrinLaunchFrame reducedFrame(double t, std::optional<double> readyAt, bool keepMark)
{
    if (std::isnan(t))
        t = 0;
    if (readyAt && !std::isfinite(*readyAt))
        readyAt.reset();
    const double r = readyAt ? std::max(*readyAt, PavrinMetrics::reducedStep) : std::numeric_limits<double>::infinity();
    const double s = readyAt ? smoothstep((t - r) / PavrinMetrics::reducedStep) : 0;
    const double f = smoothstep(t / PavrinMetrics::reducedStep);
    PavrinLaunchFrame frame;
    frame.pose = PavrinPose::still();
    // The mark sits on its target from the first frame, so nothing travels. Ready at 0.1 s counts
    // as 0.2 s, and the fade ends at 0.4 s.
    frame.move = 1;
    frame.markOpacity = keepMark ? f : f * (1 - s);
    frame.groundOpacity = 1 - s;
    frame.next = s;
    if (readyAt)
        frame.end = r + PavrinMetrics::reducedStep;
    frame.spin = PavrinSpin{PavrinSpin::restingTurn, 0, 8};
    return frame;
}

PavrinPose launchPose(double t)
{
    return frame(t, std::nullopt, PavrinHandoff::rebah).pose;
}

PavrinPose pose(PavrinMotion motion, double elapsedSeconds)
{
    switch (motion) {
    case PavrinMotion::launch:
        return launchPose(elapsedSeconds);
    case PavrinMotion::settle:
        return PavrinSpin::steady().settlePose(elapsedSeconds);
    case PavrinMotion::still:
        return PavrinPose::still();
    }
    return PavrinPose::still();
}

} // namespace ostrel::PavrinLaunch

/*
 * Runs a spin down to rest and evaluates a damped spring. settleDistance gives the angle left,
 * settleDuration derives the time from it, and settlePose samples the curve using both, so a
 * change to one must suit the others.
 */
#include "OstrelUI/brand/PavrinMotion.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {
constexpr double twoPi = 2 * std::numbers::pi;
constexpr double slowestRate = 0.01;
constexpr double shortestSettle = 0.2;
constexpr double leanReturnSeconds = 0.3;
} // namespace

bool PavrinSpin::isFinite() const
{
    return std::isfinite(turn) && std::isfinite(rate) && std::isfinite(lean);
}

double PavrinSpin::settleDistance() const
{
    if (!isFinite())
        return 0;
    // Takes the first resting angle at least a full turn ahead; the 1e-9 keeps rounding from
    // adding another turn. The steady turn, 4.71, gives k = 2 and about 11.34 rad to go.
    const double k = std::ceil((turn + twoPi - restingTurn) / twoPi - 1e-9);
    return (twoPi * k + restingTurn) - turn;
}

double PavrinSpin::settleDuration() const
{
    if (!isFinite())
        return shortestSettle;
    // The quadratic ease-out in settlePose starts at twice its average speed, so doubling the time
    // makes it start at the spin's own rate.
    return std::max(2 * settleDistance() / std::max(rate, slowestRate), shortestSettle);
}

PavrinPose PavrinSpin::settlePose(double elapsedSeconds) const
{
    PavrinPose pose = PavrinPose::still();
    if (!isFinite())
        return pose;
    const double t = std::isnan(elapsedSeconds) ? 0 : elapsedSeconds;
    const double f = std::clamp(t / settleDuration(), 0.0, 1.0);
    pose.turn = turn + settleDistance() * (1 - (1 - f) * (1 - f));
    const double a = std::clamp(t / leanReturnSeconds, 0.0, 1.0);
    pose.lean = lean + (8 - lean) * a * a * (3 - 2 * a);
    return pose;
}

double springProgress(double t, double response, double damping)
{
    if (std::isnan(t) || t <= 0)
        return 0;
    if (t > 20 || !(response > 0) || !std::isfinite(response))
        return 1;
    const double zeta = std::isfinite(damping) ? std::clamp(damping, 0.0, 0.999) : 0.999;
    const double omega = twoPi / response;
    // Damping capped below 1 keeps omegaD above 0; it is a divisor below.
    const double omegaD = omega * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * omega * t) * (std::cos(omegaD * t) + (zeta * omega / omegaD) * std::sin(omegaD * t));
}

} // namespace ostrel

#pragma once
// PavrinSpin: a spinning top's angle (radians, growing without wrapping), speed (radians per second)
// and lean (degrees), as the launch splash hands it to the brand view; settling it runs the top down
// to the resting pose in at least one more full turn, with no jump in angle or speed. springProgress
// is the damped spring the launch keyframes are built from.
//
// Bad numbers are made safe: a spin whose turn, rate or lean is not finite settles as the resting pose
// at once; a rate below 0.01 rad/s counts as 0.01; no settle is shorter than 0.2 s. A spring with a
// response that is not positive is already at 1; its damping ratio is kept within 0…0.999 (the curve
// is the underdamped one). Pure functions; any thread.
#include "OstrelUI/brand/PavrinMark.h"

namespace ostrel {

class PavrinSpin {
    Q_GADGET
    QML_VALUE_TYPE(pavrinSpin)
    Q_PROPERTY(double turn MEMBER turn)
    Q_PROPERTY(double rate MEMBER rate)
    Q_PROPERTY(double lean MEMBER lean)

public:
    double turn = 0;
    double rate = 0;
    double lean = 8;

    // turn 3π/2, one turn every 1.3 s, lean 8.
    static constexpr double steadyTurn = 3 * std::numbers::pi / 2;
    static constexpr double steadyRate = 2 * std::numbers::pi / 1.3;
    static PavrinSpin steady() { return PavrinSpin{steadyTurn, steadyRate, 8}; }
    // The resting angle π + 0.34.
    static constexpr double restingTurn = std::numbers::pi + 0.34;

    bool isFinite() const;
    // The angle still to turn before resting (between 2π and 4π); 0 for a spin that is not finite.
    double settleDistance() const;
    // Seconds the settle takes.
    double settleDuration() const;
    // The pose that long after the settle began; the resting pose from settleDuration() on.
    PavrinPose settlePose(double elapsedSeconds) const;

    bool operator==(const PavrinSpin &) const = default;
};

// The step response of a damped spring: 0 up to t = 0, tending to 1; exactly 1 after 20 s.
double springProgress(double t, double response, double damping);

} // namespace ostrel

Q_DECLARE_METATYPE(ostrel::PavrinSpin)

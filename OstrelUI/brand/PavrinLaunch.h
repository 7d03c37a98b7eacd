#pragma once
// PavrinLaunch: the brand mark's launch as a pure function of launch time. The mark drops in and
// lands (from 0 s), stands up with a hop (from 0.18 s), pops its knob (0.36 s), spins (0.44 s) and
// wobbles (from 0.8 s) until its caller decides to hand over (readyAt, never before 0.8 s): `rebah`
// finishes its turn, lies down and fades with the ground (complete 0.42 s later); `pindah` keeps
// spinning while it flies onto a target and the ground fades (0.44 s later). The reduced-motion form
// only fades (0.2 s). The splash owns the clock (LaunchSplashDriver). Pure functions; any thread.
#include "OstrelUI/brand/PavrinMotion.h"

#include <optional>

namespace ostrel {

enum class PavrinHandoff { rebah, pindah };

// What shows the mark: the launch, the settle of the steady spin, or the resting pose.
enum class PavrinMotion { launch, settle, still };

class PavrinLaunchFrame {
    Q_GADGET
    QML_VALUE_TYPE(pavrinLaunchFrame)
    Q_PROPERTY(ostrel::PavrinPose pose MEMBER pose)
    Q_PROPERTY(double scale MEMBER scale)
    Q_PROPERTY(double move MEMBER move)
    Q_PROPERTY(double markOpacity MEMBER markOpacity)
    Q_PROPERTY(double groundOpacity MEMBER groundOpacity)
    Q_PROPERTY(double next MEMBER next)
    Q_PROPERTY(bool hasEnd READ hasEnd)
    Q_PROPERTY(ostrel::PavrinSpin spin MEMBER spin)

public:
    PavrinPose pose;
    double scale = 1;
    double move = 0;
    double markOpacity = 1;
    double groundOpacity = 1;
    double next = 0;
    std::optional<double> end; // when the hand-over is complete; none until one is under way
    PavrinSpin spin;

    bool hasEnd() const { return end.has_value(); }
    bool operator==(const PavrinLaunchFrame &) const = default;
};

namespace PavrinLaunch {

PavrinLaunchFrame frame(double t, std::optional<double> readyAt, PavrinHandoff handoff);
PavrinLaunchFrame reducedFrame(double t, std::optional<double> readyAt, bool keepMark);
// The launch pose at t, with no readiness.
PavrinPose launchPose(double t);
// The pose a motion shows at an elapsed time.
PavrinPose pose(PavrinMotion motion, double elapsedSeconds);

} // namespace PavrinLaunch

} // namespace ostrel

Q_DECLARE_METATYPE(ostrel::PavrinLaunchFrame)

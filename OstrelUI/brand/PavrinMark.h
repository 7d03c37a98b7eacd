#pragma once
// The brand mark, a spinning top, drawn in a 100 × 100 unit square with y growing downwards: a
// rounded triangular body on its tip (corners rounded by tangent arcs of radius 6), a stem with a
// ball (the knob), a stripe that sweeps across the body as the top turns, and a soft offset shadow.
// PavrinPose says how the top stands, leans, turns and moves; PavrinPalette gives its colours.
// paintPavrinMark draws one pose; every animation of the mark (PavrinMotion.h, PavrinLaunch.h) is a
// pure function from a time to a pose. Painting runs on the thread that owns the painter; the rest
// are values.
#include <QColor>
#include <QObject>
#include <QPainterPath>
#include <QTransform>
#include <QtQml/qqmlregistration.h>

#include <numbers>

class QPainter;

namespace ostrel {

class PavrinPose {
    Q_GADGET
    QML_VALUE_TYPE(pavrinPose)
    Q_PROPERTY(double stand MEMBER stand)
    Q_PROPERTY(double lean MEMBER lean)
    Q_PROPERTY(double knob MEMBER knob)
    Q_PROPERTY(double turn MEMBER turn)
    Q_PROPERTY(double drop MEMBER drop)
    Q_PROPERTY(double squash MEMBER squash)
    Q_PROPERTY(double hop MEMBER hop)
    Q_PROPERTY(double opacity MEMBER opacity)
    Q_PROPERTY(bool liesAtThirty MEMBER liesAtThirty)

public:
    double stand = 1;                      // 1 upright, 0 lying
    double lean = 8;                       // degrees, positive tilts clockwise
    double knob = 1;                       // scale of stem and ball (below 0 counts as 0)
    double turn = std::numbers::pi + 0.34; // radians; decides where the stripe lies
    double drop = 0;                       // the mark is drawn this much higher
    double squash = 1;                     // vertical scale about the foot point (50, 87); horizontal is its inverse
    double hop = 0;                        // vertical offset (negative is up)
    double opacity = 1;
    bool liesAtThirty = false; // lying means tipped 30° instead of flat at −90°

    // The resting pose: stand 1, lean 8, knob 1, turn π + 0.34, no drop, squash 1, opacity 1.
    static const PavrinPose &still();
    // The pose with every field that is not a finite number replaced by the resting pose's.
    PavrinPose sanitized() const;

    bool operator==(const PavrinPose &) const = default;
};

struct PavrinPalette {
    QColor ground; // what the mark stands on (the splash fills with it; the mark never draws it)
    QColor first;  // body and stem
    QColor second; // stripe
    QColor knob;   // ball
    QColor shadow;

    static const PavrinPalette &light();
    static const PavrinPalette &dark();
    static const PavrinPalette &silhouette(); // white, no shadow
    // Dark for the dark scheme, light for every other.
    static const PavrinPalette &forScheme(bool dark);
    // "light", "dark" or "silhouette"; any other name gives light.
    static const PavrinPalette &named(QStringView name);

    bool operator==(const PavrinPalette &) const = default;
};

namespace PavrinMetrics {
inline constexpr double launchSize = 184;
inline constexpr double brandSize = 124;
inline constexpr double compactBrandSize = 96;
inline constexpr double brandSpacing = 12;
inline constexpr double wordmarkRatio = 0.9;
inline constexpr double standDelay = 0.18;
inline constexpr double knobDelay = 0.36;
inline constexpr double spinDelay = 0.44;
inline constexpr double earliestHandoff = 0.8;
inline constexpr double maxStep = 1.0 / 30;
inline constexpr double fadeIn = 0.06;
inline constexpr double handoffFadeEnd = 0.4;
inline constexpr double reducedStep = 0.2;
} // namespace PavrinMetrics

namespace pavrinGeometry {
// Half the top edge of the body: 57 · tan 30°.
inline const double halfTop = 57 * std::tan(std::numbers::pi / 6);
// The body, corners rounded by tangent arcs of radius 6, non-zero fill; built once.
const QPainterPath &body();
// Where the stripe's dividing line crosses the body's top edge for a turn.
double stripeCrossing(double turn);
// The pose's transform of mark units (drop, squash, lying offset and rotation), without the fit.
QTransform poseTransform(const PavrinPose &pose);
} // namespace pavrinGeometry

// Draws the mark in the largest centred square of a width × height area of the painter.
void paintPavrinMark(QPainter &painter, double width, double height, const PavrinPose &pose,
                     const PavrinPalette &palette);

} // namespace ostrel

Q_DECLARE_METATYPE(ostrel::PavrinPose)

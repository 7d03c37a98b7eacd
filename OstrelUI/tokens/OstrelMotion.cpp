/*
 * Supplies the fixed timings and curves of the shared animations and the opacity stops of the hero
 * fades. Each static accessor builds its value on first call and then returns a reference to that
 * same object. The QML properties read the animations through effective(), which drops their times
 * while DesktopSettings asks for reduced motion, and the signal wired up in create() makes
 * bindings read them again when the setting changes.
 */
#include "OstrelUI/tokens/OstrelMotion.h"

#include "OstrelUI/tokens/DesktopSettings.h"

#include <QPointF>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

QEasingCurve cubic(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The curve starts at (0, 0) by itself; ending at (1, 1) makes the animation arrive exactly at
    // its target.
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

} // namespace

QVariantList OstrelAnimation::bezierCurve() const
{
    QVariantList points;
    // toCubicSpline() is empty for built-in types such as OutQuad, so those give an empty list and
    // QML goes by easingType alone.
    for (const QPointF &point : m_curve.toCubicSpline())
        points << point.x() << point.y();
    return points;
}

double OstrelAnimation::progress(double seconds) const
{
    // NaN fails the inner comparison too and gives 0. With no duration the jump to 1 comes exactly
    // at the delay.
    if (std::isnan(seconds) || seconds <= m_delay)
        return m_duration <= 0 && seconds >= m_delay ? 1 : 0;
    if (m_duration <= 0 || seconds >= m_delay + m_duration)
        return 1;
    // The duration is above 0 here, so the division is sound. For delayedFade at 0.2635 s: 0.0765
    // / 0.153 = 0.5, which InQuad eases to 0.25.
    return m_curve.valueForProgress((seconds - m_delay) / m_duration);
}

const std::vector<HeroFadeStop> &HeroFadeStop::fadeOut()
{
    static const std::vector<HeroFadeStop> stops{{0.4, 1},    {0.52, 0.9},  {0.66, 0.65},
                                                 {0.8, 0.35}, {0.92, 0.12}, {1, 0}};
    return stops;
}

const std::vector<HeroFadeStop> &HeroFadeStop::fadeIn()
{
    static const std::vector<HeroFadeStop> stops{{0, 0}, {0.06, 0.35}, {0.12, 0.75}, {0.2, 1}};
    return stops;
}

const std::vector<HeroFadeStop> &HeroFadeStop::fadeOutLate()
{
    static const std::vector<HeroFadeStop> stops{{0.58, 1}, {0.7, 0.85}, {0.8, 0.5}, {0.93, 0.15}, {1, 0}};
    return stops;
}

OstrelMotion *OstrelMotion::create(QQmlEngine *, QJSEngine *)
{
    auto *motion = new OstrelMotion;
    connect(DesktopSettings::instance(), &DesktopSettings::reduceMotionChanged, motion, &OstrelMotion::motionChanged);
    return motion;
}

const OstrelAnimation &OstrelMotion::quick()
{
    static const OstrelAnimation animation(0.126, 0, QEasingCurve(QEasingCurve::OutQuad));
    return animation;
}

const OstrelAnimation &OstrelMotion::delayedFade()
{
    static const OstrelAnimation animation(0.153, 0.187, QEasingCurve(QEasingCurve::InQuad));
    return animation;
}

const OstrelAnimation &OstrelMotion::settle()
{
    static const OstrelAnimation animation(0.34, 0, cubic(0.4, 0, 0.2, 1));
    return animation;
}

const OstrelAnimation &OstrelMotion::lift()
{
    static const OstrelAnimation animation(0.42, 0, cubic(0.22, 1, 0.36, 1));
    return animation;
}

const OstrelAnimation &OstrelMotion::washFade()
{
    static const OstrelAnimation animation(0.6, 0, QEasingCurve(QEasingCurve::InOutQuad));
    return animation;
}

bool OstrelMotion::reduced() const
{
    return DesktopSettings::instance()->reduceMotion();
}

OstrelAnimation OstrelMotion::effective(const OstrelAnimation &animation) const
{
    // immediate() keeps the curve, so the easing type and control points QML reads stay the same.
    return reduced() ? animation.immediate() : animation;
}

QVariantList OstrelMotion::toVariant(const std::vector<HeroFadeStop> &stops)
{
    QVariantList list;
    for (const auto &stop : stops)
        list << QVariantMap{{QStringLiteral("location"), stop.location}, {QStringLiteral("opacity"), stop.opacity}};
    return list;
}

} // namespace ostrel

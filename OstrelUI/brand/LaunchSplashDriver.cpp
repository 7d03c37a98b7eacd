/*
 * Advances the splash from frame times and decides when the hand-over starts and ends. The setters
 * store inputs and signal the change, tick() moves the clock and fixes the readiness time, and
 * updateFrame() recomputes m_frame from both. markRect() combines that frame with the size and
 * target, which is why changing either also emits frameChanged.
 */
#include "OstrelUI/brand/LaunchSplashDriver.h"

#include "OstrelCore/library/LaunchSplash.h"
#include "OstrelUI/environment/QmlValues.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

LaunchSplashDriver::LaunchSplashDriver(QObject *parent) : QObject(parent)
{
    // A default frame has full opacity, while the computed one at clock 0 has a transparent mark,
    // so the mark does not flash before the first tick.
    updateFrame();
}

QString LaunchSplashDriver::destination() const
{
    return m_destination == Destination::signIn ? QStringLiteral("signIn") : QStringLiteral("home");
}

void LaunchSplashDriver::setDestination(const QString &destination)
{
    const Destination value = destination == QLatin1String("signIn") ? Destination::signIn : Destination::home;
    if (value == m_destination)
        return;
    m_destination = value;
    updateFrame();
    emit inputsChanged();
}

void LaunchSplashDriver::setIsReady(bool ready)
{
    if (ready == m_isReady)
        return;
    m_isReady = ready;
    emit inputsChanged();
}

void LaunchSplashDriver::setPaletteReady(bool ready)
{
    if (ready == m_paletteReady)
        return;
    m_paletteReady = ready;
    emit inputsChanged();
}

void LaunchSplashDriver::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    // During QML creation m_complete is false, so the first binding only selects the reduced
    // frames.
    if (m_complete)
        endNow();
    updateFrame();
    emit inputsChanged();
}

void LaunchSplashDriver::setTarget(std::optional<QRectF> target)
{
    if (target == m_target)
        return;
    m_target = target;
    emit inputsChanged();
    emit frameChanged();
}

void LaunchSplashDriver::setTargetValue(const QVariant &target)
{
    const QVariant plain = plainValue(target);
    setTarget(plain.canConvert<QRectF>() && plain.isValid() ? std::optional(plain.toRectF()) : std::nullopt);
}

void LaunchSplashDriver::setSize(QSizeF size)
{
    if (size == m_size)
        return;
    m_size = size;
    // m_baseline stays empty until the fourth tick, so size changes during the first layout do not
    // end the splash.
    if (m_baseline && *m_baseline != size && !m_finished)
        finish();
    emit inputsChanged();
    emit frameChanged();
}

PavrinLaunchFrame LaunchSplashDriver::frameNow() const
{
    if (m_reduceMotion)
        return PavrinLaunch::reducedFrame(m_clock, m_readyAt, m_destination == Destination::signIn);
    // Once readiness is fixed, the stored kind wins, so a later change of destination cannot swap
    // one animation for the other midway.
    const PavrinHandoff kind =
        m_readyAt ? m_handoff : (m_destination == Destination::signIn ? PavrinHandoff::pindah : PavrinHandoff::rebah);
    return PavrinLaunch::frame(m_clock, m_readyAt, kind);
}

void LaunchSplashDriver::updateFrame()
{
    m_frame = frameNow();
    emit frameChanged();
}

QRectF LaunchSplashDriver::markRect() const
{
    const QPointF centre(m_size.width() / 2, m_size.height() / 2);
    const double base = PavrinMetrics::launchSize;
    const double scale = std::isfinite(m_frame.scale) ? m_frame.scale : 1;
    if (!m_target) {
        const double side = base * scale;
        return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
    }
    // Only the target's centre and width count. With move 0.5, scale 1 and a target 84 wide, the
    // side is 184 - 100 * 0.5 = 134 and the centre lies halfway.
    const double m = std::isfinite(m_frame.move) ? m_frame.move : 0;
    const QPointF at = centre + m * (m_target->center() - centre);
    const double side = (base + (m_target->width() - base) * m) * scale;
    return QRectF(at.x() - side / 2, at.y() - side / 2, side, side);
}

void LaunchSplashDriver::tick(double seconds)
{
    if (m_finished || !std::isfinite(seconds))
        return;
    // Keeps the frame shown since the previous tick, because the end test and the reported spin
    // must match what was drawn, not the frame computed below.
    const PavrinLaunchFrame drawn = m_frame;
    ++m_ticks;
    if (m_ticks < 4) {
        m_lastTick = seconds;
        return;
    }
    if (!m_baseline)
        m_baseline = m_size;
    const double dt = m_lastTick ? seconds - *m_lastTick : 0;
    // A gap of 0.1 s adds only 1/30 s, and a time that runs backwards adds nothing.
    m_clock += std::clamp(dt, 0.0, PavrinMetrics::maxStep);
    m_last = drawn.spin;
    if (!m_readyAt) {
        const double earliest = m_reduceMotion ? PavrinMetrics::reducedStep : PavrinMetrics::earliestHandoff;
        if (LaunchSplash::canFinish(m_isReady, m_paletteReady, m_clock, earliest)) {
            m_readyAt = m_clock;
            m_handoff = m_destination == Destination::home ? PavrinHandoff::rebah : PavrinHandoff::pindah;
        }
    } else if (drawn.end && *drawn.end <= m_clock) {
        finish();
    }
    m_lastTick = seconds;
    updateFrame();
}

void LaunchSplashDriver::endNow()
{
    if (!m_finished)
        finish();
}

void LaunchSplashDriver::finish()
{
    // Set before the signals, so a slot that calls endNow() or tick() returns at once instead of
    // finishing again.
    m_finished = true;
    emit finishedChanged();
    emit finishedWith(m_last);
}

} // namespace ostrel

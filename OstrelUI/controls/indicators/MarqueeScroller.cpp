/*
 * Runs the phases of a marquee on one pending alarm, while a separate clock fed by frames measures
 * the travel. A rest ends in restEnded(), which starts the trip; after the trip's nominal time
 * tripSlept() hands over to recheck(), which either arrives and rests again or waits for the
 * frames to catch up. Each wait goes through after(), which retires the previous alarm, so only
 * the newest step can run.
 */
#include "OstrelUI/controls/indicators/MarqueeScroller.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ostrel {

namespace {

const Clock *testClock = nullptr;

// The test clock is a plain pointer that is not owned, so it has to outlive its use here.
const Clock &phaseClock()
{
    static const SteadyClock steady;
    return testClock ? *testClock : steady;
}

double toSeconds(Clock::Duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

} // namespace

bool MarqueeScroller::moves(const Conditions &c)
{
    return !c.reduceMotion && c.onScreen && !c.covered && c.windowShown && c.boxWidth > 0 &&
           c.boxWidth + 0.5 < c.textWidth;
}

double MarqueeScroller::fadeFractionFor(double boxWidth)
{
    // A 120 px box gives 0.1 and a 20 px box the cap of 0.5. NaN needs its own test because
    // std::min would pass it on.
    return boxWidth <= 1 || std::isnan(boxWidth) ? 0.5 : std::min(fadeWidth / boxWidth, 0.5);
}

double MarqueeScroller::strengthFor(double travelled, double cycle)
{
    // With a cycle of 232, the strength is 0.5 at 6 px, 1 at 116 px and 0.5 again at 226 px.
    return std::max(0.0, std::min({travelled / fadeWidth, (cycle - travelled) / fadeWidth, 1.0}));
}

double MarqueeScroller::TravelClock::tick(Clock::Duration now)
{
    // A stall of a whole second adds 1/30 s, which is 1 px of travel; a clock that steps back adds
    // nothing.
    if (m_last)
        m_elapsed += std::clamp(toSeconds(now - *m_last), 0.0, maximumFrameStep);
    m_last = now;
    return m_elapsed;
}

void MarqueeScroller::TravelClock::reset()
{
    m_last.reset();
    m_elapsed = 0;
}

MarqueeScroller::MarqueeScroller(QObject *parent) : QObject(parent) {}

MarqueeScroller::~MarqueeScroller() = default;

void MarqueeScroller::setClockForTesting(const Clock *clock)
{
    testClock = clock;
}

void MarqueeScroller::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
    if (active)
        restart();
    else
        stop();
}

void MarqueeScroller::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
    if (m_active)
        restart();
}

void MarqueeScroller::setTextWidth(double width)
{
    if (m_textWidth == width)
        return;
    m_textWidth = width;
    emit geometryChanged();
    if (m_active)
        restart();
}

// Unlike the text width, the box width is no part of the cycle, so a trip under way goes on.
void MarqueeScroller::setBoxWidth(double width)
{
    if (m_boxWidth == width)
        return;
    m_boxWidth = width;
    emit geometryChanged();
}

void MarqueeScroller::frame()
{
    if (!m_travelling)
        return;
    const double elapsed = m_clock.tick(phaseClock().now());
    // The last frame may overshoot; capped at the cycle, the second copy stands exactly where the
    // first began, so the jump back to 0 does not show.
    setTravelled(std::min(cycle(), elapsed * speed));
}

void MarqueeScroller::restart()
{
    m_clock.reset();
    setTravelling(false);
    after(restSeconds, &MarqueeScroller::restEnded);
}

void MarqueeScroller::stop()
{
    retireAlarm();
    m_clock.reset();
    setTravelling(false);
}

void MarqueeScroller::after(double seconds, void (MarqueeScroller::*step)())
{
    retireAlarm();
    const Clock &clock = phaseClock();
    const auto deadline =
        clock.now() + std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds));
    QPointer<MarqueeScroller> guard(this);
    // Copied after retireAlarm() has raised the count, so a later after() or stop() turns this
    // callback into a no-op.
    const int64_t generation = m_generation;
    m_alarm = clock.armAlarm(deadline, [guard, generation, step] {
        if (guard && guard->m_generation == generation)
            (guard.data()->*step)();
    });
}

void MarqueeScroller::retireAlarm()
{
    // An alarm may be replaced from inside its own callback (or from a binding that reacts to a phase
    // change there), so it is not destroyed at once: the generation makes a retired alarm harmless and
    // the event loop frees it after the callback has returned.
    ++m_generation;
    if (!m_alarm)
        return;
    std::shared_ptr<Clock::Alarm> retired(std::move(m_alarm));
    QTimer::singleShot(0, this, [retired] {});
}

void MarqueeScroller::restEnded()
{
    m_clock.reset();
    setTravelling(true);
    after(tripSeconds(), &MarqueeScroller::tripSlept);
}

void MarqueeScroller::tripSlept()
{
    m_seen = m_clock.elapsed();
    recheck();
}

void MarqueeScroller::recheck()
{
    const double elapsed = m_clock.elapsed();
    if (elapsed >= tripSeconds()) {
        arrive();
        return;
    }
    // For a 268 px text the cycle is 300 px and the trip 10 s; with 7 s on the travel clock, the
    // next check comes 3 s later.
    after(std::max(tripSeconds() - elapsed, minimumRecheck), &MarqueeScroller::recheckSlept);
}

void MarqueeScroller::recheckSlept()
{
    // An unchanged clock means no frame advanced it since the last check; the extra pause keeps
    // the checks from repeating every 1/60 s when little travel is left.
    if (m_clock.elapsed() == m_seen) {
        after(backOffSeconds, &MarqueeScroller::backedOff);
        return;
    }
    m_seen = m_clock.elapsed();
    recheck();
}

void MarqueeScroller::backedOff()
{
    m_seen = m_clock.elapsed();
    recheck();
}

void MarqueeScroller::arrive()
{
    setTravelling(false);
    after(restSeconds, &MarqueeScroller::restEnded);
}

void MarqueeScroller::setTravelling(bool travelling)
{
    // The offset returns to 0 before travellingChanged goes out, so its handlers already see the
    // resting position.
    if (!travelling)
        setTravelled(0);
    if (m_travelling == travelling)
        return;
    m_travelling = travelling;
    emit travellingChanged();
}

void MarqueeScroller::setTravelled(double travelled)
{
    if (m_travelled == travelled)
        return;
    m_travelled = travelled;
    emit travelledChanged();
}

} // namespace ostrel

/*
 * Formats track times and does the scrubber's sums without keeping state. Durations pass through
 * usableDuration(), which reduces every unusable one to 0, so the functions share a single test
 * for whether seeking is possible. frame() derives what is shown, dragFraction() feeds
 * seekTarget(), and keyTarget() handles the keyboard. The scrubber methods at the end convert
 * QVariant arguments and results for QML around these static functions.
 */
#include "OstrelUI/text/OstrelTime.h"

#include "OstrelUI/environment/QmlValues.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ostrel {

namespace {

constexpr double largestSeconds = 9007199254740992.0; // 2^53: every whole number below is exact

// Absent, zero, negative, NaN and infinite durations all give 0, so callers need only check for
// more than 0.
double usableDuration(std::optional<double> duration)
{
    return duration && *duration > 0 && std::isfinite(*duration) ? *duration : 0;
}

} // namespace

QString OstrelTime::text(double seconds)
{
    // NaN fails the comparison and becomes 0. The upper limit keeps the int64 conversion in range,
    // also for infinity.
    const double sane = seconds >= 0 ? std::min(seconds, largestSeconds) : 0;
    // Seconds are cut, not rounded: 59.9 still reads "0:59", and 125 reads "2:05".
    const auto whole = int64_t(std::trunc(sane));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

ScrubberFrame OstrelTime::frame(double position, std::optional<double> duration, std::optional<double> dragging)
{
    const double usable = usableDuration(duration);
    ScrubberFrame frame;
    frame.canDrag = usable > 0;
    if (dragging)
        frame.fraction = clampUnit(*dragging);
    else if (usable > 0)
        frame.fraction = clampUnit(position / usable);
    // Without a usable duration there is no fraction to scale, so the position is shown as given.
    frame.shownSeconds = usable > 0 ? usable * frame.fraction : position;
    frame.elapsedText = text(frame.shownSeconds);
    // Depends on a duration being given, not on its being usable: a duration of 0 still yields a
    // remaining text, held at zero by the max.
    if (duration) {
        frame.hasRemaining = true;
        frame.remainingText = QStringLiteral("\u2212") + text(std::max(*duration - frame.shownSeconds, 0.0));
    }
    return frame;
}

std::optional<double> OstrelTime::dragFraction(double x, double width, std::optional<double> duration)
{
    if (!(usableDuration(duration) > 0) || !(width > 0) || !std::isfinite(width))
        return std::nullopt;
    return clampUnit(x / width);
}

std::optional<double> OstrelTime::seekTarget(double x, double width, std::optional<double> duration)
{
    const auto fraction = dragFraction(x, width, duration);
    if (!fraction)
        return std::nullopt;
    // A fraction exists only for a usable duration, so this product is finite. At x 50 of width
    // 200 with 240 seconds, it is 0.25 * 240 = 60.
    return usableDuration(duration) * *fraction;
}

std::optional<double> OstrelTime::keyTarget(double position, std::optional<double> duration, int key)
{
    const double usable = usableDuration(duration);
    if (!(usable > 0))
        return std::nullopt;
    // The start is brought into range before stepping, so Left from position 250 in a 200-second
    // track gives 195, not 245. A position that is not finite counts as the start.
    const double from = std::isfinite(position) ? std::clamp(position, 0.0, usable) : 0.0;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        return std::max(from - keyStepSeconds, 0.0);
    case Qt::Key_Right:
    case Qt::Key_Up:
        return std::min(from + keyStepSeconds, usable);
    case Qt::Key_Home:
        return 0.0;
    case Qt::Key_End:
        return usable;
    default:
        return std::nullopt;
    }
}

ScrubberFrame OstrelTime::scrubberFrame(double position, const QVariant &duration, const QVariant &dragging) const
{
    return frame(position, optionalNumber(duration), optionalNumber(dragging));
}

QVariant OstrelTime::scrubberDragFraction(double x, double width, const QVariant &duration) const
{
    const auto fraction = dragFraction(x, width, optionalNumber(duration));
    // An empty QVariant means none, which keeps it distinct from a valid result of 0 at the left
    // edge.
    return fraction ? QVariant(*fraction) : QVariant();
}

QVariant OstrelTime::scrubberSeekTarget(double x, double width, const QVariant &duration) const
{
    const auto target = seekTarget(x, width, optionalNumber(duration));
    return target ? QVariant(*target) : QVariant();
}

QVariant OstrelTime::scrubberKeyTarget(double position, const QVariant &duration, int key) const
{
    const auto target = keyTarget(position, optionalNumber(duration), key);
    return target ? QVariant(*target) : QVariant();
}

} // namespace ostrel

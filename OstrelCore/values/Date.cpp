/*
 * Converts between Date and Qt's millisecond times, carrying an invalid time across as NaN
 * seconds.
 */
#include "OstrelCore/values/Date.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace ostrel {

Date Date::now()
{
    return fromUnixSeconds(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

double Date::sortKey() const
{
    return std::isnan(seconds) ? -std::numeric_limits<double>::infinity() : seconds;
}

Date Date::fromQDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return Date{std::nan("")};
    return fromUnixSeconds(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

QDateTime Date::toQDateTime() const
{
    // Rounds to the nearest millisecond, since the product can land just below a whole number and
    // the cast below would then drop one.
    const double msecs = std::round(unixSeconds() * 1000.0);
    // QDateTime covers about ±292 million years; keep well inside int64 and its range.
    constexpr double limit = 8.0e15;
    // Must precede the cast: converting NaN or an out-of-range double to an integer is undefined.
    if (!std::isfinite(msecs) || msecs > limit || msecs < -limit)
        return {};
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msecs), Qt::UTC);
}

} // namespace ostrel

/*
 * Reduces loosely typed QML input to plain values; optionalNumber() builds on plainValue(), which
 * unwraps script values before testing or converting them.
 */
#include "OstrelUI/environment/QmlValues.h"

#include <QJSValue>

#include <algorithm>
#include <cmath>

namespace ostrel {

QVariant plainValue(const QVariant &value)
{
    QVariant plain = value;
    if (plain.metaType() == QMetaType::fromType<QJSValue>())
        plain = plain.value<QJSValue>().toVariant();
    if (!plain.isValid() || plain.isNull())
        return QVariant();
    return plain;
}

std::optional<double> optionalNumber(const QVariant &value)
{
    const QVariant plain = plainValue(value);
    bool ok = false;
    const double number = plain.toDouble(&ok);
    // Numeric text converts too: "12" gives 12, "abc" gives none.
    return plain.isValid() && ok ? std::optional<double>(number) : std::nullopt;
}

double clampUnit(double value)
{
    // NaN is tested first because std::clamp would return it unchanged.
    return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

} // namespace ostrel

#pragma once
// Values that come in from QML, read the same way everywhere: a JavaScript value becomes its plain
// variant; undefined and null become an empty variant ("none"); numbers that are optional are none
// when absent or not numbers. clampUnit() keeps a fraction within 0...1 (NaN reads 0).
#include <QVariant>

#include <optional>

namespace ostrel {

QVariant plainValue(const QVariant &value);
std::optional<double> optionalNumber(const QVariant &value);
double clampUnit(double value);

} // namespace ostrel

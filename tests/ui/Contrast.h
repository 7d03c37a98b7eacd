#pragma once
// The contrast ratio of an ink on a ground as the accessibility guidelines define it: a translucent
// ink is first laid over the (opaque) ground, then (L1 + 0.05) / (L2 + 0.05) of their relative
// luminances, lighter over darker: 1 for equal colours, 21 for black on white. Body text needs 4.5.
#include <QColor>

#include <algorithm>
#include <cmath>

namespace ostrel::test {

inline double relativeLuminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// The opaque colour a translucent `ink` gives over an opaque `ground`.
inline QColor laidOver(const QColor &ink, const QColor &ground)
{
    const double alpha = ink.alphaF();
    return QColor::fromRgbF(float(ink.redF() * alpha + ground.redF() * (1 - alpha)),
                            float(ink.greenF() * alpha + ground.greenF() * (1 - alpha)),
                            float(ink.blueF() * alpha + ground.blueF() * (1 - alpha)));
}

inline double contrastRatio(const QColor &ink, const QColor &ground)
{
    const double a = relativeLuminance(laidOver(ink, ground));
    const double b = relativeLuminance(ground);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace ostrel::test

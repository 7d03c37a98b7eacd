/*
 * Clamps a width into a scale, and works out station tile heights and column counts from the scale
 * and width.
 */
#include "OstrelUI/layout/OstrelMetrics.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

OstrelMetrics OstrelMetrics::withScale(double scale)
{
    return OstrelMetrics(scale);
}

double OstrelMetrics::scaleForWidth(double width)
{
    // std::max and std::min would pass NaN through here.
    if (std::isnan(width))
        return minimumScale;
    return std::min(std::max(width / baseWidth, minimumScale), maximumScale);
}

OstrelMetrics OstrelMetrics::forWidth(double width)
{
    return OstrelMetrics(scaleForWidth(width));
}

double OstrelMetrics::stationTileHeight(int stackCount) const
{
    const int tiles = std::clamp(stackCount, 1, 3);
    // Scale 1 with two tiles: (150 + 72 - 12) / 2 = 105 each.
    return (mixCardArtHeight() + mixCardCaption() - 12.0 * (tiles - 1)) / tiles;
}

namespace OstrelColumns {

int count(bool even, std::optional<double> tileWidth, double width, double scale)
{
    const double tile = tileWidth ? *tileWidth : 150 * scale;
    // n tiles have n - 1 gaps, so one spacing is added to the width: 951 at scale 1 gives 967 /
    // 166, hence 5 columns.
    const double columns = std::floor((width + spacing) / (tile + spacing));
    // A tile of zero or less, or inputs that are not finite, leave no sane quotient: use the minimum.
    const bool usable = std::isfinite(tile) && tile > 0 && std::isfinite(columns);
    int result = minimumCount;
    if (usable && columns > minimumCount)
        result = columns >= 1e6 ? 1000000 : static_cast<int>(columns);
    // An odd result is at least 3, so this never drops below the minimum.
    if (even && result % 2 == 1)
        result -= 1;
    return result;
}

} // namespace OstrelColumns

} // namespace ostrel

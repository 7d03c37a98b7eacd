#include "OstrelUI/table/ColumnFit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ostrel {

double preferredColumnWidth(TrackColumn column, const StoredColumns *stored)
{
    const std::optional<double> width = stored ? stored->width(column) : std::nullopt;
    return std::max(width.value_or(trackColumns::defaultWidth(column)), trackColumns::minimumWidth);
}

std::vector<double> fitColumns(const ColumnFitInput &input)
{
    using trackColumns::minimumWidth;
    const double available = input.contentWidth - input.gutter - input.scrollerWidth;
    std::vector<double> widths(input.columns.size());
    std::vector<std::size_t> others;
    for (std::size_t i = 0; i < input.columns.size(); ++i) {
        if (input.columns[i] == TrackColumn::title)
            continue;
        widths[i] = preferredColumnWidth(input.columns[i], input.stored);
        others.push_back(i);
    }
    const auto sumOfOthers = [&] {
        return std::accumulate(others.begin(), others.end(), 0.0,
                               [&](double sum, std::size_t i) { return sum + widths[i]; });
    };
    if (available > 0) {
        double overflow = sumOfOthers() + trackColumns::titleFitWidth - available;
        while (overflow > 0.5 && !others.empty()) {
            // The widest column; the first of several equally wide ones.
            std::size_t widest = others.front();
            for (std::size_t i : others)
                if (widths[i] > widths[widest])
                    widest = i;
            if (widths[widest] <= minimumWidth)
                break;
            const double room = widths[widest] - minimumWidth;
            const double cut = overflow > 1 ? std::min(room, 1.0) : std::min(room, overflow);
            widths[widest] -= cut;
            overflow -= cut;
        }
    }
    for (std::size_t i = 0; i < input.columns.size(); ++i)
        if (input.columns[i] == TrackColumn::title)
            widths[i] = available > 0 ? std::max(available - sumOfOthers(), minimumWidth) : trackColumns::titleFitWidth;
    return widths;
}

} // namespace ostrel

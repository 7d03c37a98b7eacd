/*
 * Works out track table column widths in steps: the columns other than title get their starting
 * widths and are shaved to make room for a title, title takes the rest, and slack in flexible text
 * columns then goes to columns whose text does not fit. Nothing is kept between calls, and the
 * result lines up index by index with the input columns.
 */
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

namespace {

bool isFlexibleText(TrackColumn column)
{
    return column == TrackColumn::artist || column == TrackColumn::album || column == TrackColumn::genre;
}

// Moves the room the flexible text columns leave unused to the title, then to the other flexible text
// columns, while their texts do not fit. A column the person resized gives nothing.
void shareSpareRoom(const ColumnFitInput &input, std::vector<double> &widths)
{
    const std::size_t n = input.columns.size();
    // A content width that is negative or not finite counts as 0, so it asks for no room.
    const auto sane = [](double width) { return std::isfinite(width) ? std::max(width, 0.0) : 0.0; };
    std::vector<double> spare(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const TrackColumn column = input.columns[i];
        const bool resized = input.stored && input.stored->width(column).has_value();
        // Spare is what lies above both the text's need and the minimum: a 150 point album needing
        // 90 can give 60.
        if (isFlexibleText(column) && !resized)
            spare[i] = std::max(widths[i] - std::max(sane(input.contentWidths[i]), trackColumns::minimumWidth), 0.0);
    }
    std::vector<std::size_t> takers;
    for (std::size_t i = 0; i < n; ++i)
        if (input.columns[i] == TrackColumn::title)
            takers.push_back(i);
    for (std::size_t i = 0; i < n; ++i)
        if (isFlexibleText(input.columns[i]))
            takers.push_back(i);
    // Title comes first. Each move adds to one column exactly what it takes from another, so the
    // total stays the same: a title at 140 needing 180 takes 40 of that album's 60, leaving the
    // album at 110.
    for (std::size_t taker : takers) {
        double need = sane(input.contentWidths[taker]) - widths[taker];
        for (std::size_t giver = 0; giver < n && need > 0; ++giver) {
            if (giver == taker || spare[giver] <= 0)
                continue;
            const double moved = std::min(need, spare[giver]);
            spare[giver] -= moved;
            widths[giver] -= moved;
            widths[taker] += moved;
            need -= moved;
        }
    }
}

} // namespace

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
        // With 400 available and columns of 180 and 150, overflow is 330 + 140 - 400 = 70: the
        // first loses 30 to reach 150, then both are shaved in turn to 130, and title gets 140.
        double overflow = sumOfOthers() + trackColumns::titleFitWidth - available;
        while (overflow > 0.5 && !others.empty()) {
            // The widest column; the first of several equally wide ones.
            std::size_t widest = others.front();
            for (std::size_t i : others)
                if (widths[i] > widths[widest])
                    widest = i;
            // Once the widest column is at the minimum, nothing is left to shave, so the loop must
            // stop even if the columns still overflow.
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
    // The sizes must match because content widths are read by column index.
    if (available > 0 && input.contentWidths.size() == input.columns.size())
        shareSpareRoom(input, widths);
    return widths;
}

} // namespace ostrel

#pragma once
// ColumnFit: the widths of a track table's columns for the width it has. Every column other than
// title starts from its stored width, else its default width (at least 44); when they and 140 points
// of title do not fit, the widest column is shaved one point at a time (the last step by what is
// left), never below 44; title takes what remains (at least 44), or 140 when there is no width yet.
// Fitting always starts again from the starting widths, so columns shrunk for a narrow table grow
// back when it widens. When the widths the columns' texts need are known, the room a flexible text
// column (artist, album, genre) at its default width leaves unused goes to the title while the title's
// text does not fit, then to the other flexible text columns whose text does not fit; a width the
// person set is kept. Pure function; any thread.
#include "OstrelUI/table/StoredColumns.h"

#include <vector>

namespace ostrel {

struct ColumnFitInput {
    std::vector<TrackColumn> columns; // the visible columns, in order (title included)
    double contentWidth = 0;          // the table's width
    double gutter = 0;                // a blank leading column
    double scrollerWidth = 0;         // kept free for a scroll bar
    const StoredColumns *stored = nullptr;
    // The width each column's widest text needs (cell insets and header included), in the order of
    // columns; empty when not known.
    std::vector<double> contentWidths = {};
};

// One width per column of input.columns, in order.
std::vector<double> fitColumns(const ColumnFitInput &input);

// The width a column starts from: stored (clamped), else the default; at least 44.
double preferredColumnWidth(TrackColumn column, const StoredColumns *stored);

} // namespace ostrel

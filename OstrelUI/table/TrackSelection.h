#pragma once
// TrackSelection: which rows of a track table are selected, and how clicks and arrow keys change
// that, as in a desktop list: a click selects one row; Ctrl-click adds or removes one; Shift-click
// selects the range from the anchor (the last row clicked without Shift) to the clicked row; arrows
// move the current row and select it alone, or with Shift extend the range from the anchor, or with
// Ctrl move only the current row (Ctrl+Space then toggles it, as a Ctrl-click does). Only
// selectable rows (track rows) are ever selected. Rows are indices into the table's current rows.
// Pure value; any thread.
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace ostrel {

class TrackSelection {
public:
    using Selectable = std::function<bool(std::size_t row)>;
    enum class Click { plain, toggle, extend };
    // What a key that moves the current row does to the selection: selects the row alone, extends
    // the range from the anchor to it, or leaves the selection as it is.
    enum class Move { select, extend, focus };

    // Empty, for a table of rowCount rows.
    void reset(std::size_t rowCount);
    std::size_t rowCount() const { return m_selected.size(); }

    bool isSelected(std::size_t row) const { return row < m_selected.size() && m_selected[row]; }
    // Selected rows in ascending order.
    std::vector<std::size_t> rows() const;
    bool isEmpty() const;
    std::optional<std::size_t> current() const { return m_current; }

    // A click on a row; a click on a row that cannot be selected changes nothing.
    void click(std::size_t row, Click kind, const Selectable &selectable);
    // Up (−1) or down (+1) to the next selectable row from the current one (from the first or last
    // selectable row when there is none); extend keeps the anchor and selects the range.
    void step(int delta, bool extend, const Selectable &selectable)
    {
        step(delta, extend ? Move::extend : Move::select, selectable);
    }
    // The same over |delta| rows (a page, or the whole table for Home and End): the first selectable
    // row at least that far, else the farthest selectable row that way; without a current row the
    // count starts just outside the table (Down from before the first row, Up from after the last).
    void step(int delta, Move move, const Selectable &selectable);
    // Ctrl+Space: the current row selected or not, as a Ctrl-click on it.
    void toggleCurrent(const Selectable &selectable);
    // Exactly these rows (those out of range or not selectable are left out); the first becomes the
    // anchor and current row.
    void selectOnly(const std::vector<std::size_t> &rows, const Selectable &selectable);
    void selectAll(const Selectable &selectable);
    void clear();
    // The rows first ... last went away: the marks stay on the rows that are left. A current row that
    // went hands its place to the row after the removed ones (the new last row at the end); an anchor
    // that went is dropped.
    void removeRows(std::size_t first, std::size_t last);
    // The rows first ... last moved into the gap before the row at `gap` (a row of the list before the
    // move, outside first ... last + 1): the marks move with their rows.
    void moveRows(std::size_t first, std::size_t last, std::size_t gap);

    bool operator==(const TrackSelection &) const = default;

private:
    void selectRange(std::size_t from, std::size_t to, const Selectable &selectable);

    std::vector<bool> m_selected;
    std::optional<std::size_t> m_anchor;
    std::optional<std::size_t> m_current;
};

} // namespace ostrel

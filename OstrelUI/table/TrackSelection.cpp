/*
 * Keeps one flag per table row, plus an anchor and a current row held as plain indices. Mouse
 * clicks and arrow keys meet in click(): step() only looks for the target row and then hands it
 * on, unless just the focus moves. Since rows are known by index alone, whoever changes the
 * table's rows has to report it through reset, removeRows or moveRows, or the marks end up on
 * other rows.
 */
#include "OstrelUI/table/TrackSelection.h"

#include <algorithm>

namespace ostrel {

void TrackSelection::reset(std::size_t rowCount)
{
    m_selected.assign(rowCount, false);
    m_anchor.reset();
    m_current.reset();
}

std::vector<std::size_t> TrackSelection::rows() const
{
    std::vector<std::size_t> selected;
    for (std::size_t row = 0; row < m_selected.size(); ++row)
        if (m_selected[row])
            selected.push_back(row);
    return selected;
}

bool TrackSelection::isEmpty() const
{
    return std::find(m_selected.begin(), m_selected.end(), true) == m_selected.end();
}

void TrackSelection::clear()
{
    std::fill(m_selected.begin(), m_selected.end(), false);
    m_anchor.reset();
    m_current.reset();
}

// Replaces the whole selection, so a second Shift-click can shrink the range as well as grow it.
// Works in both directions: anchor 5 and row 2 select rows 2 to 5, without those that are not
// selectable.
void TrackSelection::selectRange(std::size_t from, std::size_t to, const Selectable &selectable)
{
    std::fill(m_selected.begin(), m_selected.end(), false);
    const auto [low, high] = std::minmax(from, to);
    for (std::size_t row = low; row <= high && row < m_selected.size(); ++row)
        m_selected[row] = selectable(row);
}

void TrackSelection::click(std::size_t row, Click kind, const Selectable &selectable)
{
    if (row >= m_selected.size() || !selectable(row))
        return;
    switch (kind) {
    case Click::plain:
        std::fill(m_selected.begin(), m_selected.end(), false);
        m_selected[row] = true;
        m_anchor = row;
        break;
    case Click::toggle:
        m_selected[row] = !m_selected[row];
        // The row becomes the anchor even when the toggle has just deselected it.
        m_anchor = row;
        break;
    case Click::extend:
        // Without a usable anchor the range starts and ends at the clicked row, which then anchors
        // later extensions.
        if (!m_anchor || *m_anchor >= m_selected.size())
            m_anchor = row;
        selectRange(*m_anchor, row, selectable);
        break;
    }
    m_current = row;
}

void TrackSelection::step(int delta, Move move, const Selectable &selectable)
{
    const auto count = int64_t(m_selected.size());
    if (count == 0 || delta == 0)
        return;
    const int64_t direction = delta > 0 ? 1 : -1;
    // Widened before the negation, so the smallest int does not overflow.
    const int64_t distance = delta > 0 ? int64_t(delta) : -int64_t(delta);
    // Without a current row, a step of +3 starts at −1 and so aims at row 2.
    const int64_t start = m_current && int64_t(*m_current) < count ? int64_t(*m_current) : (delta > 0 ? -1 : count);
    std::optional<std::size_t> target;
    for (int64_t row = start + direction; row >= 0 && row < count; row += direction) {
        if (!selectable(std::size_t(row)))
            continue;
        // Recorded before the distance test, so the farthest selectable row remains if the table
        // ends early. From row 4 by +3 with row 7 a heading, the target is row 8, or row 6 if the
        // table ends at 7.
        target = std::size_t(row);
        if ((row - start) * direction >= distance)
            break;
    }
    if (!target)
        return;
    switch (move) {
    case Move::select:
        click(*target, Click::plain, selectable);
        break;
    case Move::extend:
        click(*target, Click::extend, selectable);
        break;
    case Move::focus:
        // Leaves the anchor alone, so a later Shift-click still extends from the old one.
        m_current = *target;
        break;
    }
}

void TrackSelection::toggleCurrent(const Selectable &selectable)
{
    if (m_current)
        click(*m_current, Click::toggle, selectable);
}

void TrackSelection::selectOnly(const std::vector<std::size_t> &rows, const Selectable &selectable)
{
    std::fill(m_selected.begin(), m_selected.end(), false);
    m_anchor.reset();
    m_current.reset();
    for (std::size_t row : rows) {
        if (row >= m_selected.size() || !selectable(row))
            continue;
        m_selected[row] = true;
        // The first accepted row in the order given, not the lowest: {7, 3} anchors at 7.
        if (!m_anchor) {
            m_anchor = row;
            m_current = row;
        }
    }
}

void TrackSelection::selectAll(const Selectable &selectable)
{
    // Anchor and current row stay as they were.
    for (std::size_t row = 0; row < m_selected.size(); ++row)
        m_selected[row] = selectable(row);
}

void TrackSelection::removeRows(std::size_t first, std::size_t last)
{
    if (first > last || first >= m_selected.size())
        return;
    last = std::min(last, m_selected.size() - 1);
    const std::size_t removed = last - first + 1;
    // Must come before the marks are adjusted, as follow reads the new size.
    m_selected.erase(m_selected.begin() + std::ptrdiff_t(first), m_selected.begin() + std::ptrdiff_t(last + 1));
    // Removing rows 2 to 4 of 8 takes a current row 6 to 3 and a current row 3 to 2, where the old
    // row 5 now stands. Removing rows 6 and 7 takes a current row 7 to 5.
    const auto follow = [&](std::optional<std::size_t> &row, bool keepsPlace) {
        if (!row || *row < first)
            return;
        if (*row > last)
            *row -= removed;
        else if (keepsPlace && !m_selected.empty())
            *row = std::min(first, m_selected.size() - 1);
        else
            row.reset();
    };
    follow(m_anchor, false);
    follow(m_current, true);
}

void TrackSelection::moveRows(std::size_t first, std::size_t last, std::size_t gap)
{
    const std::size_t count = m_selected.size();
    // A gap from first to last + 1 would leave the rows where they are.
    if (first > last || last >= count || gap > count || (gap >= first && gap <= last + 1))
        return;
    const std::size_t moved = last - first + 1;
    const auto begin = m_selected.begin();
    // The same rotation TrackList::moveTracks applies to its tracks, so flags and tracks stay
    // aligned when both get the same step.
    if (gap > last)
        std::rotate(begin + std::ptrdiff_t(first), begin + std::ptrdiff_t(last + 1), begin + std::ptrdiff_t(gap));
    else
        std::rotate(begin + std::ptrdiff_t(gap), begin + std::ptrdiff_t(first), begin + std::ptrdiff_t(last + 1));
    // Moving rows 1 and 2 to gap 5 sends 1 to 3 and 2 to 4, while rows 3 and 4 close up to 1 and
    // 2. Rows outside that stretch keep their index.
    const auto follow = [&](std::optional<std::size_t> &row) {
        if (!row)
            return;
        std::size_t &r = *row;
        if (r >= first && r <= last)
            r = gap > last ? r + (gap - last - 1) : r - (first - gap);
        else if (gap > last && r > last && r < gap)
            r -= moved;
        else if (gap < first && r >= gap && r < first)
            r += moved;
    };
    follow(m_anchor);
    follow(m_current);
}

} // namespace ostrel

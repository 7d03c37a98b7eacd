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
        m_anchor = row;
        break;
    case Click::extend:
        if (!m_anchor || *m_anchor >= m_selected.size())
            m_anchor = row;
        selectRange(*m_anchor, row, selectable);
        break;
    }
    m_current = row;
}

void TrackSelection::step(int delta, bool extend, const Selectable &selectable)
{
    const std::size_t count = m_selected.size();
    if (count == 0 || delta == 0)
        return;
    std::optional<std::size_t> target;
    if (!m_current || *m_current >= count) {
        for (std::size_t i = 0; i < count && !target; ++i) {
            const std::size_t row = delta > 0 ? i : count - 1 - i;
            if (selectable(row))
                target = row;
        }
    } else {
        for (auto row = int64_t(*m_current) + delta; row >= 0 && row < int64_t(count) && !target; row += delta)
            if (selectable(std::size_t(row)))
                target = std::size_t(row);
    }
    if (!target)
        return;
    click(*target, extend ? Click::extend : Click::plain, selectable);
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
        if (!m_anchor) {
            m_anchor = row;
            m_current = row;
        }
    }
}

void TrackSelection::selectAll(const Selectable &selectable)
{
    for (std::size_t row = 0; row < m_selected.size(); ++row)
        m_selected[row] = selectable(row);
}

} // namespace ostrel

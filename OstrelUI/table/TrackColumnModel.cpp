/*
 * Serves a table's visible columns to its views from three vectors of equal length, the columns,
 * their widths and their positions, all indexed by row. Setting new columns zeroes widths and
 * positions, so setWidths has to follow. New columns or widths also raise the revision, which
 * tells users that read the vectors or call xOf and widthOf to read again; a new sort is announced
 * through dataChanged alone.
 */
#include "OstrelUI/table/TrackColumnModel.h"

namespace ostrel {

void TrackColumnModel::setColumns(std::vector<TrackColumn> columns)
{
    if (columns == m_columns)
        return;
    const bool countChanges = columns.size() != m_columns.size();
    // The three vectors change together inside the reset, so a view that reads the model once it
    // ends finds their lengths in step.
    beginResetModel();
    m_columns = std::move(columns);
    m_widths.assign(m_columns.size(), 0);
    m_xs.assign(m_columns.size(), 0);
    endResetModel();
    if (countChanges)
        emit countChanged();
    bump();
}

void TrackColumnModel::bump()
{
    ++m_revision;
    emit revisionChanged();
}

// An unknown name yields no value, so the loop does not run and the result is -1, the same as for
// a known column that is not shown.
int TrackColumnModel::indexOf(const QString &column) const
{
    const std::optional<TrackColumn> wanted = fromRawValue<TrackColumn>(column.toStdString());
    for (std::size_t i = 0; wanted && i < m_columns.size(); ++i)
        if (m_columns[i] == *wanted)
            return int(i);
    return -1;
}

double TrackColumnModel::xOf(const QString &column) const
{
    const int i = indexOf(column);
    // A shown column can also be at 0, for instance before its widths are set; shows() tells the
    // two cases apart.
    return i >= 0 ? m_xs[std::size_t(i)] : 0;
}

double TrackColumnModel::widthOf(const QString &column) const
{
    const int i = indexOf(column);
    return i >= 0 ? m_widths[std::size_t(i)] : 0;
}

void TrackColumnModel::setWidths(std::vector<double> widths, double gutter)
{
    // Keeps one width per column: a short list is filled up with zeros and a long one is cut.
    widths.resize(m_columns.size());
    double x = gutter;
    bool anyChanged = false;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        // Each position is the gutter plus the widths before it: gutter 10 and widths 44 and 140
        // give 10 and 54. Widening one column therefore also notifies the columns after it, whose
        // positions move.
        const bool changed = widths[i] != m_widths[i] || x != m_xs[i];
        m_widths[i] = widths[i];
        m_xs[i] = x;
        x += widths[i];
        if (changed) {
            anyChanged = true;
            emit dataChanged(index(int(i)), index(int(i)), {XRole, WidthRole});
        }
    }
    // One revision step covers the whole pass, so each row lays out again once and not once per
    // column.
    if (anyChanged)
        bump();
}

void TrackColumnModel::setSort(TrackSort sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    // Covers all rows because the old sorted column loses its arrow as the new one gains it. With
    // no columns there is no last row to name.
    if (!m_columns.empty())
        emit dataChanged(index(0), index(count() - 1), {HeaderRole, SortedRole});
}

int TrackColumnModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is one of the columns, and those have no children.
    return parent.isValid() ? 0 : count();
}

QVariant TrackColumnModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const auto i = std::size_t(index.row());
    const TrackColumn column = m_columns[i];
    const bool sorted = m_sort.column == column;
    switch (role) {
    case ColumnRole:
        return QString::fromUtf8(rawValue(column));
    case HeaderRole: {
        QString title = QString::fromUtf8(trackColumns::headerTitle(column));
        if (sorted)
            title += m_sort.ascending ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC");
        return title;
    }
    case TrailingRole:
        return trackColumns::isTrailing(column);
    case XRole:
        return m_xs[i];
    case WidthRole:
        return m_widths[i];
    case SortedRole:
        return sorted;
    case ResizableRole:
        return column != TrackColumn::title;
    default:
        return {};
    }
}

QHash<int, QByteArray> TrackColumnModel::roleNames() const
{
    // QML delegates bind to these strings. Position and width are columnX and columnWidth, which
    // keeps them apart from an item's own x and width.
    return {{ColumnRole, "column"},     {HeaderRole, "header"}, {TrailingRole, "trailing"},  {XRole, "columnX"},
            {WidthRole, "columnWidth"}, {SortedRole, "sorted"}, {ResizableRole, "resizable"}};
}

} // namespace ostrel

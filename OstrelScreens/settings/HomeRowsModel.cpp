/*
 * Presents the home settings to QML as a flat list and turns a new set of settings into the
 * smallest row signals it can. setHome first brings the order into line with row moves, then takes
 * over the new settings and reports the rows whose shown flag differs. It falls back to a model
 * reset when the two orders do not hold the same rows. data reads straight from the stored
 * settings.
 */
#include "OstrelScreens/settings/HomeRowsModel.h"

#include "OstrelScreens/settings/SettingsText.h"

#include <algorithm>

namespace ostrel {

void HomeRowsModel::setHome(const HomeSettings &home)
{
    if (m_home.order.size() != home.order.size()) {
        beginResetModel();
        m_home = home;
        endResetModel();
        return;
    }
    // Row by row, each row that is out of place moves up to where the new order has it.
    for (std::size_t at = 0; at < home.order.size(); ++at) {
        // Rows before this position are already settled, so the search starts here and a match can
        // lie only at or below it.
        const auto found = std::find(m_home.order.begin() + std::ptrdiff_t(at), m_home.order.end(), home.order[at]);
        if (found == m_home.order.end()) {
            beginResetModel();
            m_home = home;
            endResetModel();
            return;
        }
        const auto from = std::size_t(found - m_home.order.begin());
        if (from == at)
            continue;
        // Qt wants the move announced before the data changes. The row moves up, so the target row
        // is the destination as it stands. From a, b, c, d to a, d, b, c: position 1 finds d at 3,
        // and one rotation finishes the order.
        beginMoveRows({}, int(from), int(from), {}, int(at));
        std::rotate(m_home.order.begin() + std::ptrdiff_t(at), found, found + 1);
        endMoveRows();
    }
    // The orders agree by now but the old flags are still held; this copy keeps them for the
    // comparison after the assignment.
    const HomeSettings before = m_home;
    m_home = home;
    for (std::size_t at = 0; at < m_home.order.size(); ++at) {
        const HomeRow row = m_home.order[at];
        if (before.isShown(row) != m_home.isShown(row))
            Q_EMIT dataChanged(index(int(at)), index(int(at)), {ShownRole});
    }
}

int HomeRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_home.order.size());
}

QVariant HomeRowsModel::data(const QModelIndex &index, int role) const
{
    // An index that is invalid, out of range or has a parent gives an empty value, so the row
    // below is safe to use as an offset.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HomeRow row = m_home.order[std::size_t(index.row())];
    switch (role) {
    case RowRole: {
        const std::string_view raw = rawValue(row);
        return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    }
    case TitleRole: {
        const std::string_view title = homeRowTitle(row);
        return QString::fromUtf8(title.data(), qsizetype(title.size()));
    }
    case DetailRole:
        return QString::fromStdString(homeRowDetail(row));
    case ShownRole:
        return m_home.isShown(row);
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeRowsModel::roleNames() const
{
    return {{RowRole, "row"}, {TitleRole, "title"}, {DetailRole, "detail"}, {ShownRole, "shown"}};
}

} // namespace ostrel

/*
 * Keeps a flat list of tabs and serves it to item views through roles. setTabs replaces the whole
 * list in one model reset; rowCount, data and indexOf then read the same vector. A tab's children
 * travel as a list in ChildrenRole, not as child rows.
 */
#include "OstrelUI/layout/OstrelTabs.h"

namespace ostrel {

void OstrelTabModel::setTabs(std::vector<OstrelTabItem> tabs)
{
    // A reset makes views rebuild their rows, so an equal list returns early.
    if (tabs == m_tabs)
        return;
    // Compared now because m_tabs takes the new size below.
    const bool countChanges = tabs.size() != m_tabs.size();
    beginResetModel();
    m_tabs = std::move(tabs);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

int OstrelTabModel::indexOf(const QVariant &id) const
{
    for (std::size_t row = 0; row < m_tabs.size(); ++row) {
        // With duplicate ids the first row wins.
        if (m_tabs[row].id == id)
            return int(row);
    }
    return -1;
}

int OstrelTabModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant OstrelTabModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OstrelTabItem &tab = m_tabs[std::size_t(index.row())];
    switch (role) {
    case IdRole:
        return tab.id;
    case TitleRole:
    case Qt::DisplayRole:
        return tab.title;
    case SymbolRole:
        return tab.symbol;
    case TabRoleRole:
        return QVariant::fromValue(tab.role);
    case ChildrenRole: {
        QVariantList children;
        for (const auto &child : tab.children)
            children << QVariant::fromValue(child);
        return children;
    }
    case IsSectionRole:
        return tab.isSection();
    default:
        return {};
    }
}

QHash<int, QByteArray> OstrelTabModel::roleNames() const
{
    return {{IdRole, "tabId"},        {TitleRole, "title"},       {SymbolRole, "symbol"},
            {TabRoleRole, "tabRole"}, {ChildrenRole, "children"}, {IsSectionRole, "isSection"}};
}

} // namespace ostrel

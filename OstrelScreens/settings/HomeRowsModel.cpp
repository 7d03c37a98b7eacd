#include "OstrelScreens/settings/HomeRowsModel.h"

#include "OstrelScreens/settings/SettingsText.h"

namespace ostrel {

void HomeRowsModel::setHome(const HomeSettings &home)
{
    beginResetModel();
    m_home = home;
    endResetModel();
}

int HomeRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_home.order.size());
}

QVariant HomeRowsModel::data(const QModelIndex &index, int role) const
{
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

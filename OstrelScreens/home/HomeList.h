#pragma once
// HomeList<T>: one row list of the home page as a list model for the QML views. The model hands the
// list over with setValues(); an equal list changes nothing, any other resets the rows. Each role's
// value comes from the function given at construction (role names in role order from Qt::UserRole),
// so a role may read more than the value (the history cards' "when" reads the clock at each read).
// Main thread.
#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <vector>

namespace ostrel {

template <typename T>
class HomeList final : public QAbstractListModel {
public:
    using Value = std::function<QVariant(const T &, int role)>;

    HomeList(std::initializer_list<const char *> roles, Value value, QObject *parent = nullptr)
        : QAbstractListModel(parent), m_value(std::move(value))
    {
        int role = Qt::UserRole;
        for (const char *name : roles)
            m_roles.insert(role++, QByteArray(name));
    }

    const std::vector<T> &values() const { return m_values; }
    void setValues(std::vector<T> values)
    {
        if (values == m_values)
            return;
        beginResetModel();
        m_values = std::move(values);
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_values.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        return m_value(m_values[static_cast<std::size_t>(index.row())], role - Qt::UserRole);
    }
    QHash<int, QByteArray> roleNames() const override { return m_roles; }

private:
    Value m_value;
    QHash<int, QByteArray> m_roles;
    std::vector<T> m_values;
};

} // namespace ostrel

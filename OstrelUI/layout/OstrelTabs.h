#pragma once
// The tab model the session describes the window's destinations with, and the shell kind the window
// shell tells every page. OstrelTabModel is the list the sidebar and the rail draw; a tab with
// children is drawn as a section of the sidebar, one without as a plain row.
#include "OstrelUI/environment/OstrelKinds.h"

#include <QAbstractListModel>
#include <QMetaType>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace ostrel {

struct OstrelTabChild {
    Q_GADGET
    QML_VALUE_TYPE(ostrelTabChild)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QVariant count READ countValue)

public:
    QString id;
    QString title;
    QString symbol;
    std::optional<QString> count; // shown at the row's trailing edge; none shows nothing

    QVariant countValue() const { return count ? QVariant(*count) : QVariant(); }
    bool operator==(const OstrelTabChild &) const = default;
};

struct OstrelTabItem {
    QVariant id; // the tab's identity; the shell's selection holds one of these
    QString title;
    QString symbol;
    OstrelTabRole role = OstrelTabRole::main;
    std::vector<OstrelTabChild> children;

    bool isSection() const { return !children.empty(); }
    bool operator==(const OstrelTabItem &) const = default;
};

class OstrelTabModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        SymbolRole,
        TabRoleRole,
        ChildrenRole,
        IsSectionRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // Replaces the tabs; an equal list changes nothing.
    void setTabs(std::vector<OstrelTabItem> tabs);
    const std::vector<OstrelTabItem> &tabs() const { return m_tabs; }
    int count() const { return int(m_tabs.size()); }
    // The row of the tab with this id, or -1.
    Q_INVOKABLE int indexOf(const QVariant &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    std::vector<OstrelTabItem> m_tabs;
};

} // namespace ostrel

Q_DECLARE_METATYPE(ostrel::OstrelTabChild)

#pragma once
// The sidebar's structure, computed from the tabs, the selection and the playlists section, as list
// models the sidebar's repeaters draw. The sidebar keeps no state: every flag follows from the inputs.
//
// Wide form, top to bottom: the search field (when the shell has search), the main group, the
// playlists list, the foot group.
//   main group: a tab without children is a row; a tab with children is a section: its heading
//               (no row of its own), one row per child (leaving out the child that stands for the
//               playlists page while `playlistsHeading` is set) and, while `playlistsHeading` is set,
//               a "Playlists" heading that opens that child.
//   playlists:  shown while `playlistsHeading` is set and some main tab has children; the first such
//               tab owns them (a playlist is selected only while that tab is).
//   foot group: one row per foot tab.
// Rail: the search tab, the main tabs, the foot tabs but the last; the last foot tab at the bottom.
//
// Selection: a tab row is selected when `selection` is its id; a child row when its tab is selected,
// no playlist is selected and `selectedChild` is its id; a playlist when its owner tab is selected and
// `selectedPlaylist` is its id. Main thread only.
#include "OstrelUI/layout/OstrelTabs.h"

#include <QAbstractListModel>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace ostrel {

struct SidebarEntry {
    enum class Kind { tab, section, child, playlists };
    Kind kind = Kind::tab;
    QVariant tabId;
    QString childId; // child rows; the playlists heading: the child it opens
    QString title;
    QString symbol;
    std::optional<QString> count;
    bool isSelected = false;

    // Same row (what a delegate is keyed by), whatever its flags.
    bool sameRow(const SidebarEntry &other) const
    {
        return kind == other.kind && tabId == other.tabId && childId == other.childId;
    }
    bool operator==(const SidebarEntry &) const = default;
};

struct SidebarPlaylist {
    QString id; // the playlist's server id
    QString name;
    bool isSelected = false;

    bool sameRow(const SidebarPlaylist &other) const { return id == other.id; }
    bool operator==(const SidebarPlaylist &) const = default;
};

struct SidebarInput {
    std::vector<OstrelTabItem> tabs;
    QVariant selection;
    std::optional<QString> selectedChild;
    std::optional<QString> playlistsHeading;
    std::optional<QString> selectedPlaylist;
    std::vector<SidebarPlaylist> playlists; // flags ignored
};

struct SidebarLayout {
    std::vector<SidebarEntry> main;
    std::vector<SidebarEntry> foot;
    std::vector<SidebarEntry> rail; // above the spacer
    std::optional<SidebarEntry> railLast;
    std::optional<QVariant> searchTab;
    bool showsPlaylists = false;
    std::vector<SidebarPlaylist> playlists;
};

SidebarLayout sidebarLayout(const SidebarInput &input);

// Tabs from QML: an OstrelTabModel, or a list of {id, title, symbol, role, children: [{id, title,
// symbol, count}]} (role an OstrelTabRole value; count optional).
std::vector<OstrelTabItem> tabsFromVariant(const QVariant &tabs);

class SidebarEntryModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { KindRole = Qt::UserRole + 1, TabIdRole, ChildIdRole, TitleRole, SymbolRole, CountRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;
    // Replaces the rows: the same rows with other flags or texts change in place, others reset.
    void setEntries(std::vector<SidebarEntry> entries);
    const std::vector<SidebarEntry> &entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    std::vector<SidebarEntry> m_entries;
};

class SidebarPlaylistModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { IdRole = Qt::UserRole + 1, NameRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;
    void setPlaylists(std::vector<SidebarPlaylist> playlists);
    const std::vector<SidebarPlaylist> &playlists() const { return m_playlists; }
    int count() const { return int(m_playlists.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    std::vector<SidebarPlaylist> m_playlists;
};

// The sidebar's models for QML. Entry kinds: SidebarModel.tab, .section, .child, .playlists.
class SidebarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant tabs READ tabs WRITE setTabs NOTIFY inputChanged)
    Q_PROPERTY(QVariant selection READ selection WRITE setSelection NOTIFY inputChanged)
    Q_PROPERTY(QVariant selectedChild READ selectedChild WRITE setSelectedChild NOTIFY inputChanged)
    Q_PROPERTY(QVariant playlistsHeading READ playlistsHeading WRITE setPlaylistsHeading NOTIFY inputChanged)
    Q_PROPERTY(QVariant selectedPlaylist READ selectedPlaylist WRITE setSelectedPlaylist NOTIFY inputChanged)
    Q_PROPERTY(QVariant playlists READ playlists WRITE setPlaylists NOTIFY inputChanged)
    Q_PROPERTY(ostrel::SidebarEntryModel *mainEntries READ mainEntries CONSTANT)
    Q_PROPERTY(ostrel::SidebarEntryModel *footEntries READ footEntries CONSTANT)
    Q_PROPERTY(ostrel::SidebarEntryModel *railEntries READ railEntries CONSTANT)
    Q_PROPERTY(ostrel::SidebarEntryModel *railLastEntry READ railLastEntry CONSTANT)
    Q_PROPERTY(ostrel::SidebarPlaylistModel *playlistEntries READ playlistEntries CONSTANT)
    Q_PROPERTY(bool showsPlaylists READ showsPlaylists NOTIFY layoutChanged)
    Q_PROPERTY(bool hasSearchTab READ hasSearchTab NOTIFY layoutChanged)
    Q_PROPERTY(QVariant searchTab READ searchTab NOTIFY layoutChanged)
    // The ids of all tabs, in order.
    Q_PROPERTY(QVariantList tabIds READ tabIds NOTIFY inputChanged)
    Q_PROPERTY(int tab READ tabKind CONSTANT)
    Q_PROPERTY(int section READ sectionKind CONSTANT)
    Q_PROPERTY(int child READ childKind CONSTANT)
    Q_PROPERTY(int playlistsKind READ playlistsKind CONSTANT)

public:
    explicit SidebarModel(QObject *parent = nullptr);

    QVariant tabs() const { return m_tabsValue; }
    void setTabs(const QVariant &tabs);
    QVariant selection() const { return m_input.selection; }
    void setSelection(const QVariant &selection);
    QVariant selectedChild() const;
    void setSelectedChild(const QVariant &child);
    QVariant playlistsHeading() const;
    void setPlaylistsHeading(const QVariant &heading);
    QVariant selectedPlaylist() const;
    void setSelectedPlaylist(const QVariant &playlist);
    QVariant playlists() const { return m_playlistsValue; }
    void setPlaylists(const QVariant &playlists);

    SidebarEntryModel *mainEntries() { return &m_main; }
    SidebarEntryModel *footEntries() { return &m_foot; }
    SidebarEntryModel *railEntries() { return &m_rail; }
    SidebarEntryModel *railLastEntry() { return &m_railLast; }
    SidebarPlaylistModel *playlistEntries() { return &m_playlists; }
    bool showsPlaylists() const { return m_layout.showsPlaylists; }
    bool hasSearchTab() const { return m_layout.searchTab.has_value(); }
    QVariant searchTab() const { return m_layout.searchTab.value_or(QVariant()); }

    QVariantList tabIds() const;

    static int tabKind() { return int(SidebarEntry::Kind::tab); }
    static int sectionKind() { return int(SidebarEntry::Kind::section); }
    static int childKind() { return int(SidebarEntry::Kind::child); }
    static int playlistsKind() { return int(SidebarEntry::Kind::playlists); }

signals:
    void inputChanged();
    void layoutChanged();

private:
    void update();
    // Writes an optional text input (undefined or null: none); a change updates the models.
    void assignText(std::optional<QString> &field, const QVariant &value);

    QVariant m_tabsValue;
    QVariant m_playlistsValue;
    QMetaObject::Connection m_tabModelReset;
    SidebarInput m_input;
    SidebarLayout m_layout;
    SidebarEntryModel m_main;
    SidebarEntryModel m_foot;
    SidebarEntryModel m_rail;
    SidebarEntryModel m_railLast;
    SidebarPlaylistModel m_playlists;
};

} // namespace ostrel

/*
 * Turns tabs, playlists and the current selection into the rows of the sidebar and the rail. The
 * setters of SidebarModel store their value in m_input, emit inputChanged and call update(), which
 * recomputes the whole layout with sidebarLayout() and hands the rows to the list models. These
 * compare old and new rows, so a mere change of selection need not reset a view. Because
 * inputChanged goes out before update(), a directly connected handler still finds the previous
 * rows in the models.
 */
#include "OstrelUI/shell/SidebarModel.h"

#include "OstrelUI/environment/QmlValues.h"

#include <algorithm>

namespace ostrel {

namespace {

// Two invalid variants do not match, so with nothing selected a tab without an id is not marked as
// selected.
bool sameId(const QVariant &a, const QVariant &b)
{
    return a.isValid() && b.isValid() && a == b;
}

// Keeps an absent value apart from an empty text: an invalid variant becomes nullopt, while an
// empty string stays a present value. textValue() is the way back.
std::optional<QString> optionalText(const QVariant &value)
{
    const QVariant plain = plainValue(value);
    return plain.isValid() ? std::optional(plain.toString()) : std::nullopt;
}

QVariant textValue(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

SidebarEntry tabRow(const OstrelTabItem &tab, const QVariant &selection)
{
    return {SidebarEntry::Kind::tab, tab.id, {}, tab.title, tab.symbol, std::nullopt, sameId(selection, tab.id)};
}

// Replaces `rows` by `next` in a list model: in place when the rows are the same ones, else by a reset
// (between `beginReset` and `endReset`). Returns whether the number of rows changed.
template <typename Row, typename Begin, typename End>
bool replaceRows(QAbstractListModel &model, std::vector<Row> &rows, std::vector<Row> next, int roleCount,
                 Begin beginReset, End endReset)
{
    // sameRow() decides whether the row is still the same one, while == below finds out whether
    // its contents changed. Equal sizes are checked first because std::equal with three iterators
    // reads as many elements from next as rows has.
    const bool sameRows =
        rows.size() == next.size() &&
        std::equal(rows.begin(), rows.end(), next.begin(), [](const Row &a, const Row &b) { return a.sameRow(b); });
    if (sameRows) {
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (rows[row] == next[row])
                continue;
            // The new row is stored before dataChanged goes out, since views read the model again
            // in response.
            rows[row] = std::move(next[row]);
            const QModelIndex index = model.index(int(row));
            QList<int> roles;
            // Which field differs is not tracked, so the model's whole run of custom roles is
            // reported. This relies on the roles being numbered without gaps from Qt::UserRole +
            // 1.
            for (int role = Qt::UserRole + 1; role <= Qt::UserRole + roleCount; ++role)
                roles << role;
            emit model.dataChanged(index, index, roles);
        }
        return false;
    }
    // Taken before the move below, which leaves next without dependable contents.
    const bool countChanges = rows.size() != next.size();
    beginReset();
    rows = std::move(next);
    endReset();
    return countChanges;
}

} // namespace

// Pure function of its input: tabs keep their given order within each list, and selection is
// worked out afresh for each row. Only the first search tab is used; a further one appears in no
// list.
SidebarLayout sidebarLayout(const SidebarInput &input)
{
    SidebarLayout layout;
    const auto &tabs = input.tabs;
    const auto searchTab = std::find_if(tabs.begin(), tabs.end(),
                                        [](const OstrelTabItem &tab) { return tab.role == OstrelTabRole::search; });
    if (searchTab != tabs.end())
        layout.searchTab = searchTab->id;

    // Points into input.tabs and ends up at the first main tab that is a section. The playlists
    // belong to that tab when their selection is decided.
    const OstrelTabItem *owner = nullptr;
    for (const auto &tab : tabs) {
        if (tab.role != OstrelTabRole::main)
            continue;
        if (!tab.isSection()) {
            layout.main.push_back(tabRow(tab, input.selection));
            continue;
        }
        if (!owner)
            owner = &tab;
        layout.main.push_back({SidebarEntry::Kind::section, tab.id, {}, tab.title, {}, std::nullopt, false});
        const bool tabSelected = sameId(input.selection, tab.id);
        for (const auto &child : tab.children) {
            // The child that stands for the playlists is left out here because the heading row
            // added after the children takes its place.
            if (input.playlistsHeading && child.id == *input.playlistsHeading)
                continue;
            // A selected playlist wins over a selected child: with both set, no child row is
            // marked. An unset selectedChild equals no id, not even an empty one.
            const bool selected = tabSelected && !input.selectedPlaylist && input.selectedChild == child.id;
            layout.main.push_back(
                {SidebarEntry::Kind::child, tab.id, child.id, child.title, child.symbol, child.count, selected});
        }
        if (input.playlistsHeading)
            layout.main.push_back({SidebarEntry::Kind::playlists,
                                   tab.id,
                                   *input.playlistsHeading,
                                   QStringLiteral("Playlists"),
                                   {},
                                   std::nullopt,
                                   false});
    }

    // Without a section to own them, the playlists are left out even when the input has some.
    layout.showsPlaylists = input.playlistsHeading && owner;
    if (layout.showsPlaylists) {
        const bool ownerSelected = sameId(input.selection, owner->id);
        for (const auto &playlist : input.playlists) {
            const bool selected = ownerSelected && input.selectedPlaylist == playlist.id;
            layout.playlists.push_back({playlist.id, playlist.name, selected});
        }
    }

    // Collected as pointers into input.tabs because the rail below treats the last foot tab
    // differently from the others.
    std::vector<const OstrelTabItem *> footTabs;
    for (const auto &tab : tabs) {
        if (tab.role == OstrelTabRole::foot) {
            layout.foot.push_back(tabRow(tab, input.selection));
            footTabs.push_back(&tab);
        }
    }

    if (searchTab != tabs.end())
        layout.rail.push_back(tabRow(*searchTab, input.selection));
    for (const auto &tab : tabs) {
        if (tab.role == OstrelTabRole::main)
            layout.rail.push_back(tabRow(tab, input.selection));
    }
    // Stops before the last foot tab, which goes to railLast. Example: search S, main A and B,
    // foot X and Y give the rail S, A, B, X and railLast Y. Writing i + 1 < size() rather than i <
    // size() - 1 avoids unsigned wrap-around when there are no foot tabs.
    for (std::size_t i = 0; i + 1 < footTabs.size(); ++i)
        layout.rail.push_back(tabRow(*footTabs[i], input.selection));
    if (!footTabs.empty())
        layout.railLast = tabRow(*footTabs.back(), input.selection);
    return layout;
}

// Accepts either an OstrelTabModel, whose tabs are taken as they are, or a list of maps. A value
// that is neither gives no tabs, and missing text keys become empty strings.
std::vector<OstrelTabItem> tabsFromVariant(const QVariant &tabs)
{
    const QVariant plain = plainValue(tabs);
    if (auto *model = qobject_cast<OstrelTabModel *>(plain.value<QObject *>()))
        return model->tabs();
    std::vector<OstrelTabItem> items;
    for (const QVariant &entry : plain.toList()) {
        const QVariantMap map = plainValue(entry).toMap();
        OstrelTabItem tab;
        tab.id = plainValue(map.value(QStringLiteral("id")));
        tab.title = map.value(QStringLiteral("title")).toString();
        tab.symbol = map.value(QStringLiteral("symbol")).toString();
        const int role = map.value(QStringLiteral("role")).toInt();
        // The number is checked before the cast, so an unknown role makes a main tab instead of an
        // enum value that no list handles.
        tab.role = role >= 0 && role <= int(OstrelTabRole::foot) ? OstrelTabRole(role) : OstrelTabRole::main;
        for (const QVariant &childEntry : plainValue(map.value(QStringLiteral("children"))).toList()) {
            const QVariantMap child = plainValue(childEntry).toMap();
            tab.children.push_back(
                {child.value(QStringLiteral("id")).toString(), child.value(QStringLiteral("title")).toString(),
                 child.value(QStringLiteral("symbol")).toString(), optionalText(child.value(QStringLiteral("count")))});
        }
        items.push_back(std::move(tab));
    }
    return items;
}

// ---- SidebarEntryModel

void SidebarEntryModel::setEntries(std::vector<SidebarEntry> entries)
{
    // The reset calls are protected members of the Qt model, so the free template cannot make them
    // itself and receives them as lambdas. The role count holds only while KindRole is the first
    // role and SelectedRole the last; a role added outside that span would miss dataChanged.
    if (replaceRows(
            *this, m_entries, std::move(entries), SelectedRole - KindRole + 1, [this] { beginResetModel(); },
            [this] { endResetModel(); }))
        emit countChanged();
}

int SidebarEntryModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has rows only under the invalid root index; a valid parent is one of its rows
    // and has no children.
    return parent.isValid() ? 0 : count();
}

QVariant SidebarEntryModel::data(const QModelIndex &index, int role) const
{
    // Refuses invalid indexes, those of another model and rows beyond rowCount() before the vector
    // is indexed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SidebarEntry &entry = m_entries[std::size_t(index.row())];
    switch (role) {
    case KindRole:
        return int(entry.kind);
    case TabIdRole:
        return entry.tabId;
    case ChildIdRole:
        return entry.childId;
    case TitleRole:
    case Qt::DisplayRole:
        return entry.title;
    case SymbolRole:
        return entry.symbol;
    case CountRole:
        // An absent count is returned as an invalid variant, which QML sees as undefined, unlike
        // an empty text.
        return textValue(entry.count);
    case SelectedRole:
        return entry.isSelected;
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarEntryModel::roleNames() const
{
    return {{KindRole, "kind"},     {TabIdRole, "tabId"}, {ChildIdRole, "childId"},    {TitleRole, "title"},
            {SymbolRole, "symbol"}, {CountRole, "count"}, {SelectedRole, "isSelected"}};
}

// ---- SidebarPlaylistModel

void SidebarPlaylistModel::setPlaylists(std::vector<SidebarPlaylist> playlists)
{
    // Works as in SidebarEntryModel, with the roles spanning from IdRole to SelectedRole.
    if (replaceRows(
            *this, m_playlists, std::move(playlists), SelectedRole - IdRole + 1, [this] { beginResetModel(); },
            [this] { endResetModel(); }))
        emit countChanged();
}

int SidebarPlaylistModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SidebarPlaylistModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SidebarPlaylist &playlist = m_playlists[std::size_t(index.row())];
    switch (role) {
    case IdRole:
        return playlist.id;
    case NameRole:
    case Qt::DisplayRole:
        return playlist.name;
    case SelectedRole:
        return playlist.isSelected;
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarPlaylistModel::roleNames() const
{
    return {{IdRole, "playlistId"}, {NameRole, "name"}, {SelectedRole, "isSelected"}};
}

// ---- SidebarModel

SidebarModel::SidebarModel(QObject *parent) : QObject(parent) {}

// Takes a tab model or a plain list. Values are not compared with the previous ones, so each call
// recomputes the layout.
void SidebarModel::setTabs(const QVariant &tabs)
{
    // Drops the link to the previous tab model first; otherwise its resets would go on triggering
    // updates here.
    disconnect(m_tabModelReset);
    m_tabsValue = plainValue(tabs);
    if (auto *model = qobject_cast<OstrelTabModel *>(m_tabsValue.value<QObject *>())) {
        m_tabModelReset = connect(model, &QAbstractItemModel::modelReset, this, [this] {
            // m_input holds a copy of the tabs, so a reset of the model means reading them again.
            m_input.tabs = tabsFromVariant(m_tabsValue);
            emit inputChanged();
            update();
        });
    }
    m_input.tabs = tabsFromVariant(m_tabsValue);
    emit inputChanged();
    update();
}

void SidebarModel::setSelection(const QVariant &selection)
{
    const QVariant plain = plainValue(selection);
    // Validity is compared as well, so that going between no selection and some selection counts
    // as a change whatever the value is.
    if (plain.isValid() == m_input.selection.isValid() && plain == m_input.selection)
        return;
    m_input.selection = plain;
    emit inputChanged();
    update();
}

QVariant SidebarModel::selectedChild() const
{
    return textValue(m_input.selectedChild);
}

void SidebarModel::setSelectedChild(const QVariant &child)
{
    assignText(m_input.selectedChild, child);
}

QVariant SidebarModel::playlistsHeading() const
{
    return textValue(m_input.playlistsHeading);
}

void SidebarModel::setPlaylistsHeading(const QVariant &heading)
{
    assignText(m_input.playlistsHeading, heading);
}

QVariant SidebarModel::selectedPlaylist() const
{
    return textValue(m_input.selectedPlaylist);
}

void SidebarModel::setSelectedPlaylist(const QVariant &playlist)
{
    assignText(m_input.selectedPlaylist, playlist);
}

// Shared by the three optional text setters. The field has to be a member of m_input, since
// update() reads nothing else. Changing from absent to empty text counts as a change.
void SidebarModel::assignText(std::optional<QString> &field, const QVariant &value)
{
    const auto text = optionalText(value);
    if (text == field)
        return;
    field = text;
    emit inputChanged();
    update();
}

void SidebarModel::setPlaylists(const QVariant &playlists)
{
    m_playlistsValue = plainValue(playlists);
    m_input.playlists.clear();
    for (const QVariant &entry : m_playlistsValue.toList()) {
        const QVariantMap map = plainValue(entry).toMap();
        // The selected flag is only a placeholder here; sidebarLayout() builds new playlist rows
        // and sets it from the current selection.
        m_input.playlists.push_back(
            {map.value(QStringLiteral("id")).toString(), map.value(QStringLiteral("name")).toString(), false});
    }
    emit inputChanged();
    update();
}

// Lists the ids of all tabs in their given order, whatever their role.
QVariantList SidebarModel::tabIds() const
{
    QVariantList ids;
    for (const auto &tab : m_input.tabs)
        ids << tab.id;
    return ids;
}

void SidebarModel::update()
{
    SidebarLayout next = sidebarLayout(m_input);
    // Compared before m_layout is overwritten. Only these two values lead to layoutChanged; row
    // changes are announced by the list models themselves.
    const bool flagsChange = next.showsPlaylists != m_layout.showsPlaylists || next.searchTab != m_layout.searchTab;
    // The rows are copied into the models because next is still needed whole for m_layout. The
    // models are filled before layoutChanged, so its handlers find the new rows in place.
    m_main.setEntries(next.main);
    m_foot.setEntries(next.foot);
    m_rail.setEntries(next.rail);
    // The optional last tab is shown through a model of its own with one row or none.
    m_railLast.setEntries(next.railLast ? std::vector{*next.railLast} : std::vector<SidebarEntry>{});
    m_playlists.setPlaylists(next.playlists);
    m_layout = std::move(next);
    if (flagsChange)
        emit layoutChanged();
}

} // namespace ostrel

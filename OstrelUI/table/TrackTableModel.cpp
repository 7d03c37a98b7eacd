/*
 * Serves a track table as a flat list model whose rows are tracks, disc headings, blocks and
 * spacers. Configuration setters write m_config and schedule one refresh; apply then compares it
 * with m_applied, the state the current rows were built from, and rebuilds what differs. Removals
 * and moves in a connected TrackList skip that rebuild when rows and list offsets coincide, and
 * are passed on as row changes. Selection is kept by row, so it is saved as track IDs before a
 * rebuild and looked up again after it. Playing, removing, moving and marking favourites leave
 * here as signals; the track list itself is not changed by them.
 */
#include "OstrelUI/table/TrackTableModel.h"

#include "OstrelCore/library/DiscGroup.h"
#include "OstrelUI/table/ColumnFit.h"
#include "OstrelUI/table/TrackDragPayload.h"
#include "OstrelUI/table/TrackValues.h"
#include "OstrelUI/text/OstrelStatusLine.h"
#include "OstrelUI/tokens/OstrelFont.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QQuickItem>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <set>

namespace ostrel {

namespace {

// With blocks the table keeps a scroll bar's width free (the width of a classic scroll bar).
constexpr double blockScrollerWidth = 15;
// A cell's text stands 8 in from both sides of its column.
constexpr double cellInsets = 16;
// A header's label stands 8 in from its leading side, 2 from its trailing one, with room for the sort
// arrow.
constexpr double headerInsets = 24;
// The texts measured for the widths of the columns: the first tracks of a long list.
constexpr std::size_t measuredTracks = 1000;

std::optional<TrackColumn> columnNamed(const QString &name)
{
    return fromRawValue<TrackColumn>(name.toStdString());
}

QString rowKindText(RowItem::Kind kind)
{
    switch (kind) {
    case RowItem::Kind::heading:
        return QStringLiteral("heading");
    case RowItem::Kind::track:
        return QStringLiteral("track");
    case RowItem::Kind::block:
        return QStringLiteral("block");
    case RowItem::Kind::spacer:
        return QStringLiteral("spacer");
    }
    // Reached by a value outside the enumeration. The switch has no default, so a compiler can
    // warn when a new kind is left out.
    return {};
}

} // namespace

TrackTableModel::TrackTableModel(QObject *parent) : QAbstractListModel(parent)
{
    // The model's own store is its child and lives as long as it does; setLayoutStore falls back
    // to it when given null.
    m_ownStore = new ColumnLayoutStore(this);
    m_store = m_ownStore;
    scheduleRefresh();
}

// ---- configuration ------------------------------------------------------------------------------

void TrackTableModel::scheduleRefresh()
{
    // Several setters called in one turn of the event loop share a single refresh, which runs once
    // control is back in the loop with the final values in m_config.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, &TrackTableModel::applyNow);
}

// Can also be called directly to bring the rows up to date at once. The timer still fires
// afterwards, finds nothing pending and returns.
void TrackTableModel::applyNow()
{
    if (!m_refreshPending)
        return;
    // Cleared before apply, so a setter called by a slot during apply can schedule a further
    // refresh.
    m_refreshPending = false;
    apply();
}

void TrackTableModel::setTracks(std::vector<Track> tracks)
{
    // Has to come first: dropping the source also replaces m_config.tracks with an empty list,
    // which would wipe out the new tracks if done later.
    setSource(nullptr);
    m_config.tracks = std::make_shared<const std::vector<Track>>(std::move(tracks));
    m_tracksValue = QVariant();
    scheduleRefresh();
    emit configurationChanged();
}

void TrackTableModel::setSource(TrackList *source)
{
    // A null source still goes through while connections are left over, so that they are cut and
    // the list is emptied.
    if (source == m_source && (source || m_sourceConnections.empty()))
        return;
    for (const QMetaObject::Connection &connection : m_sourceConnections)
        disconnect(connection);
    m_sourceConnections.clear();
    m_followingEdit = false;
    m_source = source;
    m_tracksValue = source ? QVariant::fromValue(static_cast<QObject *>(source)) : QVariant();
    // The vector is shared, not copied. followsEdits relies on that: it compares this pointer with
    // the one the source hands out.
    m_config.tracks = source ? source->shared() : std::make_shared<const std::vector<Track>>();
    if (source) {
        // After an edit that sourceEdited has followed, m_applied holds this same list already, so
        // the refresh scheduled here finds the tracks unchanged and does not reset the rows.
        m_sourceConnections.push_back(connect(source, &TrackList::tracksChanged, this, [this] {
            if (m_source) {
                m_config.tracks = m_source->shared();
                scheduleRefresh();
            }
        }));
        // Qt wants the begin call of a removal or move before the data changes and the end call
        // after it, hence a pair of connections for each kind of edit.
        m_sourceConnections.push_back(
            connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    [this](const QModelIndex &, int first, int last) { sourceRowsGoing(first, last); }));
        m_sourceConnections.push_back(
            connect(source, &QAbstractItemModel::rowsRemoved, this,
                    [this](const QModelIndex &, int first, int last) { sourceEdited(first, last, std::nullopt); }));
        m_sourceConnections.push_back(connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this,
                                              [this](const QModelIndex &, int first, int last, const QModelIndex &,
                                                     int gap) { sourceRowsMoving(first, last, gap); }));
        m_sourceConnections.push_back(connect(source, &QAbstractItemModel::rowsMoved, this,
                                              [this](const QModelIndex &, int first, int last, const QModelIndex &,
                                                     int gap) { sourceEdited(first, last, gap); }));
    }
    scheduleRefresh();
    emit configurationChanged();
}

// Tells whether row n is the track at offset n, so that row numbers from the source can be used
// here as they are. That needs the default sort, no headings or blocks, and no other list waiting
// in m_config for a refresh.
bool TrackTableModel::followsEdits() const
{
    return m_source && m_appliedOnce && m_applied.tracks == m_source->shared() && m_config.tracks == m_applied.tracks &&
           m_sort == TrackSort{} && !m_applied.sections && !m_applied.blocks && !m_config.sections &&
           !m_config.blocks && m_rows.count() == m_applied.tracks->size();
}

void TrackTableModel::sourceRowsGoing(int first, int last)
{
    // Decided before the source changes, because its list still equals the applied one then.
    // sourceEdited reads the stored answer, so an end call follows only where a begin call was
    // made.
    m_followingEdit = followsEdits();
    if (m_followingEdit)
        beginRemoveRows({}, first, last);
}

void TrackTableModel::sourceRowsMoving(int first, int last, int gap)
{
    // beginMoveRows returns false for a move that changes nothing, such as a gap inside the moved
    // rows, and endMoveRows must not be called then.
    m_followingEdit = followsEdits() && beginMoveRows({}, first, last, {}, gap);
}

void TrackTableModel::sourceEdited(int first, int last, std::optional<int> gap)
{
    if (!m_followingEdit || !m_source)
        return; // the refresh that the edit's tracksChanged schedules rebuilds the rows
    m_followingEdit = false;
    // Both configurations take the new list, so a refresh that follows sees no difference in the
    // tracks.
    m_applied.tracks = m_config.tracks = m_source->shared();
    // The keys keep a pointer to the vector they were made from, so they are made anew before
    // buildRows uses them.
    m_keys = TrackSortKeys(*m_applied.tracks);
    // buildRows rather than rebuildRows, which would clear the selection that is carried over
    // below.
    buildRows();
    if (gap) {
        m_selection.moveRows(std::size_t(first), std::size_t(last), std::size_t(*gap));
    } else {
        // Read before removeRows, which renumbers the rows; afterwards it could not be told
        // whether the current row was among those removed.
        const std::optional<std::size_t> current = m_selection.current();
        const bool currentWent = current && *current >= std::size_t(first) && *current <= std::size_t(last);
        m_selection.removeRows(std::size_t(first), std::size_t(last));
        // The row that takes the removed current row's place is selected when nothing else is, so
        // Delete again removes it, as in a file manager.
        if (currentWent && m_selection.isEmpty() && m_selection.current())
            m_selection.selectOnly({*m_selection.current()}, selectable());
    }
    // The row under the pointer may hold another track now, so hovering is dropped before views
    // hear of the change. The signal waits until the model is consistent again.
    const int hover = m_hoverRow;
    m_hoverRow = -1;
    if (gap)
        endMoveRows();
    else
        endRemoveRows();
    // The numbers, bands and offsets of the rows after the first one touched.
    const int from = gap ? std::min(first, *gap) : first;
    // Removing rows 2 and 3 of 10 leaves 8, so rows 2 to 7 are announced. When the last rows were
    // removed, from equals the count and there is nothing left to announce.
    if (from < count())
        emit dataChanged(index(from), index(count() - 1), {NumberRole, BandedRole, OffsetRole, SelectedRole});
    if (hover >= 0)
        emit hoverRowChanged();
    emit countChanged();
    emit selectionChanged();
    // The columns keep their widths through an edit: they do not jump under the person editing.
    emit refreshed();
}

void TrackTableModel::setDiscSections(bool grouped)
{
    if (grouped == m_config.discSections)
        return;
    m_config.discSections = grouped;
    // Going back to plain sections restores those last given through setSectionsValue. Switching
    // grouping on needs no such step, as apply works the groups out from the tracks.
    if (!grouped)
        m_config.sections = trackValues::sections(m_sectionsValue);
    scheduleRefresh();
    emit configurationChanged();
}

void TrackTableModel::setMarksObject(QObject *marks)
{
    if (marks == m_marksObject)
        return;
    m_marksObject = marks;
    // An object of another type gives null here, and isFavourite then falls back to the tracks'
    // own flags.
    m_marks = qobject_cast<TrackMarks *>(marks);
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1), {FavouriteRole});
    emit marksChanged();
}

// The model connects to no signal of the marks object, so the owner passes a changed revision to
// have the favourite state of the rows read again.
void TrackTableModel::setMarksRevision(qint64 revision)
{
    if (revision == m_marksRevision)
        return;
    m_marksRevision = revision;
    if (m_marks && count() > 0)
        emit dataChanged(index(0), index(count() - 1), {FavouriteRole});
    emit marksChanged();
}

bool TrackTableModel::isFavourite(const Track &track) const
{
    return m_marks && m_marksObject ? m_marks->isFavourite(track) : track.isFavourite().value_or(false);
}

void TrackTableModel::setKind(TrackTableKind kind)
{
    if (kind == m_config.kind)
        return;
    m_config.kind = kind;
    scheduleRefresh();
    emit configurationChanged();
}

void TrackTableModel::setDefaultColumns(std::vector<TrackColumn> columns)
{
    if (columns == m_config.defaultColumns)
        return;
    m_config.defaultColumns = std::move(columns);
    scheduleRefresh();
    emit configurationChanged();
}

// There is no comparison here, unlike in the simpler setters: apply compares the sections and
// resets the rows only if they differ.
void TrackTableModel::setSections(std::optional<std::vector<DiscGroup>> sections)
{
    m_config.sections = std::move(sections);
    scheduleRefresh();
    emit configurationChanged();
}

void TrackTableModel::setBlocks(std::optional<std::vector<TrackTableBlock>> blocks)
{
    m_config.blocks = std::move(blocks);
    scheduleRefresh();
    emit configurationChanged();
}

void TrackTableModel::setCanRemove(bool canRemove)
{
    if (canRemove == m_config.canRemove)
        return;
    m_config.canRemove = canRemove;
    scheduleRefresh();
    emit configurationChanged();
}

void TrackTableModel::setCanReorder(bool canReorder)
{
    if (canReorder == m_config.canReorder)
        return;
    m_config.canReorder = canReorder;
    scheduleRefresh();
    emit configurationChanged();
}

void TrackTableModel::setGutter(double gutter)
{
    // NaN would differ from itself in the check below and cause a refresh on each call, so values
    // that are not finite become 0, as do negative ones.
    const double sane = std::isfinite(gutter) ? std::max(gutter, 0.0) : 0.0;
    if (sane == m_config.gutter)
        return;
    m_config.gutter = sane;
    scheduleRefresh();
    emit configurationChanged();
}

// Gives back the value as it was set, or the source object. After setTracks there is no such
// value, and a list is built from the tracks on each call.
QVariant TrackTableModel::tracksValue() const
{
    return m_tracksValue.isValid() ? m_tracksValue : QVariant(trackValues::trackList(*m_config.tracks));
}

void TrackTableModel::setTracksValue(const QVariant &value)
{
    // A value that holds a TrackList is followed live through its signals; anything else is
    // converted once into a list of the model's own.
    if (const TrackList *list = TrackList::of(value)) {
        setSource(const_cast<TrackList *>(list));
        return;
    }
    setTracks(trackValues::tracks(value));
    // Stored after setTracks, which clears it.
    m_tracksValue = value;
}

QString TrackTableModel::kindText() const
{
    return QString::fromUtf8(rawValue(m_config.kind));
}

void TrackTableModel::setKindText(const QString &kind)
{
    // An unknown name leaves the current kind in place.
    if (const std::optional<TrackTableKind> tableKind = fromRawValue<TrackTableKind>(kind.toStdString()))
        setKind(*tableKind);
}

QStringList TrackTableModel::defaultColumnsText() const
{
    QStringList names;
    for (TrackColumn column : m_config.defaultColumns)
        names << QString::fromUtf8(rawValue(column));
    return names;
}

void TrackTableModel::setDefaultColumnsText(const QStringList &columns)
{
    std::vector<TrackColumn> list;
    // Unknown names are skipped. Order and duplicates do not matter, since visibleColumns puts the
    // columns into their fixed order.
    for (const QString &name : columns)
        if (const std::optional<TrackColumn> column = columnNamed(name))
            list.push_back(*column);
    setDefaultColumns(std::move(list));
}

void TrackTableModel::setSectionsValue(const QVariant &value)
{
    m_sectionsValue = value;
    // While grouping by disc is on, the value is only remembered, so it does not replace the
    // computed groups.
    if (!m_config.discSections)
        setSections(trackValues::sections(value));
}

void TrackTableModel::setBlocksValue(const QVariant &value)
{
    m_blocksValue = value;
    setBlocks(trackValues::blocks(value));
}

void TrackTableModel::setPlayingID(const QString &id)
{
    if (id == m_playingID)
        return;
    m_playingID = id;
    // Both the row that stops playing and the one that starts change their names. Neither is
    // looked up; the role is announced for the whole table.
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1), {AccessibleNameRole});
    emit playingIDChanged();
}

// Joins the parts that have text: a track with nothing but the title Dawn reads "Dawn, playing"
// while its ID is the playing one, and "Dawn" otherwise.
QString TrackTableModel::accessibleName(const Track &track) const
{
    // Bounded: a name is read out whole.
    constexpr qsizetype longestPart = 200;
    QStringList parts;
    for (TrackColumn column : {TrackColumn::title, TrackColumn::artist, TrackColumn::time}) {
        const QString text = QString::fromStdString(trackColumns::cellText(column, track));
        // A title of 250 UTF-16 units is cut to 200 and gets an ellipsis, 201 in all.
        if (!text.isEmpty())
            parts << (text.size() > longestPart ? text.left(longestPart) + QChar(0x2026) : text);
    }
    if (!m_playingID.isEmpty() && QString::fromStdString(track.id().rawValue) == m_playingID)
        parts << QStringLiteral("playing");
    return parts.join(QStringLiteral(", "));
}

// The width affects no row, so the columns are fitted at once without a refresh, and a table being
// resized keeps up with its window.
void TrackTableModel::setAvailableWidth(double width)
{
    const double sane = std::isfinite(width) ? width : 0;
    if (sane == m_availableWidth)
        return;
    m_availableWidth = sane;
    emit availableWidthChanged();
    fitColumns();
}

void TrackTableModel::setLayoutStore(ColumnLayoutStore *store)
{
    ColumnLayoutStore *chosen = store ? store : m_ownStore;
    if (chosen == m_store)
        return;
    m_store = chosen;
    // This also makes apply treat the tracks as changed, so keys, text widths and rows are built
    // again. Until then followsEdits says no, and toggleColumn and resizeColumn do nothing.
    m_appliedOnce = false; // the layout is read again from the new store
    scheduleRefresh();
    emit layoutStoreChanged();
}

void TrackTableModel::setHoverRow(int row)
{
    // A row outside the table counts as no hover, stored as -1.
    const int sane = row >= 0 && row < count() ? row : -1;
    if (sane == m_hoverRow)
        return;
    m_hoverRow = sane;
    emit hoverRowChanged();
}

// ---- the refresh --------------------------------------------------------------------------------

std::vector<TrackColumn> TrackTableModel::visibleColumns() const
{
    // A stored choice of columns replaces the defaults entirely. The title is added even if the
    // chosen list lacks it, and walking all() fixes the order and removes duplicates.
    const std::vector<TrackColumn> &source =
        m_stored && m_stored->visible ? *m_stored->visible : m_applied.defaultColumns;
    std::vector<TrackColumn> columns;
    for (TrackColumn column : trackColumns::all())
        if (column == TrackColumn::title || std::find(source.begin(), source.end(), column) != source.end())
            columns.push_back(column);
    return columns;
}

// Moving makes sense only while the rows stand in list order with nothing between them, because a
// drop position is then a position in the list. It reads m_applied, so a changed setting counts
// from the next refresh on.
bool TrackTableModel::canMove() const
{
    return m_applied.canReorder && m_sort == TrackSort{} && !m_applied.sections && !m_applied.blocks;
}

void TrackTableModel::apply()
{
    // This and the comparisons below need the old m_applied, so they stand before it is
    // overwritten.
    const bool sameKind = m_appliedOnce && m_applied.kind == m_config.kind;
    // Comparing the pointers first saves going through the tracks when both configurations share
    // one list.
    const bool tracksChanged =
        !m_appliedOnce || (m_config.tracks != m_applied.tracks && *m_config.tracks != *m_applied.tracks);
    // The groups are written to m_config, so the comparison below and the copy into m_applied
    // treat them like sections given from outside. They are computed again for new tracks, when
    // grouping was just switched on, or when there are none yet.
    if (m_config.discSections && (tracksChanged || !m_applied.discSections || !m_config.sections))
        m_config.sections = DiscGroup::groups(*m_config.tracks);
    const bool dataChanged =
        tracksChanged || m_config.sections != m_applied.sections || m_config.blocks != m_applied.blocks;
    // The selected rows refer to the old list, so their IDs are taken before m_applied changes.
    const std::vector<ItemID> ids = selectedIDs();
    m_applied = m_config;
    // The stored layout is read when the table's kind changes or on a first refresh. In between,
    // toggleColumn and resizeColumn keep m_stored and the store in step.
    if (!sameKind)
        m_stored = m_store ? m_store->load(m_applied.kind) : std::nullopt;
    m_appliedOnce = true;

    const std::vector<TrackColumn> columns = visibleColumns();
    const bool columnsChanged = columns != m_visible || m_applied.gutter != m_lastGutter;
    if (columnsChanged) {
        m_visible = columns;
        m_lastGutter = m_applied.gutter;
        m_columns.setColumns(columns);
    }
    if (tracksChanged) {
        m_keys = TrackSortKeys(*m_applied.tracks);
        measureTexts();
    }
    // A change of columns resets the rows too, since the cells of each track row are listed in
    // column order.
    if (columnsChanged || dataChanged) {
        beginResetModel();
        rebuildRows();
        endResetModel();
        // Comes after endResetModel, because it announces changed rows, which must not happen
        // inside a reset.
        restoreSelection(ids);
    } else if (canMove() != m_lastCanMove || m_applied.canRemove != m_lastCanRemove) {
        // The rows stay, but views read them again in case they show whether a row can be moved or
        // removed. The signal is written with its class because the local dataChanged hides it.
        if (count() > 0)
            emit QAbstractItemModel::dataChanged(index(0), index(count() - 1));
    }
    if (canMove() != m_lastCanMove || m_applied.canRemove != m_lastCanRemove) {
        m_lastCanMove = canMove();
        m_lastCanRemove = m_applied.canRemove;
        emit lookChanged();
    }
    fitColumns();
    emit refreshed();
}

// To be called between beginResetModel and endResetModel. The selection is emptied for the new
// number of rows, so callers save the IDs first and pass them to restoreSelection afterwards.
void TrackTableModel::rebuildRows()
{
    buildRows();
    m_selection.reset(m_rows.count());
    if (m_hoverRow >= count())
        setHoverRow(-1);
    emit countChanged();
}

void TrackTableModel::buildRows()
{
    m_rows = TrackRows::build({*m_applied.tracks, m_applied.sections, m_applied.blocks, m_sort}, m_keys);
    // Row kinds can differ in height, so the total is summed over the items rather than computed
    // from their number.
    m_contentHeight = 0;
    for (const RowItem &item : m_rows.items)
        m_contentHeight += item.height();
}

// Gives each visible column the larger of its measured cell width and its header width as content
// width, then lets the free function of the same name share out the available width with the
// stored widths in hand. Cells of 117 under a header text of 30, which makes 54 with its insets,
// give 117.
void TrackTableModel::fitColumns()
{
    const StoredColumns stored = storedOrEmpty();
    const double scroller = m_applied.blocks ? blockScrollerWidth : 0;
    const QFontMetricsF header(OstrelFont::browserTag());
    std::vector<double> contentWidths;
    for (TrackColumn column : m_visible) {
        const auto text = m_textWidths.find(column);
        // Columns that measureTexts does not cover count as 0, so their header decides.
        const double cells = text == m_textWidths.end() ? 0 : text->second;
        const std::string_view title = trackColumns::headerTitle(column);
        const double heading =
            header.horizontalAdvance(QString::fromUtf8(title.data(), qsizetype(title.size()))) + headerInsets;
        contentWidths.push_back(std::max(cells, heading));
    }
    // The ostrel:: prefix is needed: inside the class the plain name means this method.
    m_columns.setWidths(
        ostrel::fitColumns({m_visible, m_availableWidth, m_applied.gutter, scroller, &stored, contentWidths}),
        m_applied.gutter);
}

// Runs when the tracks change and not on each fit, because measuring up to 1000 texts for each of
// four columns is too slow to repeat while a table is resized.
void TrackTableModel::measureTexts()
{
    m_textWidths.clear();
    const QFontMetricsF metrics(OstrelFont::small());
    const std::vector<Track> &tracks = *m_applied.tracks;
    const std::size_t count = std::min(tracks.size(), measuredTracks);
    for (TrackColumn column : {TrackColumn::title, TrackColumn::artist, TrackColumn::album, TrackColumn::genre}) {
        double widest = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string text = trackColumns::cellText(column, tracks[i]);
            if (!text.empty())
                widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(text)));
        }
        // Rounded up so that the widest text still fits: 100.2 becomes 101, plus 16 makes 117. A
        // column without any text stays at 0, without insets.
        m_textWidths[column] = widest > 0 ? std::ceil(widest) + cellInsets : 0;
    }
}

StoredColumns TrackTableModel::storedOrEmpty() const
{
    return m_stored.value_or(StoredColumns{});
}

// ---- selection ----------------------------------------------------------------------------------

bool TrackTableModel::isTrackRow(std::size_t row) const
{
    return m_rows.offset(row).has_value();
}

// The selection knows rows by number only; this tells it which of them hold tracks. The function
// refers to the model, so it must not outlive it.
TrackSelection::Selectable TrackTableModel::selectable() const
{
    return [this](std::size_t row) { return isTrackRow(row); };
}

// The one way from a row to a track. It gives nothing for a row without a track or an offset
// outside the applied list, so callers may index m_applied.tracks with the result directly.
std::optional<int64_t> TrackTableModel::validOffset(std::size_t row) const
{
    const std::optional<int64_t> offset = m_rows.offset(row);
    if (!offset || *offset < 0 || std::size_t(*offset) >= m_applied.tracks->size())
        return std::nullopt;
    return offset;
}

std::vector<ItemID> TrackTableModel::selectedIDs() const
{
    std::vector<ItemID> ids;
    for (std::size_t row : m_selection.rows())
        if (const std::optional<int64_t> offset = validOffset(row))
            ids.push_back((*m_applied.tracks)[std::size_t(*offset)].id());
    return ids;
}

// Finds the rows that now hold the given tracks. IDs no longer in the list are dropped, and a
// track listed twice gets both of its rows selected. With no IDs it returns without a signal, as
// the rebuild has emptied the selection already.
void TrackTableModel::restoreSelection(const std::vector<ItemID> &ids)
{
    if (ids.empty())
        return;
    const std::set<ItemID> wanted(ids.begin(), ids.end());
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < m_rows.count(); ++row)
        if (const std::optional<int64_t> offset = validOffset(row))
            if (wanted.contains((*m_applied.tracks)[std::size_t(*offset)].id()))
                rows.push_back(row);
    m_selection.selectOnly(rows, selectable());
    selectionUpdated();
}

// A click can change rows far apart, as when a long range collapses to one row, so the selected
// role is announced for the whole table.
void TrackTableModel::selectionUpdated()
{
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1), {SelectedRole});
    emit selectionChanged();
}

void TrackTableModel::click(int row, int modifiers)
{
    if (row < 0)
        return;
    const auto flags = Qt::KeyboardModifiers(modifiers);
    // Shift wins when both keys are held. On macOS Qt reports the Command key as ControlModifier,
    // so the same code gives the usual behaviour there.
    const TrackSelection::Click kind = flags & Qt::ShiftModifier     ? TrackSelection::Click::extend
                                       : flags & Qt::ControlModifier ? TrackSelection::Click::toggle
                                                                     : TrackSelection::Click::plain;
    m_selection.click(std::size_t(row), kind, selectable());
    selectionUpdated();
}

void TrackTableModel::step(int delta, bool extend)
{
    m_selection.step(delta, extend, selectable());
    selectionUpdated();
    if (m_selection.current())
        emit positionRequested(int(*m_selection.current()));
}

void TrackTableModel::moveCurrent(int delta, int modifiers)
{
    const auto flags = Qt::KeyboardModifiers(modifiers);
    // As in click, Shift is tested first, so Shift with Control extends the selection.
    const TrackSelection::Move move = flags & Qt::ShiftModifier     ? TrackSelection::Move::extend
                                      : flags & Qt::ControlModifier ? TrackSelection::Move::focus
                                                                    : TrackSelection::Move::select;
    m_selection.step(delta, move, selectable());
    selectionUpdated();
    if (m_selection.current())
        emit positionRequested(int(*m_selection.current()));
}

void TrackTableModel::toggleCurrent()
{
    m_selection.toggleCurrent(selectable());
    selectionUpdated();
}

void TrackTableModel::enter()
{
    // With a current row in range its position is announced and the selection stays as it is.
    // Otherwise a plain step of 1 is made, as if the down key had been pressed.
    if (const std::optional<std::size_t> current = m_selection.current(); current && *current < m_rows.count()) {
        emit positionRequested(int(*current));
        return;
    }
    moveCurrent(1, Qt::NoModifier);
}

void TrackTableModel::selectAll()
{
    m_selection.selectAll(selectable());
    selectionUpdated();
}

// ---- sorting and columns ------------------------------------------------------------------------

void TrackTableModel::setSort(TrackSort sort)
{
    if (sort == m_sort)
        return;
    // Taken before the rows are rebuilt, and couldMove before m_sort changes, since canMove
    // depends on the sort.
    const std::vector<ItemID> ids = selectedIDs();
    const bool couldMove = canMove();
    m_sort = sort;
    m_columns.setSort(sort);
    // Before the first refresh there are no rows to reorder; apply uses m_sort when it builds
    // them.
    if (m_appliedOnce) {
        beginResetModel();
        rebuildRows();
        endResetModel();
        restoreSelection(ids);
    }
    emit sortChanged();
    if (couldMove != canMove()) {
        // Noted here so that the next refresh does not announce the same change again.
        m_lastCanMove = canMove();
        emit lookChanged();
    }
}

void TrackTableModel::sortBy(const QString &column)
{
    const std::optional<TrackColumn> chosen = columnNamed(column);
    if (!chosen)
        return;
    // With year ascending, choosing year again gives year descending, while choosing artist gives
    // artist ascending.
    setSort({*chosen, *chosen == m_sort.column ? !m_sort.ascending : true});
}

void TrackTableModel::toggleColumn(const QString &column)
{
    const std::optional<TrackColumn> chosen = columnNamed(column);
    // The title cannot be hidden, and before the first refresh m_visible does not hold the columns
    // yet, so a toggle then would store a wrong set.
    if (!chosen || *chosen == TrackColumn::title || !m_appliedOnce)
        return;
    std::vector<TrackColumn> visible = m_visible;
    if (const auto found = std::find(visible.begin(), visible.end(), *chosen); found != visible.end())
        visible.erase(found);
    else
        visible.push_back(*chosen);
    // A table is not left sorted by a column that is hidden: hiding year while sorted by it goes
    // back to the default, number ascending. If that is the sort already, setSort returns at once.
    if (std::find(visible.begin(), visible.end(), m_sort.column) == visible.end() &&
        m_sort.column != TrackColumn::title)
        setSort({});
    StoredColumns stored = storedOrEmpty();
    stored.visible = visible;
    // Set before visibleColumns is called, which reads it.
    m_stored = stored;
    if (m_store)
        m_store->save(stored, m_applied.kind);
    // The refresh orders the columns by declaration order again.
    const std::vector<TrackColumn> columns = visibleColumns();
    if (columns != m_visible) {
        const std::vector<ItemID> ids = selectedIDs();
        // m_visible is updated here, so the next refresh sees no change of columns and does not
        // reset the rows a second time.
        m_visible = columns;
        m_columns.setColumns(columns);
        beginResetModel();
        rebuildRows();
        endResetModel();
        restoreSelection(ids);
    }
    fitColumns();
}

void TrackTableModel::resizeColumn(const QString &column, double width)
{
    const std::optional<TrackColumn> chosen = columnNamed(column);
    // The check for a finite width matters because std::clamp would pass NaN through into the
    // stored layout.
    if (!chosen || *chosen == TrackColumn::title || !std::isfinite(width) || !m_appliedOnce)
        return;
    StoredColumns stored = storedOrEmpty();
    // Just this column's entry is replaced; the other stored widths and the stored choice of
    // columns remain.
    stored.widths[*chosen] = std::clamp(width, trackColumns::minimumWidth, trackColumns::maximumWidth);
    m_stored = stored;
    if (m_store)
        m_store->save(stored, m_applied.kind);
    fitColumns();
}

QVariantList TrackTableModel::columnMenu() const
{
    QVariantList items;
    for (TrackColumn column : trackColumns::all()) {
        // The title is listed as checked but disabled, matching toggleColumn, which ignores it.
        const bool shown = std::find(m_visible.begin(), m_visible.end(), column) != m_visible.end();
        items.push_back(QVariantMap{{QStringLiteral("column"), QString::fromUtf8(rawValue(column))},
                                    {QStringLiteral("title"), QString::fromUtf8(trackColumns::menuTitle(column))},
                                    {QStringLiteral("checked"), shown},
                                    {QStringLiteral("enabled"), column != TrackColumn::title}});
    }
    return items;
}

// ---- actions ------------------------------------------------------------------------------------

void TrackTableModel::playRow(int row)
{
    if (row < 0 || !validOffset(std::size_t(row)))
        return;
    // The list and the index belong together: the index counts within the list to play, not within
    // the table's rows. m_playList is a member, so the object sent with the signal outlives this
    // call; its contents are replaced by the next play.
    if (std::optional<TrackRows::PlayList> list = m_rows.playList(std::size_t(row), *m_applied.tracks)) {
        m_playList.setTracks(std::move(list->tracks));
        emit playRequested(QVariant::fromValue(static_cast<QObject *>(&m_playList)), int(list->index));
    }
}

void TrackTableModel::playFirstSelected()
{
    const std::vector<std::size_t> rows = m_selection.rows();
    if (!rows.empty())
        playRow(int(rows.front()));
}

void TrackTableModel::playCurrent()
{
    // A current row without a track, such as a heading, falls through to the selection.
    if (const std::optional<std::size_t> current = m_selection.current(); current && validOffset(*current))
        playRow(int(*current));
    else
        playFirstSelected();
}

void TrackTableModel::removeSelected()
{
    if (!m_applied.canRemove)
        return;
    // Listeners get offsets into the track list, not row numbers, so the request means the same
    // tracks whatever the sort. The rows change later, when the owner changes the list.
    QList<int> offsets;
    for (std::size_t row : m_selection.rows())
        if (const std::optional<int64_t> offset = validOffset(row))
            offsets.push_back(int(*offset));
    if (!offsets.isEmpty())
        emit removeRequested(offsets);
}

void TrackTableModel::removeRow(int row)
{
    if (!m_applied.canRemove || row < 0)
        return;
    // A row inside the selection stands for the whole selection; one outside it is removed alone,
    // and the selection is left as it is.
    if (m_selection.isSelected(std::size_t(row))) {
        removeSelected();
        return;
    }
    if (const std::optional<int64_t> offset = validOffset(std::size_t(row)))
        emit removeRequested({int(*offset)});
}

void TrackTableModel::toggleFavourite(int row)
{
    if (row < 0)
        return;
    // The mark is not changed here. The row shows a new state once the marks revision or the
    // tracks change.
    if (const std::optional<int64_t> offset = validOffset(std::size_t(row)))
        emit favouriteRequested(trackValues::trackMap((*m_applied.tracks)[std::size_t(*offset)]));
}

QVariant TrackTableModel::trackAt(int row) const
{
    const std::optional<int64_t> offset = row >= 0 ? validOffset(std::size_t(row)) : std::nullopt;
    return offset ? QVariant(trackValues::trackMap((*m_applied.tracks)[std::size_t(*offset)])) : QVariant();
}

// ---- drag and drop ------------------------------------------------------------------------------

QVariantMap TrackTableModel::dragData(int row) const
{
    if (row < 0 || !validOffset(std::size_t(row)))
        return {};
    // Dragging a selected row takes the whole selection along, dragging another row takes that row
    // alone.
    std::vector<std::size_t> rows =
        m_selection.isSelected(std::size_t(row)) ? m_selection.rows() : std::vector<std::size_t>{std::size_t(row)};
    std::vector<ItemID> ids;
    std::vector<int64_t> offsets;
    for (std::size_t dragged : rows) {
        // IDs and offsets are collected together, so entry n of both stands for the same track,
        // and rows without a track are left out of both.
        if (const std::optional<int64_t> offset = validOffset(dragged)) {
            ids.push_back((*m_applied.tracks)[std::size_t(*offset)].id());
            offsets.push_back(*offset);
        }
    }
    return {{TrackDragPayload::tracksMimeType, QString::fromUtf8(TrackDragPayload::encode(ids))},
            {TrackDragPayload::tableRowsMimeType, QString::fromUtf8(TrackDragPayload::encodeRows(offsets))},
            {TrackDragPayload::processMimeType, QString::fromUtf8(TrackDragPayload::processToken())}};
}

// Climbs from the drag's source item through its visual parents until one has this model as its
// trackTableModel property. A null source, or one that is not an item, gives false.
bool TrackTableModel::isOwnDrag(QObject *source) const
{
    for (auto *item = qobject_cast<QQuickItem *>(source); item != nullptr; item = item->parentItem())
        if (item->property("trackTableModel").value<QObject *>() == this)
            return true;
    return false;
}

bool TrackTableModel::dropRows(QObject *source, const QString &rowsData, int destination)
{
    // Offsets mean something only in the table they came from, so a drag from elsewhere is refused
    // before its data is read.
    if (!isOwnDrag(source))
        return false;
    return acceptRowDrop(rowsData.toUtf8(), destination);
}

// Moves the selection by one place, whatever the size of delta; its sign gives the direction.
// canMove has made sure that rows and offsets coincide.
void TrackTableModel::moveSelectedBy(int delta)
{
    if (!canMove() || delta == 0)
        return;
    QList<int> offsets;
    for (std::size_t row : m_selection.rows())
        if (const std::optional<int64_t> offset = validOffset(row))
            offsets.push_back(int(*offset));
    if (offsets.isEmpty())
        return;
    const int first = offsets.front();
    const int last = offsets.back();
    // The destination is a gap counted before the move. With offsets 1 and 2 of 5 selected, up
    // asks for gap 0 and down for gap 4, just past the track at offset 3. At either end of the
    // list nothing is sent.
    if (delta < 0 && first > 0)
        emit moveRequested(offsets, first - 1);
    else if (delta > 0 && last + 1 < int(m_applied.tracks->size()))
        emit moveRequested(offsets, last + 2);
}

bool TrackTableModel::acceptRowDrop(const QByteArray &rowsData, int64_t destination)
{
    if (!canMove())
        return false;
    const std::optional<std::vector<int64_t>> offsets = TrackDragPayload::decodeRows(rowsData);
    const auto trackCount = int64_t(m_applied.tracks->size());
    // Gaps run from 0 to the number of tracks inclusive, so with 5 tracks a destination of 5 means
    // after the last one.
    if (!offsets || offsets->empty() || destination < 0 || destination > trackCount)
        return false;
    // The dragged data is text from outside the model and may be older than the current list, so
    // one offset out of range refuses the whole drop.
    const bool allInside = std::all_of(offsets->begin(), offsets->end(),
                                       [&](int64_t offset) { return offset >= 0 && offset < trackCount; });
    if (!allInside)
        return false;
    // The set puts the offsets in ascending order and drops duplicates, so no track is asked to
    // move twice.
    const std::set<int64_t> unique(offsets->begin(), offsets->end());
    emit moveRequested(QList<int>(unique.begin(), unique.end()), int(destination));
    // True means that the move was requested; the rows follow when the owner changes the list.
    return true;
}

// ---- type-to-select -----------------------------------------------------------------------------

std::optional<std::string> TrackTableModel::typeSelectKey(int64_t row) const
{
    if (row < 0)
        return std::nullopt;
    const std::optional<int64_t> offset = validOffset(std::size_t(row));
    if (!offset)
        return std::nullopt;
    const Track &track = (*m_applied.tracks)[std::size_t(*offset)];
    // Typing matches the text the table is sorted by, so matching rows stand together. For columns
    // without such text the title is used. Rows without a track give no key.
    switch (m_sort.column) {
    case TrackColumn::artist:
    case TrackColumn::album:
    case TrackColumn::genre:
    case TrackColumn::format:
        return trackColumns::cellText(m_sort.column, track);
    default:
        return track.title();
    }
}

void TrackTableModel::typeSelectRow(int row)
{
    // The row comes from a search that may have run before the rows changed, so it is checked
    // again.
    if (row < 0 || std::size_t(row) >= m_rows.count())
        return;
    m_selection.selectOnly({std::size_t(row)}, selectable());
    selectionUpdated();
    emit positionRequested(row);
}

// ---- the list model -----------------------------------------------------------------------------

int TrackTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : count();
}

QString TrackTableModel::headingSummary(const DiscGroup &group) const
{
    const auto songs = qsizetype(group.tracks.size());
    // One track gives "1 song"; larger numbers follow the default locale, so 1200 reads "1,200
    // songs" in US English.
    QString text = songs == 1 ? QStringLiteral("1 song") : QLocale().toString(songs) + QStringLiteral(" songs");
    if (group.duration)
        if (const std::optional<QString> duration = OstrelStatusLine::durationText(*group.duration))
            text += QStringLiteral(" \u00B7 ") + *duration;
    return text;
}

QVariant TrackTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const auto row = std::size_t(index.row());
    const RowItem &item = m_rows.items[row];
    const std::optional<int64_t> offset = validOffset(row);
    // Null for rows without a track. The track roles below then give an empty text, an empty list
    // or false, so a delegate gets the same type for each kind of row.
    const Track *track = offset ? &(*m_applied.tracks)[std::size_t(*offset)] : nullptr;
    switch (role) {
    case KindRole:
        return rowKindText(item.kind());
    case RowHeightRole:
        return item.height();
    case OffsetRole:
        // -1 stands for a row without a track.
        return offset ? int(*offset) : -1;
    case NumberRole:
        return qlonglong(m_rows.number(row, *m_applied.tracks));
    case TrackIDRole:
        return track ? QString::fromStdString(track->id().rawValue) : QString();
    case TitleRole:
        return track ? QString::fromStdString(track->title()) : QString();
    case CellsRole: {
        QStringList cells;
        if (track)
            for (TrackColumn column : m_visible)
                cells << QString::fromStdString(trackColumns::cellText(column, *track));
        return cells;
    }
    case SelectedRole:
        return m_selection.isSelected(row);
    case BandedRole:
        return row < m_rows.banded.size() && m_rows.banded[row];
    case FavouriteRole:
        return track && isFavourite(*track);
    case AccessibleNameRole:
        return track ? accessibleName(*track) : QString();
    case HeadingTitleRole:
    case HeadingSummaryRole: {
        const auto *heading = std::get_if<RowItem::Heading>(&item.value);
        // The heading keeps an index into the applied sections; the check keeps a stale index from
        // reading past them.
        if (!heading || !m_applied.sections || heading->section >= m_applied.sections->size())
            return QString();
        const DiscGroup &group = (*m_applied.sections)[heading->section];
        // A group without a disc number is titled as disc 1.
        return role == HeadingTitleRole ? QStringLiteral("DISC %1").arg(group.disc.value_or(1)) : headingSummary(group);
    }
    case BlockIDRole:
    case BlockIndexRole:
    case AccessorySizeRole: {
        const auto *block = std::get_if<RowItem::Block>(&item.value);
        // Rows that are not blocks give an empty ID, index -1 and size 0.
        if (!block || !m_applied.blocks || block->block >= m_applied.blocks->size())
            return role == BlockIDRole ? QVariant(QString()) : QVariant(role == BlockIndexRole ? -1 : 0);
        const TrackTableBlock &value = (*m_applied.blocks)[block->block];
        if (role == BlockIDRole)
            return QString::fromStdString(value.id);
        if (role == BlockIndexRole)
            return int(block->block);
        // A size that is not finite would spoil the layout of the delegate, so it becomes 0.
        return std::isfinite(value.accessorySize) ? value.accessorySize : 0.0;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> TrackTableModel::roleNames() const
{
    // Delegates bind to these names, so renaming one breaks them, and a role added to data needs
    // an entry here to be reachable from QML.
    return {{KindRole, "rowKind"},
            {RowHeightRole, "rowHeight"},
            {OffsetRole, "offset"},
            {NumberRole, "number"},
            {TrackIDRole, "trackID"},
            {TitleRole, "title"},
            {CellsRole, "cells"},
            {SelectedRole, "selected"},
            {BandedRole, "banded"},
            {FavouriteRole, "favourite"},
            {HeadingTitleRole, "headingTitle"},
            {HeadingSummaryRole, "headingSummary"},
            {BlockIDRole, "blockID"},
            {BlockIndexRole, "blockIndex"},
            {AccessorySizeRole, "accessorySize"},
            {AccessibleNameRole, "accessibleName"}};
}

} // namespace ostrel

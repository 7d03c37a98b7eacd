#pragma once
// TrackTableModel: the state behind one track table (OstrelTrackTable.qml): its rows (TrackRows),
// columns (TrackColumnModel, fitted to the table's width, with the user's layout from the
// ColumnLayoutStore), sort, selection, hover and playing marks, drag payloads and drop checks, and
// the type-to-select keys. The table never edits its tracks: playing, removing, moving and
// favouriting are signals, and the owner answers with new tracks.
//
// `tracks` is a TrackList (read in C++, followed as it changes: the usual way) or the tracks' JSON
// forms (small lists, tests). With `discSections` the model groups the tracks by disc itself (the
// album's disc headings) instead of taking `sections`. `marks` (an object with the TrackMarks
// interface, e.g. the library's actions) gives the favourite marks of the moment; the rows read them
// again when `marksRevision` moves, without a rebuild.
//
// Configuration (tracks, kind, default columns, sections, blocks, gutter, whether the owner removes
// and reorders) may be set in any order: every change schedules one refresh on the next turn of the
// event loop, which applies the newest values. The refresh rebuilds the rows only when the tracks,
// sections, blocks, columns or gutter changed (keeping the selected tracks selected by id, wherever
// they moved); a change of editability alone only refreshes the rows' look. The user's sort
// survives new configurations. applyNow() runs a pending refresh at once.
//
// An edit of the followed TrackList (removing or moving runs of tracks) is followed row by row while
// the table shows the tracks as given (sorted by number, ascending, without sections or blocks) and
// nothing else is waiting to be applied: the rows it touches go or move, the others stay, and the
// selection, the current row and the hover follow their rows; otherwise the next refresh rebuilds.
//
// Rows can be moved by dragging only while the owner reorders, the table shows its tracks in their
// given order (sorted by number, ascending) and has neither sections nor blocks; a drop is taken only
// from a drag that started in this very table, with every offset inside the list and the destination
// within 0…count.
//
// Main thread.
// moc reads headers as C++17 and cannot parse the JSON codec's concepts; it needs none of these.
#ifndef Q_MOC_RUN
#include "OstrelUI/table/ColumnLayoutStore.h"
#include "OstrelUI/table/TrackColumnModel.h"
#include "OstrelUI/table/TrackRows.h"
#include "OstrelUI/table/TrackSelection.h"
#endif
#include "OstrelUI/table/TrackList.h"
#include "OstrelUI/table/TrackMarks.h"
#include "OstrelUI/table/TypeSelectList.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

class TrackTableModel : public QAbstractListModel, public TypeSelectSource {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant tracks READ tracksValue WRITE setTracksValue NOTIFY configurationChanged)
    Q_PROPERTY(QString kind READ kindText WRITE setKindText NOTIFY configurationChanged)
    Q_PROPERTY(
        QStringList defaultColumns READ defaultColumnsText WRITE setDefaultColumnsText NOTIFY configurationChanged)
    Q_PROPERTY(QVariant sections READ sectionsValue WRITE setSectionsValue NOTIFY configurationChanged)
    Q_PROPERTY(bool discSections READ discSections WRITE setDiscSections NOTIFY configurationChanged)
    Q_PROPERTY(QObject *marks READ marksObject WRITE setMarksObject NOTIFY marksChanged)
    Q_PROPERTY(qint64 marksRevision READ marksRevision WRITE setMarksRevision NOTIFY marksChanged)
    Q_PROPERTY(QVariant blocks READ blocksValue WRITE setBlocksValue NOTIFY configurationChanged)
    Q_PROPERTY(bool canRemove READ canRemove WRITE setCanRemove NOTIFY configurationChanged)
    Q_PROPERTY(bool canReorder READ canReorder WRITE setCanReorder NOTIFY configurationChanged)
    Q_PROPERTY(double gutter READ gutter WRITE setGutter NOTIFY configurationChanged)
    Q_PROPERTY(QString playingID READ playingID WRITE setPlayingID NOTIFY playingIDChanged)
    Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY availableWidthChanged)
    Q_PROPERTY(ostrel::ColumnLayoutStore *layoutStore READ layoutStore WRITE setLayoutStore NOTIFY layoutStoreChanged)
    Q_PROPERTY(ostrel::TrackColumnModel *columns READ columns CONSTANT)
    Q_PROPERTY(QString sortColumn READ sortColumn NOTIFY sortChanged)
    Q_PROPERTY(bool sortAscending READ sortAscending NOTIFY sortChanged)
    Q_PROPERTY(int hoverRow READ hoverRow WRITE setHoverRow NOTIFY hoverRowChanged)
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY selectionChanged)
    Q_PROPERTY(int currentRow READ currentRow NOTIFY selectionChanged)
    Q_PROPERTY(bool canMove READ canMove NOTIFY lookChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY countChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "track", "heading", "block", "spacer"
        RowHeightRole,
        OffsetRole, // -1 for rows that are not track rows
        NumberRole,
        TrackIDRole, // the server's id
        TitleRole,
        CellsRole, // one text per visible column, in column order
        SelectedRole,
        BandedRole,
        FavouriteRole,
        HeadingTitleRole,   // "DISC 2"
        HeadingSummaryRole, // "12 songs · 48 min"
        BlockIDRole,
        BlockIndexRole,
        AccessorySizeRole,
        AccessibleNameRole, // "Title, Artist, 4:05" (", playing" on the playing track); "" for other rows
    };

    explicit TrackTableModel(QObject *parent = nullptr);

    // C++ configuration (the QML properties do the same).
    void setTracks(std::vector<Track> tracks);
    // Follows a track list (none: no tracks).
    void setSource(TrackList *source);
    void setKind(TrackTableKind kind);
    void setDefaultColumns(std::vector<TrackColumn> columns);
    void setSections(std::optional<std::vector<DiscGroup>> sections);
    void setBlocks(std::optional<std::vector<TrackTableBlock>> blocks);
    void setCanRemove(bool canRemove);
    void setCanReorder(bool canReorder);
    void setGutter(double gutter);
    // Runs the scheduled refresh now, when there is one.
    Q_INVOKABLE void applyNow();

    const std::vector<Track> &tracks() const { return *m_applied.tracks; }
    // The list played by the last playRequested (the rows as shown).
    const TrackList &playList() const { return m_playList; }
    const TrackRows &rows() const { return m_rows; }
    const TrackSelection &selection() const { return m_selection; }
    TrackSort sort() const { return m_sort; }
    // The ids of the selected track rows, in row order.
    std::vector<ItemID> selectedIDs() const;
    int count() const { return int(m_rows.count()); }
    double contentHeight() const { return m_contentHeight; }

    QVariant tracksValue() const;
    void setTracksValue(const QVariant &value);
    QString kindText() const;
    void setKindText(const QString &kind);
    QStringList defaultColumnsText() const;
    void setDefaultColumnsText(const QStringList &columns);
    QVariant sectionsValue() const { return m_sectionsValue; }
    bool discSections() const { return m_config.discSections; }
    void setDiscSections(bool grouped);
    QObject *marksObject() const { return m_marksObject; }
    void setMarksObject(QObject *marks);
    qint64 marksRevision() const { return m_marksRevision; }
    void setMarksRevision(qint64 revision);
    void setSectionsValue(const QVariant &value);
    QVariant blocksValue() const { return m_blocksValue; }
    void setBlocksValue(const QVariant &value);
    bool canRemove() const { return m_config.canRemove; }
    bool canReorder() const { return m_config.canReorder; }
    double gutter() const { return m_config.gutter; }
    QString playingID() const { return m_playingID; }
    void setPlayingID(const QString &id);
    double availableWidth() const { return m_availableWidth; }
    void setAvailableWidth(double width);
    ColumnLayoutStore *layoutStore() const { return m_store; }
    void setLayoutStore(ColumnLayoutStore *store);
    TrackColumnModel *columns() { return &m_columns; }
    QString sortColumn() const { return QString::fromUtf8(rawValue(m_sort.column)); }
    bool sortAscending() const { return m_sort.ascending; }
    int hoverRow() const { return m_hoverRow; }
    void setHoverRow(int row);
    int selectionCount() const { return int(m_selection.rows().size()); }
    int currentRow() const { return m_selection.current() ? int(*m_selection.current()) : -1; }
    bool canMove() const;

    // Header: a click sorts by the column (ascending first, then flipping); the menu shows or hides
    // a column; a drag resizes one (stored at once).
    Q_INVOKABLE void sortBy(const QString &column);
    void setSort(TrackSort sort);
    Q_INVOKABLE void toggleColumn(const QString &column);
    Q_INVOKABLE void resizeColumn(const QString &column, double width);
    // [{column, title, checked, enabled}] for every column, in order.
    Q_INVOKABLE QVariantList columnMenu() const;

    // Selection: modifiers as Qt.KeyboardModifiers (Ctrl toggles, Shift extends).
    Q_INVOKABLE void click(int row, int modifiers);
    Q_INVOKABLE void step(int delta, bool extend);
    // The keys: moves the current row by delta rows (a page, or the table's row count for Home and
    // End); Shift extends the selection, Ctrl moves only the current row. Asks to show the row.
    Q_INVOKABLE void moveCurrent(int delta, int modifiers);
    // Ctrl+Space: selects or unselects the current row.
    Q_INVOKABLE void toggleCurrent();
    // The keyboard enters the table: its current row is shown, or the first track row becomes
    // current (and selected) when there is none.
    Q_INVOKABLE void enter();
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clearHover() { setHoverRow(-1); }

    // Actions (signals out).
    Q_INVOKABLE void playRow(int row);
    Q_INVOKABLE void playFirstSelected();
    // Return: plays from the current row (the first selected one without a current row).
    Q_INVOKABLE void playCurrent();
    Q_INVOKABLE void removeSelected();
    Q_INVOKABLE void removeRow(int row);
    Q_INVOKABLE void toggleFavourite(int row);
    // The track of a track row in its JSON form (for its menu); undefined for other rows.
    Q_INVOKABLE QVariant trackAt(int row) const;

    // Drag and drop: the MIME data of a drag that starts on a row (the selection when the row is
    // selected, else the row alone); {} for rows that are not track rows.
    Q_INVOKABLE QVariantMap dragData(int row) const;
    // Whether a drag source is an item of this table (a drag of this process, from this table).
    Q_INVOKABLE bool isOwnDrag(QObject *source) const;
    Q_INVOKABLE bool canDropFrom(QObject *source) const { return canMove() && isOwnDrag(source); }
    // Takes a drop of rows before `destination`: emits moveRequested and answers true, or refuses.
    Q_INVOKABLE bool dropRows(QObject *source, const QString &rowsData, int destination);
    // Alt+Up and Alt+Down: asks to move the selected rows together one place up (delta −1) or down (+1),
    // while rows can move; nothing at the list's ends.
    Q_INVOKABLE void moveSelectedBy(int delta);
    // The check behind dropRows, for a payload already known to come from this table.
    bool acceptRowDrop(const QByteArray &rowsData, int64_t destination);

    // Type-to-select: the key of a row is the sorted column's text for artist, album, genre and
    // format, the title otherwise; selecting a row selects it alone and asks to show it.
    int64_t typeSelectCount() const override { return int64_t(m_rows.count()); }
    std::optional<std::string> typeSelectKey(int64_t row) const override;
    Q_INVOKABLE void typeSelectRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void configurationChanged();
    void playingIDChanged();
    void availableWidthChanged();
    void layoutStoreChanged();
    void sortChanged();
    void hoverRowChanged();
    void selectionChanged();
    void lookChanged();
    void countChanged();
    void refreshed();
    void marksChanged();
    // tracks: a TrackList (playList()) of the rows' tracks as shown.
    void playRequested(const QVariant &tracks, int index);
    void removeRequested(const QList<int> &offsets);
    void moveRequested(const QList<int> &offsets, int destination);
    void favouriteRequested(const QVariantMap &track);
    // Show this row (type-to-select chose it).
    void positionRequested(int row);

private:
    struct Configuration {
        std::shared_ptr<const std::vector<Track>> tracks = std::make_shared<const std::vector<Track>>();
        bool discSections = false;
        TrackTableKind kind = TrackTableKind::list;
        std::vector<TrackColumn> defaultColumns = trackColumns::defaultVisible();
        std::optional<std::vector<DiscGroup>> sections;
        std::optional<std::vector<TrackTableBlock>> blocks;
        bool canRemove = false;
        bool canReorder = false;
        double gutter = 0;
    };

    void scheduleRefresh();
    void apply();
    void rebuildRows();
    void buildRows();
    // Following the source's edits.
    bool followsEdits() const;
    void sourceRowsGoing(int first, int last);
    void sourceRowsMoving(int first, int last, int gap);
    void sourceEdited(int first, int last, std::optional<int> gap);
    void fitColumns();
    void measureTexts();
    std::vector<TrackColumn> visibleColumns() const;
    bool isTrackRow(std::size_t row) const;
    TrackSelection::Selectable selectable() const;
    void restoreSelection(const std::vector<ItemID> &ids);
    void selectionUpdated();
    std::optional<int64_t> validOffset(std::size_t row) const;
    StoredColumns storedOrEmpty() const;
    QString headingSummary(const DiscGroup &group) const;
    bool isFavourite(const Track &track) const;
    QString accessibleName(const Track &track) const;

    Configuration m_config;  // the newest values
    Configuration m_applied; // the values of the last refresh
    bool m_appliedOnce = false;
    bool m_refreshPending = false;
    QVariant m_tracksValue;
    QPointer<TrackList> m_source;
    std::vector<QMetaObject::Connection> m_sourceConnections;
    bool m_followingEdit = false;
    QPointer<QObject> m_marksObject;
    TrackMarks *m_marks = nullptr;
    qint64 m_marksRevision = 0;
    TrackList m_playList;
    QVariant m_sectionsValue;
    QVariant m_blocksValue;

    QPointer<ColumnLayoutStore> m_store;
    ColumnLayoutStore *m_ownStore = nullptr; // used while no store is given
    std::optional<StoredColumns> m_stored;
    std::vector<TrackColumn> m_visible;
    double m_lastGutter = 0;
    bool m_lastCanMove = false;
    bool m_lastCanRemove = false;

    TrackColumnModel m_columns;
    TrackSortKeys m_keys;
    TrackRows m_rows;
    TrackSort m_sort;
    TrackSelection m_selection;
    QString m_playingID;
    int m_hoverRow = -1;
    double m_availableWidth = 0;
    double m_contentHeight = 0;
    // The widest cell text of the title and flexible text columns, measured when the tracks change.
    std::map<TrackColumn, double> m_textWidths;
};

} // namespace ostrel

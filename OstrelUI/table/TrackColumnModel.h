#pragma once
// TrackColumnModel: the columns a track table shows, for its header and its row delegates: one row
// per visible column in table order, with its identifier, header text (the sorted column's title
// followed by " ▲" or " ▼"), alignment, position and width. The gutter is not a column here: `x`
// starts after it. TrackTableModel owns and fills it. Main thread.
// moc reads headers as C++17 and cannot parse the JSON codec's concepts; it needs none of these.
#ifndef Q_MOC_RUN
#include "OstrelUI/table/TrackSortKeys.h"
#endif

#include "OstrelUI/table/TrackCellTexts.h"

#include <QAbstractListModel>
#include <QQmlEngine>

#include <vector>

namespace ostrel {

class TrackColumnModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a track table's columns come from its TrackTableModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Changes whenever a column, a position or a width changes (bindings of xOf and widthOf read it).
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    enum Role {
        ColumnRole = Qt::UserRole + 1, // raw value, "title"
        HeaderRole,                    // "Title ▲"
        TrailingRole,                  // right-aligned
        XRole,
        WidthRole,
        SortedRole,    // the table is sorted by this column
        ResizableRole, // every column but title
    };

    using QAbstractListModel::QAbstractListModel;

    int count() const { return int(m_columns.size()); }
    int revision() const { return m_revision; }
    // The position and width of a column by its raw value; 0 for a column that is not shown.
    Q_INVOKABLE double xOf(const QString &column) const;
    Q_INVOKABLE double widthOf(const QString &column) const;
    Q_INVOKABLE bool shows(const QString &column) const { return indexOf(column) >= 0; }
    const std::vector<TrackColumn> &columns() const { return m_columns; }
    const std::vector<double> &widths() const { return m_widths; }
    const std::vector<double> &xs() const { return m_xs; }

    // A new column list (resets the model); widths are set by setWidths.
    void setColumns(std::vector<TrackColumn> columns);
    // New widths (one per column; positions follow); rows whose width changed notify.
    void setWidths(std::vector<double> widths, double gutter);
    void setSort(TrackSort sort);

    // The shaped texts of the table's word cells, shared by its rows (TrackCells) while they paint.
    TrackCellTexts &cellTexts() const { return m_cellTexts; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void revisionChanged();

private:
    int indexOf(const QString &column) const;
    void bump();

    std::vector<TrackColumn> m_columns;
    std::vector<double> m_widths;
    std::vector<double> m_xs;
    TrackSort m_sort;
    int m_revision = 0;
    mutable TrackCellTexts m_cellTexts;
};

} // namespace ostrel

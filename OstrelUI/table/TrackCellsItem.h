#pragma once
// TrackCells (QML): the text cells of one track-table row as one painted item. Each cell's text is
// laid out once when the row's values or the column widths change (elided to the cell, as a
// QStaticText) and kept, so scrolling new rows into view costs one layout per row and nothing per
// frame after that; a word cell's shaped text comes from the table's TrackCellTexts (its columns'
// `cellTexts()`), so a text the table's rows showed before is not shaped again. Digits in the number,
// year, time and plays columns sit in cells as wide as the widest digit (figures that do not jiggle as
// they change), each character drawn from a prepared glyph the item keeps. Prepared text holds the
// font engines of the thread that painted it: the shared texts serve one table's rows only, which
// paint on its render thread while the scene graph syncs.
//
//     TrackCells { columns: row.columns; cells: row.cells; number: "7"; showsNumber: !hovered }
//
// `cells` holds one text per column of `columns` in order; the number column shows `number` (while
// `showsNumber`), the favourite column nothing (its glyphs are separate items). Every cell is inset
// 8 on both sides; trailing columns align right, the others left, a text that does not fit cut at its
// right end. Right to left (`mirrored`) the columns run from the right edge, word cells align right
// (a text that does not fit still keeps its start: ControlRules::trailingElide), and trailing columns
// align left, as the mirrored header has them. The title is in accent ink while `playing`, full ink otherwise; the other
// columns in the table's number ink. Its accessible name is the shown cells' text joined with ", ".
// Main thread; painted on the render thread through QQuickPaintedItem.
#include "OstrelUI/table/TrackColumnModel.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QStaticText>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace ostrel {

class TrackCellsItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(TrackCells)
    Q_PROPERTY(ostrel::TrackColumnModel *columns READ columns WRITE setColumns NOTIFY columnsChanged)
    Q_PROPERTY(QStringList cells READ cells WRITE setCells NOTIFY cellsChanged)
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY numberChanged)
    Q_PROPERTY(bool showsNumber READ showsNumber WRITE setShowsNumber NOTIFY numberChanged)
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY mirroredChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit TrackCellsItem(QQuickItem *parent = nullptr);

    TrackColumnModel *columns() const { return m_columns; }
    void setColumns(TrackColumnModel *columns);
    QStringList cells() const { return m_cells; }
    void setCells(const QStringList &cells);
    QString number() const { return m_number; }
    void setNumber(const QString &number);
    bool showsNumber() const { return m_showsNumber; }
    void setShowsNumber(bool shows);
    bool playing() const { return m_playing; }
    void setPlaying(bool playing);
    bool mirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored);
    // The shown cells' text, joined with ", " (the row's accessible name).
    QString text() const;

    void paint(QPainter *painter) override;

    // How many times this item laid out its cells (for tests: a repaint alone lays out nothing).
    int layoutCount() const { return m_layoutCount; }
    // The cells as they are drawn (for tests): each shown cell's column, its text as cut to the cell and
    // where that text stands, from the item's left edge.
    struct ShownCell {
        TrackColumn column;
        QString text;
        double x = 0;
        double width = 0;
    };
    std::vector<ShownCell> shownCells();

signals:
    void columnsChanged();
    void cellsChanged();
    void numberChanged();
    void playingChanged();
    void mirroredChanged();
    void textChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    struct Cell {
        QStaticText text;            // the elided text, for a cell of words
        std::vector<QPointF> digits; // for a cell of figures: where each character goes …
        QString characters;          // … and which
        QPointF at;
        double width = 0; // of the text or of the figures
        TrackColumn column = TrackColumn::title;
        bool isTitle = false;
        bool isNumber = false;
    };
    const QStaticText &figureGlyph(QChar character, const QFont &font);
    // The table's font never changes: the widest digit and each character's advance are measured once
    // per item, and a row scrolled into view looks up what it lays out.
    double widestDigit(const QFontMetricsF &metrics);
    double advanceOf(QChar character, const QFontMetricsF &metrics);
    void invalidate();
    void layOut();

    QPointer<TrackColumnModel> m_columns;
    QStringList m_cells;
    QString m_number;
    bool m_showsNumber = true;
    bool m_playing = false;
    bool m_mirrored = false;
    bool m_dirty = true;
    int m_layoutCount = 0;
    std::vector<Cell> m_laidOut;
    QHash<QChar, QStaticText> m_figureGlyphs;
    QHash<QChar, double> m_advances;
    double m_digitWidth = -1;
};

} // namespace ostrel

/*
 * Lays out and paints the text cells of one table row, with the two steps kept apart. A change to
 * the row's values or geometry marks the layout stale or just asks for a repaint; the next paint,
 * or a call to shownCells, rebuilds the placed cells if they are stale. Figures are placed
 * character by character, while words come shaped from the store that the column model shares
 * between rows. Columns, widths, positions and cell strings are matched by index, so the strings
 * must follow the model's column order.
 */
#include "OstrelUI/table/TrackCellsItem.h"

#include "OstrelUI/controls/ControlRules.h"
#include "OstrelUI/table/TrackColumn.h"
#include "OstrelUI/table/TrackColumnModel.h"
#include "OstrelUI/tokens/OstrelColor.h"
#include "OstrelUI/tokens/OstrelFont.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// Taken off both sides of a column, so one 56 wide leaves 40 for its text.
constexpr double cellInset = 8;

// Last played is not among these although its dates hold digits: it is shaped and elided as words.
bool drawsFigures(TrackColumn column)
{
    return column == TrackColumn::number || column == TrackColumn::year || column == TrackColumn::time ||
           column == TrackColumn::plays;
}

} // namespace

TrackCellsItem::TrackCellsItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setFlag(ItemHasContents);
}

void TrackCellsItem::setColumns(TrackColumnModel *columns)
{
    if (columns == m_columns)
        return;
    // Cuts every connection from the old model to this item, the lambda below included, so a
    // replaced model can no longer mark this layout stale.
    if (m_columns)
        disconnect(m_columns, nullptr, this, nullptr);
    m_columns = columns;
    // The revision moves for a new column list as well as for new widths, and the list decides
    // which values text() joins, so both the layout and the text are announced as changed.
    if (m_columns)
        connect(m_columns, &TrackColumnModel::revisionChanged, this, [this] {
            invalidate();
            emit textChanged();
        });
    invalidate();
    emit columnsChanged();
    emit textChanged();
}

void TrackCellsItem::setCells(const QStringList &cells)
{
    if (cells == m_cells)
        return;
    m_cells = cells;
    invalidate();
    emit cellsChanged();
    emit textChanged();
}

void TrackCellsItem::setNumber(const QString &number)
{
    if (number == m_number)
        return;
    m_number = number;
    // Needed even while the number is hidden, because the layout always holds the number's cell
    // and paint decides whether to draw it.
    invalidate();
    emit numberChanged();
    emit textChanged();
}

void TrackCellsItem::setShowsNumber(bool shows)
{
    if (shows == m_showsNumber)
        return;
    m_showsNumber = shows;
    update(); // the number's layout is kept; only whether it is drawn changes
    // showsNumber has no signal of its own; its property is declared with this one.
    emit numberChanged();
}

void TrackCellsItem::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    // Only the title's pen colour depends on this, and paint picks it, so the layout stays valid.
    update();
    emit playingChanged();
}

void TrackCellsItem::setMirrored(bool mirrored)
{
    if (mirrored == m_mirrored)
        return;
    m_mirrored = mirrored;
    // Positions, alignment and the end at which a text is elided all depend on the direction.
    invalidate();
    emit mirroredChanged();
}

QString TrackCellsItem::text() const
{
    QStringList shown;
    if (!m_columns)
        return {};
    const auto &columns = m_columns->columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == TrackColumn::favourite)
            continue;
        // The cell list may be shorter than the column list, for instance while the two are set
        // one after the other; a missing entry counts as empty.
        const QString text = columns[i] == TrackColumn::number
                                 ? m_number
                                 : (i < std::size_t(m_cells.size()) ? m_cells[qsizetype(i)] : QString());
        // Skipping empty values keeps the joined text free of doubled separators.
        if (!text.isEmpty())
            shown.push_back(text);
    }
    return shown.join(QStringLiteral(", "));
}

// Height sets the vertical centring. A change of width alone leaves an unmirrored layout valid,
// since column widths come from the model and not from the item.
void TrackCellsItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Mirrored, every cell's x counts from the right edge.
    if (newGeometry.height() != oldGeometry.height() || (m_mirrored && newGeometry.width() != oldGeometry.width()))
        invalidate();
}

// Defers the work to the next paint, so several setters called in a row cost one layout.
void TrackCellsItem::invalidate()
{
    m_dirty = true;
    update();
}

void TrackCellsItem::layOut()
{
    m_dirty = false;
    ++m_layoutCount;
    // Cleared before the check for a model, so a row whose model is gone draws nothing rather than
    // its old cells.
    m_laidOut.clear();
    if (!m_columns)
        return;
    const QFont font = OstrelFont::small();
    const QFontMetricsF metrics(font);
    const double digitWidth = widestDigit(metrics);
    const double top = (height() - metrics.height()) / 2;
    const auto &columns = m_columns->columns();
    const auto &widths = m_columns->widths();
    const auto &xs = m_columns->xs();
    for (std::size_t i = 0; i < columns.size() && i < widths.size() && i < xs.size(); ++i) {
        const TrackColumn column = columns[i];
        if (column == TrackColumn::favourite)
            continue;
        const QString text = column == TrackColumn::number
                                 ? m_number
                                 : (i < std::size_t(m_cells.size()) ? m_cells[qsizetype(i)] : QString());
        if (text.isEmpty())
            continue;
        // Mirroring reflects the column in the row: in a row 600 wide, a column at 100 that is 180
        // wide moves to 600 - 100 - 180 = 320.
        const double columnX = m_mirrored ? width() - xs[i] - widths[i] : xs[i];
        const double left = columnX + cellInset;
        // A column narrower than the two insets gets no room instead of a negative one.
        const double room = std::max(widths[i] - 2 * cellInset, 0.0);
        // The comparison acts as an exclusive or: mirroring swaps the side that each column aligns
        // to.
        const bool trailing = trackColumns::isTrailing(column) != m_mirrored;
        Cell cell;
        cell.column = column;
        cell.isTitle = column == TrackColumn::title;
        cell.isNumber = column == TrackColumn::number;
        if (drawsFigures(column)) {
            // Each digit in a cell of the widest digit's width; other characters at their own width.
            std::vector<double> advances;
            double total = 0;
            for (QChar character : text) {
                const double advance = character.isDigit() ? digitWidth : advanceOf(character, metrics);
                advances.push_back(advance);
                total += advance;
            }
            // The sum of the slots is needed before the first character can be placed, as a
            // trailing cell is positioned by its right end.
            double x = trailing ? left + room - total : left;
            cell.at = QPointF(x, top);
            for (qsizetype c = 0; c < text.size(); ++c) {
                const double advance = advances[std::size_t(c)];
                const double glyphWidth = advanceOf(text[c], metrics);
                // Centres the glyph in its slot: a digit 6 wide in a slot of 8 starts 1 further
                // in. Other characters fill their slot exactly, so their offset is 0.
                cell.digits.emplace_back(x + (advance - glyphWidth) / 2, top);
                x += advance;
            }
            // Being non-empty is what marks a cell as figures for paint and shownCells; word cells
            // leave it empty.
            cell.characters = text;
            cell.width = total;
        } else {
            // The reference points into a bounded store that may drop the entry on a later call,
            // so text and width are copied into the cell at once.
            const TrackCellTexts::Shaped &shaped =
                m_columns->cellTexts().shaped(text, room, font, ControlRules::trailingElide(text, m_mirrored));
            cell.text = shaped.text;
            cell.width = shaped.width;
            cell.at = QPointF(trailing ? left + room - cell.width : left, top);
        }
        m_laidOut.push_back(std::move(cell));
    }
}

std::vector<TrackCellsItem::ShownCell> TrackCellsItem::shownCells()
{
    // Lets the cells be read before the item has ever been painted.
    if (m_dirty)
        layOut();
    std::vector<ShownCell> shown;
    for (const Cell &cell : m_laidOut) {
        if (cell.isNumber && !m_showsNumber)
            continue;
        shown.push_back(
            {cell.column, cell.characters.isEmpty() ? cell.text.text() : cell.characters, cell.at.x(), cell.width});
    }
    return shown;
}

double TrackCellsItem::widestDigit(const QFontMetricsF &metrics)
{
    // A negative width means not measured yet. The result is rounded up, so a widest digit of 7.3
    // gives slots of 8.
    if (m_digitWidth < 0) {
        double widest = 0;
        for (char16_t digit = u'0'; digit <= u'9'; ++digit)
            widest = std::max(widest, advanceOf(QChar(digit), metrics));
        m_digitWidth = std::ceil(widest);
    }
    return m_digitWidth;
}

// The cache is keyed by character alone, so every call must pass metrics of the same font.
double TrackCellsItem::advanceOf(QChar character, const QFontMetricsF &metrics)
{
    auto found = m_advances.constFind(character);
    if (found == m_advances.constEnd())
        found = m_advances.insert(character, metrics.horizontalAdvance(character));
    return *found;
}

// Also keyed by character alone, so the font must not vary between calls. Use the returned
// reference before asking for another glyph, as an insertion may move the hash's entries.
const QStaticText &TrackCellsItem::figureGlyph(QChar character, const QFont &font)
{
    auto found = m_figureGlyphs.find(character);
    if (found == m_figureGlyphs.end()) {
        QStaticText text{QString(character)};
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), font);
        found = m_figureGlyphs.insert(character, text);
    }
    return *found;
}

void TrackCellsItem::paint(QPainter *painter)
{
    if (m_dirty)
        layOut();
    const QFont font = OstrelFont::small();
    // Must be the font the texts were prepared in; with another one, Qt would have to lay them out
    // again while drawing.
    painter->setFont(font);
    const QColor other = OstrelColor::tableNumber();
    const QColor title = m_playing ? OstrelColor::accentInk() : OstrelColor::ink();
    const bool numberShown = m_showsNumber;
    for (const Cell &cell : m_laidOut) {
        painter->setPen(cell.isTitle ? title : other);
        // The number is a cell of figures, so word cells can be drawn here without looking at
        // whether the number is shown.
        if (cell.characters.isEmpty()) {
            painter->drawStaticText(cell.at, cell.text);
            continue;
        }
        if (cell.isNumber && !numberShown)
            continue;
        for (qsizetype c = 0; c < cell.characters.size(); ++c)
            painter->drawStaticText(cell.digits[std::size_t(c)], figureGlyph(cell.characters[c], font));
    }
}

} // namespace ostrel

/*
 * Shapes, elides, places and paints up to two lines of text. Setters and width changes only mark
 * the layout dirty and request a repaint; the next paint() or position query runs layOut() once
 * and clears the mark. The shaped full texts outlive a layout, so a new width measures against
 * them without shaping them again. Glyphs are kept relative to their line's own origin, which lets
 * alignment move a line by changing one point.
 */
#include "OstrelUI/layout/GridCaptionItem.h"

#include "OstrelUI/tokens/OstrelColor.h"
#include "OstrelUI/tokens/OstrelFont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

double lineHeight(const QFont &font)
{
    const QFontMetricsF metrics(font);
    // Leading is left out, as in shaped(); rounding up turns an ascent of 11.3 plus a descent of
    // 3.1 into 15.
    return std::ceil(metrics.ascent() + metrics.descent());
}

} // namespace

GridCaptionItem::GridCaptionItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setFlag(ItemHasContents);
    updateImplicitHeight();
}

void GridCaptionItem::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    // Shaped before the implicit width is set, since that can resize the item at once and the new
    // layout needs the matching glyphs.
    m_fullTitle = shaped(m_title, OstrelFont::captionStrong());
    setImplicitWidth(std::ceil(m_fullTitle.width));
    invalidate();
    emit textChanged();
}

void GridCaptionItem::setDetail(const QString &detail)
{
    if (detail == m_detail)
        return;
    const bool hadDetail = !m_detail.isEmpty();
    m_detail = detail;
    // Clearing the shaped text also clears its font, which is what makes layOutLine() shape the
    // new detail.
    m_fullDetail = {};
    // The height depends on whether a detail exists, not on its wording.
    if (hadDetail != !m_detail.isEmpty())
        updateImplicitHeight();
    invalidate();
    emit textChanged();
}

void GridCaptionItem::setCentred(bool centred)
{
    if (centred == m_centred)
        return;
    m_centred = centred;
    invalidate();
    emit layoutChanged();
}

void GridCaptionItem::setMirrored(bool mirrored)
{
    if (mirrored == m_mirrored)
        return;
    m_mirrored = mirrored;
    invalidate();
    emit layoutChanged();
}

QString GridCaptionItem::text() const
{
    // Joins the full texts, even where the painted lines are cut short.
    return m_detail.isEmpty() ? m_title : m_title + QStringLiteral(", ") + m_detail;
}

QString GridCaptionItem::shownTitle()
{
    layOutIfDirty();
    return m_titleLine.shown;
}

QString GridCaptionItem::shownDetail()
{
    layOutIfDirty();
    return m_detailLine.shown;
}

QPointF GridCaptionItem::titleAt()
{
    layOutIfDirty();
    return m_titleLine.at;
}

QPointF GridCaptionItem::detailAt()
{
    layOutIfDirty();
    return m_detailLine.at;
}

void GridCaptionItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Nothing in the layout depends on the item's height, so a change of height alone keeps it.
    if (newGeometry.width() != oldGeometry.width())
        invalidate();
}

void GridCaptionItem::updateImplicitHeight()
{
    double height = lineHeight(OstrelFont::captionStrong());
    if (!m_detail.isEmpty())
        height += lineGap + lineHeight(OstrelFont::caption());
    setImplicitHeight(height);
}

void GridCaptionItem::invalidate()
{
    m_dirty = true;
    update();
}

GridCaptionItem::Shaped GridCaptionItem::shaped(const QString &text, const QFont &font)
{
    Shaped result;
    // Recorded even for empty text, so that an empty line counts as shaped and is not tried again
    // at each layout.
    result.font = font;
    if (text.isEmpty())
        return result;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // Placed from the left whatever the text's direction: the line's own position comes from layOutLine.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLeadingIncluded(false);
    layout.endLayout();
    if (!line.isValid())
        return result;
    result.width = line.naturalTextWidth();
    result.runs = layout.glyphRuns();
    return result;
}

void GridCaptionItem::layOutLine(Line &line, const QString &text, Shaped &full, const QFont &font, double top)
{
    const double room = std::max(width(), 0.0);
    // An unset font differs from every font, so this also covers text not shaped yet.
    if (full.font != font)
        full = shaped(text, font);
    // The small tolerance keeps rounding noise from eliding a text that exactly fits.
    if (full.width <= room + 1e-6) {
        line.shown = text;
        line.glyphs = full;
    } else {
        line.shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, room);
        line.glyphs = shaped(line.shown, font);
    }
    // An ellipsis can be wider than a very narrow item; capping the width keeps the line from
    // starting left of 0.
    const double shownWidth = std::min(line.glyphs.width, room);
    // Centring wins over mirroring. With room 120 and a shown width of 80, a centred line starts
    // at 20, a mirrored one at 40 and a plain one at 0.
    const double left = m_centred ? (room - shownWidth) / 2 : m_mirrored ? room - shownWidth : 0;
    line.at = QPointF(left, top);
}

void GridCaptionItem::layOut()
{
    m_dirty = false;
    const QFont titleFont = OstrelFont::captionStrong();
    layOutLine(m_titleLine, m_title, m_fullTitle, titleFont, 0);
    layOutLine(m_detailLine, m_detail, m_fullDetail, OstrelFont::caption(), lineHeight(titleFont) + lineGap);
}

void GridCaptionItem::layOutIfDirty()
{
    if (m_dirty)
        layOut();
}

void GridCaptionItem::paint(QPainter *painter)
{
    layOutIfDirty();
    painter->setPen(OstrelColor::ink());
    // One line can hold several runs, for example where a fallback font supplies some glyphs; they
    // share one origin.
    for (const QGlyphRun &run : std::as_const(m_titleLine.glyphs.runs))
        painter->drawGlyphRun(m_titleLine.at, run);
    if (m_detailLine.shown.isEmpty())
        return;
    painter->setPen(OstrelColor::inkSecondary());
    for (const QGlyphRun &run : std::as_const(m_detailLine.glyphs.runs))
        painter->drawGlyphRun(m_detailLine.at, run);
}

} // namespace ostrel

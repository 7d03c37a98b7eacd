#include "OstrelUI/layout/GridCaptionItem.h"

#include "OstrelUI/tokens/OstrelColor.h"
#include "OstrelUI/tokens/OstrelFont.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

double lineHeight(const QFont &font)
{
    const QFontMetricsF metrics(font);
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
    setImplicitWidth(std::ceil(QFontMetricsF(OstrelFont::captionStrong()).horizontalAdvance(m_title)));
    invalidate();
    emit textChanged();
}

void GridCaptionItem::setDetail(const QString &detail)
{
    if (detail == m_detail)
        return;
    const bool hadDetail = !m_detail.isEmpty();
    m_detail = detail;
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

void GridCaptionItem::layOutLine(Line &line, const QString &text, const QFont &font, double top)
{
    const QFontMetricsF metrics(font);
    const double room = std::max(width(), 0.0);
    line.shown = text.isEmpty() ? QString() : metrics.elidedText(text, Qt::ElideRight, room);
    line.text = QStaticText(line.shown);
    line.text.setTextFormat(Qt::PlainText);
    line.text.prepare(QTransform(), font);
    const double shownWidth = std::min(metrics.horizontalAdvance(line.shown), room);
    const double left = m_centred ? (room - shownWidth) / 2 : m_mirrored ? room - shownWidth : 0;
    line.at = QPointF(left, top);
}

void GridCaptionItem::layOut()
{
    m_dirty = false;
    const QFont titleFont = OstrelFont::captionStrong();
    layOutLine(m_titleLine, m_title, titleFont, 0);
    layOutLine(m_detailLine, m_detail, OstrelFont::caption(), lineHeight(titleFont) + lineGap);
}

void GridCaptionItem::layOutIfDirty()
{
    if (m_dirty)
        layOut();
}

void GridCaptionItem::paint(QPainter *painter)
{
    layOutIfDirty();
    painter->setFont(OstrelFont::captionStrong());
    painter->setPen(OstrelColor::ink());
    painter->drawStaticText(m_titleLine.at, m_titleLine.text);
    if (m_detailLine.shown.isEmpty())
        return;
    painter->setFont(OstrelFont::caption());
    painter->setPen(OstrelColor::inkSecondary());
    painter->drawStaticText(m_detailLine.at, m_detailLine.text);
}

} // namespace ostrel

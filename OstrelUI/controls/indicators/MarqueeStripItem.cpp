/*
 * Paints a line of text as two copies and then thins the alpha towards both edges. The setters
 * bring numbers into range before comparing them with the stored ones, and only a real change
 * emits a signal and requests a repaint, so paint() uses the fields as they are. The motion comes
 * entirely from whoever sets travelled.
 */
#include "OstrelUI/controls/indicators/MarqueeStripItem.h"

#include "OstrelUI/controls/indicators/MarqueeScroller.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {
// NaN would pass through std::clamp and never equal the stored value, so each assignment would
// count as a change.
double finiteOr0(double value)
{
    return std::isfinite(value) ? value : 0;
}
} // namespace

MarqueeStripItem::MarqueeStripItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void MarqueeStripItem::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    update();
}

void MarqueeStripItem::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    emit fontChanged();
    update();
}

void MarqueeStripItem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void MarqueeStripItem::setTravelled(double travelled)
{
    const double sane = finiteOr0(travelled);
    if (sane == m_travelled)
        return;
    m_travelled = sane;
    emit travelledChanged();
    update();
}

void MarqueeStripItem::setStrength(double strength)
{
    const double sane = std::clamp(finiteOr0(strength), 0.0, 1.0);
    if (sane == m_strength)
        return;
    m_strength = sane;
    emit strengthChanged();
    update();
}

void MarqueeStripItem::setFadeFraction(double fraction)
{
    const double sane = std::clamp(finiteOr0(fraction), 0.0, 0.5);
    if (sane == m_fadeFraction)
        return;
    m_fadeFraction = sane;
    emit fadeFractionChanged();
    update();
}

void MarqueeStripItem::paint(QPainter *painter)
{
    const QRectF area = boundingRect();
    if (area.isEmpty() || m_text.isEmpty())
        return;
    // Measured here with the item's own font; it has to agree with the text width given to the
    // scroller, or the second copy misses 0 at the end of a trip.
    const double textWidth = QFontMetricsF(m_font).horizontalAdvance(m_text);
    painter->setFont(m_font);
    painter->setPen(m_color);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
    // A 200 px text at travelled 50 has its copies at -50 and 182, so a 120 px box draws just the
    // first; at 232 they stand at -232 and 0, the same picture as at rest.
    for (const double x : {-m_travelled, -m_travelled + textWidth + MarqueeScroller::gap}) {
        if (x < area.width() && x + textWidth > 0)
            painter->drawText(QRectF(x, 0, textWidth, area.height()), flags, m_text);
    }
    if (m_fadeFraction <= 0)
        return;
    // Keep only as much of what was drawn as the fade lets through.
    QLinearGradient fade(0, 0, area.width(), 0);
    // Strength 0 gives alpha 255, 0.5 gives 128 and 1 gives 0.
    fade.setColorAt(0, QColor(0, 0, 0, int(std::lround(255 * (1 - m_strength)))));
    fade.setColorAt(m_fadeFraction, Qt::black);
    fade.setColorAt(1 - m_fadeFraction, Qt::black);
    fade.setColorAt(1, Qt::transparent);
    // This mode multiplies the pixels already painted by the gradient's alpha and ignores its
    // colour, so the text has to be drawn first.
    painter->setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter->fillRect(area, fade);
}

} // namespace ostrel
